// The committed demo project: it is what demogen writes, and the program's own
// readers find in it what the demo promises (passports served by the simulation
// server, two branches, mnemos whose histograms name existing passports).

#include "demoproject.h"
#include "demosolid.h"

#include "inifile.h"
#include "mnemobind.h"
#include "mnemofile.h"
#include "mnemolist.h"
#include "mnemoobject.h"
#include "mnemoxml.h"
#include "mobpl.h"
#include "moclasses.h"
#include "model.h"
#include "passpfile.h"
#include "passpstore.h"
#include "serverregistry.h"
#include "simconfig.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

// Read once, before main runs. SetUp fails every test of the fixture when it is empty.
const QString DemoDir = qEnvironmentVariable("SCOPIX_DEMO_DIR");

// A file that cannot be opened gives the same empty result as an empty one, so callers must rule
// out emptiness before they compare.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every save stamps the time of the save; the rest must match byte for byte.
QByteArray WithoutEditTime(QByteArray bytes)
{
    // [^<]* cannot run past the end of the element, so text between two stamps is still compared.
    // <LastEditTime>123</LastEditTime> becomes <LastEditTime/>.
    static const QRegularExpression re(QStringLiteral("<LastEditTime>[^<]*</LastEditTime>"));
    return QString::fromUtf8(bytes).replace(re, QStringLiteral("<LastEditTime/>")).toUtf8();
}

// Loads the packages once for the whole suite and keeps the outcome in static fields. Each test
// then fails in SetUp with the stored reason instead of running against missing classes.
class DemoProject : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        const QString packages = qEnvironmentVariable("PHASEHIST_PACKAGE_DIR");
        // The chain stops at the first loader that fails, so error still holds that loader's
        // message.
        loaded = demo::LoadPhaseHistClass(packages, &error) &&
                 demo::LoadDuplexHistClass(packages, &error) &&
                 demo::LoadSchemeWrapClass(packages, &error) &&
                 demo::LoadSolidFigClasses(packages, &error);
        loadError = error;
    }
    void SetUp() override
    {
        ASSERT_FALSE(DemoDir.isEmpty());
        ASSERT_TRUE(loaded) << loadError.toStdString();
    }
    QString path(const QString &relative) const { return QDir(DemoDir).filePath(relative); }
    // Creates the objects of m as its mnemo would, without showing them.
    void loadMnemo(const demo::Mnemo &m, TMnemoObjectsHost &host, qsizetype objects) const
    {
        // The ASSERT macros leave only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Load errors are merely expected to be absent,
        // so the object count is still checked after them.
        TMnemoFileData data;
        ASSERT_TRUE(
            TMnemoFile::LoadMnemo(path("Scopix/Mnemos/" + MnemoFileName(m.id)), data, host));
        EXPECT_TRUE(data.LoadErrors.isEmpty()) << data.LoadErrors.join("; ").toStdString();
        ASSERT_EQ(host.Objects().Count(), objects);
    }

    static inline bool loaded = false;
    static inline QString loadError;
};

// Turns the reader's calls into text lines that one comparison can check. Each line starts with
// the parent's number: 0 is the root, and AddBranch hands out 1, 2 and so on, so "1 mnemo Котёл"
// lies in the first branch added.
struct TreeRecorder : TMnemoTreeSink
{
    QStringList lines;
    int nodes = 0;
    void Clear(const QString &name) override { lines = {"root " + name}; }
    int AddBranch(int parent, const QString &name) override
    {
        lines << QStringLiteral("%1 branch %2").arg(parent).arg(name);
        return ++nodes;
    }
    void AddMnemo(int parent, const TMnemoListEntry &e) override
    {
        lines << QStringLiteral("%1 mnemo %2").arg(parent).arg(e.Name);
    }
};

} // namespace

TEST_F(DemoProject, CommittedFilesAreWhatTheGeneratorWrites)
{
    const QString out = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/regenerated";
    // A file left by an earlier run could otherwise stand in for one the generator no longer
    // writes.
    QDir(out).removeRecursively();
    QString error;
    ASSERT_TRUE(demo::WriteDemoProject(out, &error)) << error.toStdString();
    for (const QString &f : demo::DemoFiles()) {
        const QByteArray committed = ReadBytes(path(f));
        // Checked before the comparison, because a file missing on both sides would read as empty
        // twice and pass as equal.
        ASSERT_FALSE(committed.isEmpty()) << "missing " << f.toStdString();
        EXPECT_EQ(WithoutEditTime(ReadBytes(QDir(out).filePath(f))), WithoutEditTime(committed))
            << f.toStdString() << ": run demogen examples/Demo and commit the result";
    }
    // Nothing else lies beside them but the simulation config.
    EXPECT_FALSE(QFile::exists(path("Scopix/Mnemos/MnemoList.~xml")));
}

TEST_F(DemoProject, WritingGivesBackEveryPackageUseItTook)
{
    // The counts are taken before the write and compared afterwards: a use that is not given back
    // leaves a higher count, one release too many a lower one.
    QList<std::pair<const TMOBPL *, int>> uses;
    for (const char *name : {"PhaseHist.bpl", "DuplexHist.bpl"}) {
        const TMOBPL *bpl = MOBPLList().Find(QString::fromLatin1(name));
        ASSERT_NE(bpl, nullptr) << name;
        // The suite's loading must already hold a use, so the package stays loaded while the demo
        // is written.
        ASSERT_GT(bpl->RefCount, 0) << name;
        uses.append({bpl, bpl->RefCount});
    }
    QString error;
    ASSERT_TRUE(demo::WriteDemoProject(qEnvironmentVariable("SCOPIX_TEST_WORK") + "/uses", &error))
        << error.toStdString();
    for (const auto &[bpl, count] : uses)
        EXPECT_EQ(bpl->RefCount, count) << bpl->FileName.toStdString();
}

TEST_F(DemoProject, ProjectFileOpensAsAProject)
{
    IniFile ini(path(demo::ProjectFileName));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.firstLine(), "ScopixOPC project file");
    EXPECT_EQ(ini.readString("Info", "ProjectName"), demo::ProjectName);
    // The default differs from the expected value, here and for the alarm colour below, so a
    // missing key cannot pass as a correct one.
    EXPECT_EQ(ini.readInteger("Options", "PollingPeriod", 0), demo::PollingPeriodMs);
    EXPECT_EQ(ini.keys("CustomColors").size(), 16);
    EXPECT_EQ(ini.readInteger("AlarmColors", "AMAColor", -1), 255);
}

TEST_F(DemoProject, PassportsAreServedByTheRegisteredSimulationServer)
{
    TPasspStore store;
    const TPasspLoadResult r = LoadPassportFile(store, PasspFilePath(path("Pasports")));
    ASSERT_EQ(r.Result, 1) << r.Error.toStdString();
    EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join("; ").toStdString();
    // One entry for each passport group: boiler, pump and local.
    ASSERT_EQ(store.ConnectInfoCount(), 3);

    opcda::ServerRegistry registry;
    QString error;
    ASSERT_TRUE(registry.load(path("opc/servers.json"), &error)) << error.toStdString();
    const opcda::ServerRegistration *server = registry.findProgId(demo::SimulationProgID);
    ASSERT_NE(server, nullptr);
    opcda::sim::ServerConfig config;
    ASSERT_TRUE(opcda::sim::ParseServerConfig(server->simulation, &config, &error))
        << error.toStdString();
    // Indexed by item identifier, since a passport's TagName has to equal the itemId of a
    // simulated leaf.
    QMap<QString, std::shared_ptr<opcda::sim::Leaf>> leaves;
    for (const auto &leaf : config.allLeaves)
        leaves.insert(leaf->itemId, leaf);

    int served = 0;
    for (const auto &g : store.groups()) {
        // This server name marks the local group. Its passports are not looked up among the
        // simulated leaves, but it must still hold both kinds.
        const bool local = g->OPCServer == "Нет";
        if (!local) {
            EXPECT_EQ(g->OPCServer, demo::SimulationProgID);
            ++served;
        }
        EXPECT_FALSE(g->AnalogPassportsList.empty()) << g->Name.toStdString();
        EXPECT_FALSE(g->DigitPassportsList.empty()) << g->Name.toStdString();
        for (const auto &p : g->AnalogPassportsList) {
            if (local)
                continue;
            // Fatal on purpose: value() returns a null pointer for an unknown tag, and the next
            // line dereferences it.
            ASSERT_TRUE(leaves.contains(p->TagName)) << p->TagName.toStdString();
            EXPECT_NE(leaves.value(p->TagName)->type, opcda::VT_BOOL) << p->TagName.toStdString();
        }
        for (const auto &p : g->DigitPassportsList)
            if (!local) {
                ASSERT_TRUE(leaves.contains(p->TagName)) << p->TagName.toStdString();
                // Discrete passports need a boolean leaf, the reverse of the analog rule above.
                EXPECT_EQ(leaves.value(p->TagName)->type, opcda::VT_BOOL)
                    << p->TagName.toStdString();
            }
    }
    // Boiler and pump. Without this count, a file whose groups were all local would skip every tag
    // check and pass.
    EXPECT_EQ(served, 2);

    // The level swings through both alarm borders, so the demo shows alarm zones.
    const TAnalogParamInfo *level = store.GetAnalogPassp(demo::BoilerGroup, 3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->TagName, "Boiler.Level");
    ASSERT_TRUE(level->CrashBorder.IsUse);
    // value() returns a temporary pointer, but the map keeps the leaf alive, so the reference
    // stays valid.
    const opcda::sim::Generator &gen = leaves.value("Boiler.Level")->generator;
    ASSERT_EQ(gen.kind, opcda::sim::GeneratorKind::Sine);
    // A sine runs from offset - amplitude to offset + amplitude, and both ends must lie strictly
    // outside the borders. For instance, offset 50 with amplitude 45 spans 5 to 95 and crosses
    // borders at 10 and 90.
    EXPECT_LT(gen.offset - gen.amplitude, level->CrashBorder.DownBorder);
    EXPECT_GT(gen.offset + gen.amplitude, level->CrashBorder.UpBorder);
}

TEST_F(DemoProject, MnemoListHasTwoBranchesAndTheStartMnemoFirst)
{
    // A copy, so that reading (which may rewrite a list) leaves the committed files alone.
    const QString copy = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/listcopy";
    // QFile::copy does not overwrite, so a copy from an earlier run would stay in place and be
    // tested instead.
    QDir(copy).removeRecursively();
    QDir().mkpath(copy + "/Scopix/Mnemos");
    QFile::copy(path(demo::ProjectFileName), copy + "/" + demo::ProjectFileName);
    for (const QString &f : QDir(path("Scopix/Mnemos")).entryList(QDir::Files))
        QFile::copy(path("Scopix/Mnemos/" + f), copy + "/Scopix/Mnemos/" + f);

    TreeRecorder tree;
    const auto r =
        TMnemoListFile::LoadMnemoList(copy + "/" + demo::ProjectFileName, demo::ProjectName, tree);
    // The entries must come from the committed list itself, not from one the reader had to build
    // again.
    EXPECT_FALSE(r.rebuilt);
    // The order matters as much as the content: the start mnemo has to be the first one under the
    // first branch.
    EXPECT_EQ(tree.lines,
              QStringList({"root " + demo::ProjectName, "0 branch Котельная", "1 mnemo Котёл",
                           "1 mnemo Уставки котла", "1 mnemo Схема котельной", "1 mnemo Котёл в 3D",
                           "0 branch Насосная", "2 mnemo Насос"}));
}

TEST_F(DemoProject, EveryHistogramLoadsAndNamesAnAnalogPassportOfTheFile)
{
    TPasspStore store;
    ASSERT_EQ(LoadPassportFile(store, PasspFilePath(path("Pasports"))).Result, 1);

    int duplexes = 0;
    for (const demo::Mnemo &m : demo::Mnemos()) {
        if (m.hists.isEmpty() && m.duplexes.isEmpty())
            continue;
        SCOPED_TRACE(m.name.toStdString());
        // A new host for each mnemo, so the object count covers this mnemo alone.
        TMnemoObjectsHost host;
        ASSERT_NO_FATAL_FAILURE(loadMnemo(m, host, m.hists.size() + m.duplexes.size()));
        int moving = 0;
        // Checks one passport head and counts it in moving if its value changes by itself. Local
        // passports and the boiler setpoint do not count. The ASSERT inside leaves just the
        // lambda, so the remaining heads are still checked.
        auto check = [&](const TPasspHead &h) {
            EXPECT_EQ(h.PasspType, PasspTypeAnalog);
            const TAnalogParamInfo *p = store.GetAnalogPassp(h.GroupID, h.passpID());
            ASSERT_NE(p, nullptr) << PasspHeadStr(h).toStdString();
            if (h.GroupID != demo::LocalGroup && p->TagName != "Boiler.Setpoint")
                ++moving;
        };
        for (int o = 0; o < host.Objects().Count(); ++o) {
            QWidget *c = host.Objects().GetItem(o)->Control();
            const QByteArray cls = c->metaObject()->className();
            if (cls == "TJQHistogram") {
                ++duplexes;
                const auto head = ParsePasspHeadStr(c->property("PasspHead").toString());
                ASSERT_TRUE(head.has_value());
                // check raises moving only for a value that changes, so comparing before and after
                // tells whether this one histogram moves.
                const int before = moving;
                check(*head);
                EXPECT_GT(moving, before) << "a duplex histogram on a value that moves";
                continue;
            }
            EXPECT_EQ(cls, QByteArray("TPhaseHist"));
            const int quan = c->property("PasspQuan").toInt();
            // The head properties are numbered from 1, and only the first PasspQuan of them are in
            // use: a quantity of 2 reads PasspHeadObj1 and PasspHeadObj2.
            for (int i = 1; i <= quan; ++i) {
                const QByteArray prop = "PasspHeadObj" + QByteArray::number(i);
                check(qvariant_cast<TPasspHeadObject *>(c->property(prop.constData()))->Head());
            }
        }
        EXPECT_GT(moving, 0) << "every mnemo shows a moving value";
    }
    // A fixed total, so duplex histograms that vanish from the demo are noticed even though the
    // loop would pass without them.
    EXPECT_EQ(duplexes, 5);
}

TEST_F(DemoProject, TheSchemeViewerShowsTheCommittedSchemeWithBothBars)
{
    // Must come before the mnemo is loaded: the stored scheme name is relative and is resolved
    // against this project file.
    demo::SetSchemeProjectFile(path(demo::ProjectFileName));
    int viewers = 0;
    for (const demo::Mnemo &m : demo::Mnemos()) {
        if (m.viewers.isEmpty())
            continue;
        SCOPED_TRACE(m.name.toStdString());
        TMnemoObjectsHost host;
        ASSERT_NO_FATAL_FAILURE(loadMnemo(m, host, m.viewers.size()));
        for (int o = 0; o < host.Objects().Count(); ++o, ++viewers) {
            QWidget *c = host.Objects().GetItem(o)->Control();
            EXPECT_EQ(c->metaObject()->className(), QByteArray("TSchemeWrap"));
            EXPECT_EQ(c->property("SDE_FileName").toString(), demo::SchemeFile);
            EXPECT_TRUE(c->property("SDE_StatusVisible").toBool());
            EXPECT_TRUE(c->property("SDE_ToolbarVisible").toBool());
            // The tool tip must stay empty; when it is not, its text is printed with the failure.
            EXPECT_TRUE(c->toolTip().isEmpty()) << c->toolTip().toStdString();
        }
    }
    // Also proves that the loop found a viewer, since with none the checks above would not run at
    // all.
    EXPECT_EQ(viewers, 1);
    // The host object is shared by the whole process, so the path is cleared for the tests that
    // follow.
    demo::SetSchemeProjectFile(QString());
}

TEST_F(DemoProject, TheVesselFollowsTheBurnerAndThePumpModelLoads)
{
    TPasspStore store;
    ASSERT_EQ(LoadPassportFile(store, PasspFilePath(path("Pasports"))).Result, 1);
    // Mnemos() returns a new list at each call, so it is kept here: the iterators must come from
    // one list and m points into it.
    const auto mnemos = demo::Mnemos();
    const auto m = std::find_if(mnemos.begin(), mnemos.end(),
                                [](const demo::Mnemo &x) { return x.id == demo::SolidMnemoID; });
    ASSERT_NE(m, mnemos.end());
    TMnemoObjectsHost host;
    // Two objects, in the order AddSolids places them: the vessel at index 0 and the pump at index
    // 1.
    ASSERT_NO_FATAL_FAILURE(loadMnemo(*m, host, 2));

    QWidget *vessel = host.Objects().GetItem(0)->Control();
    EXPECT_EQ(vessel->metaObject()->className(), QByteArray("TSolidFigBase"));
    const TPasspHead h = qvariant_cast<TPasspHeadObject *>(vessel->property("PasspHead"))->Head();
    EXPECT_EQ(h.PasspType, PasspTypeDigit);
    const TDigitParamInfo *p = store.GetDigitPassp(h.GroupID, h.passpID());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TagName, "Boiler.Burner");
    // Ties the loaded file to the code: the head stored in the vessel must be the only one
    // SolidHeads reports.
    EXPECT_EQ(demo::SolidHeads(demo::SolidMnemoID), QList<TPasspHead>{h});
    EXPECT_EQ(host.Objects().GetItem(1)->Control()->metaObject()->className(),
              QByteArray("TSolidFigFreeForm"));

    scene3d::MeshObject mesh;
    QString error;
    scene3d::ModelInfo info;
    EXPECT_TRUE(scene3d::LoadModel(mesh, path(demo::ModelFile), true, &error, &info))
        << error.toStdString();
    // A loose lower bound that catches an empty or badly cut model. With each quad split in two,
    // PumpModel comes to 452: 36 from three boxes and 416 from 104 cylinder slices of 4 triangles.
    EXPECT_GT(info.triangles, 100);
}
