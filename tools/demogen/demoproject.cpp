/*
 * Builds a complete demo project on disk from tables held in code. WriteDemoProject runs the
 * writers in turn: project file, passports, scheme, model, then the mnemos and their list. The
 * tables refer to each other by group and passport number, so a number changed in one has to be
 * changed in the others. The histogram classes must be loaded through LoadPackageClass before the
 * mnemos are written, since their objects are real controls whose properties are set and then
 * saved.
 */
#include "demoproject.h"

#include "demosolid.h"

#include "mnemobind.h"
#include "mnemofile.h"
#include "mnemolist.h"
#include "mnemoobject.h"
#include "mnemoxml.h"
#include "mobpl.h"
#include "moclasses.h"
#include "passpfile.h"
#include "passpstore.h"
#include "projectoptions.h"
#include "savefile.h"
#include "sxclasses.h"
#include "sxutils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QIcon>
#include <QMap>
#include <QWidget>

#include <memory>

using namespace scopix;

namespace scopix::demo {

namespace {

constexpr QUuid PhaseHistClassID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");

// Windows colour numbers (red in the low byte).
constexpr int Rgb(int r, int g, int b)
{
    // Each part must stay within 0 to 255, or it spills into the next byte. Rgb(30, 144, 255)
    // gives 0xFF901E.
    return r | (g << 8) | (b << 16);
}
constexpr int Blue = Rgb(30, 144, 255);
constexpr int Orange = Rgb(230, 110, 20);
constexpr int Green = Rgb(0, 160, 80);
constexpr int Gold = Rgb(210, 170, 0);
constexpr int Teal = Rgb(0, 170, 170);
constexpr int Violet = Rgb(150, 80, 200);
constexpr int Track = Rgb(235, 235, 235);
constexpr std::array<int, 4> Defaults{Rgb(0, 128, 0), Rgb(255, 255, 0), Rgb(255, 0, 0),
                                      Rgb(255, 255, 255)};

// Overwrites the default colours from the front and keeps the rest: Colors({Teal, Gold}) yields
// teal, gold, red, white. It takes at most four values.
std::array<int, 4> Colors(std::initializer_list<int> first)
{
    std::array<int, 4> c = Defaults;
    int i = 0;
    for (int v : first)
        c[static_cast<size_t>(i++)] = v;
    return c;
}

// The histograms of the demo stand in one row, all of one size.
Hist Bar(const QUuid &id, const QString &name, int left, double maxValue,
         const QList<TPasspHead> &heads, const std::array<int, 4> &colors, bool showAlarms = false)
{
    return {id, name, left, 60, 80, 400, maxValue, heads, colors, showAlarms};
}

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the text.
bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool WriteProjectFile(const QString &folder, QString *error)
{
    // The new-project stub, then the options as the program writes them at close.
    const QString fileName = QDir(folder).filePath(ProjectFileName);
    QString saveError;
    // The stub has to be on disk first, because SaveOptions then writes into that same file.
    if (!scopix::SaveFileAtomically(fileName, scopix::ProjectStub(ProjectName), &saveError))
        return Fail(error, saveError);
    scopix::TProjectOptions options;
    options.PollingPeriod = PollingPeriodMs;
    if (!scopix::SaveOptions(fileName, options, true))
        return Fail(error, QStringLiteral("cannot write the options into %1").arg(fileName));
    return true;
}

// Fills a store group by group and saves it once at the end, so a refused group leaves no new
// passport file. Passports are matched to groups by number: one whose group is not in Groups() is
// passed over without an error.
bool WritePassports(const QString &folder, QString *error)
{
    TPasspStore store;
    store.InitPasspStore();
    for (const Group &g : Groups()) {
        auto group = std::make_unique<TConnectInfo>();
        group->Id = g.id;
        // The polling period becomes part of the visible name, as in "Котёл  [500 ms]".
        group->Name = QStringLiteral("%1  [%2 ms]").arg(g.name).arg(g.period);
        group->Period = g.period;
        group->OPCServer = g.server;
        for (const AnalogPassp &a : AnalogPassps()) {
            if (a.group != g.id)
                continue;
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = a.id;
            p->PasspCipher = a.cipher;
            p->PasspName = a.name;
            p->Measure = a.measure;
            p->TagName = a.tag;
            p->DownBorder = a.down;
            p->UpBorder = a.up;
            // In both border sets the flag comes first, then the upper border, then the lower one,
            // the reverse of the DownBorder, UpBorder order above.
            p->CrashBorder = {a.crash, a.crashUp, a.crashDown};
            p->PreCrashBorder = {a.preCrash, a.preUp, a.preDown};
            p->ProcessType = ProcessTypeNone;
            p->RequestServer.WriteAccess = a.write;
            p->RequestServer.ReadAccess = true;
            // The tag's range repeats the passport's own borders, so a change to the table moves
            // both together.
            p->RequestServer.TagDownBorder = a.down;
            p->RequestServer.TagUpBorder = a.up;
            store.AddMeasure(a.measure);
            group->AnalogPassportsList.push_back(std::move(p));
        }
        for (const DigitPassp &d : DigitPassps()) {
            if (d.group != g.id)
                continue;
            auto p = std::make_unique<TDigitParamInfo>();
            p->ID = d.id;
            p->PasspCipher = d.cipher;
            p->PasspName = d.name;
            p->TagName = d.tag;
            // Digital passports hold their access as one number instead of two flags: RN1, which
            // may be written, gets 3 and BK1 gets 1.
            p->RequestServer = d.write ? 3 : 1;
            group->DigitPassportsList.push_back(std::move(p));
        }
        // The store takes the group over here, so its passports must be in place before this call,
        // and the message uses g.id because group has been moved from. A negative result means
        // refusal.
        if (store.AddConnectInfo(std::move(group)) < 0)
            return Fail(error, QStringLiteral("group %1 refused").arg(g.id));
    }
    return SavePassportFile(store, QDir(folder).filePath(PasspFolderName), error);
}

// Gathers the passports a mnemo shows, each once, in order of first appearance: histograms,
// duplexes, solids. On the first boiler mnemo the duplexes repeat the heads of the three bars and
// so add nothing. Viewers contribute no heads.
void FillParamList(const Mnemo &m, TParamAddrList &list)
{
    list.Clear();
    QList<TPasspHead> seen;
    auto add = [&](const TPasspHead &head) {
        if (seen.contains(head))
            return;
        seen << head;
        list.AddParamAddr(head.StationID, head.PasspType, head.GroupID, head.passpID());
    };
    for (const Hist &h : m.hists)
        for (const TPasspHead &head : h.heads)
            add(head);
    for (const Duplex &d : m.duplexes)
        add(d.head);
    for (const TPasspHead &head : SolidHeads(m.id))
        add(head);
}

// Builds the mnemo's objects in a temporary host, then saves them together with a header and the
// parameter list.
bool WriteMnemo(const QString &fileName, const Mnemo &m, QString *error)
{
    scopix::TMOClass *cls = scopix::WorkingMOClassList().FindByID(PhaseHistClassID);
    // A missing class matters only when there are histograms. Without them cls may stay null,
    // because the loop that dereferences it does not run.
    if (!m.hists.isEmpty() && (!cls || !cls->ClassRef))
        return Fail(error, QStringLiteral("the PhaseHist class is not loaded"));

    // The host takes a package use for each object and gives it back when done.
    scopix::TMnemoObjectsHost host;
    for (const Hist &h : m.hists) {
        QWidget *c = PlaceObject(host, *cls, h.id, h.name, QRect(h.left, h.top, h.width, h.height))
                         .Control();
        c->setProperty("Transparent", false);
        c->setProperty("BkColor", Track);
        // The count is set from the same list that fills the heads below, so the two agree.
        c->setProperty("PasspQuan", static_cast<int>(h.heads.size()));
        for (int i = 0; i < h.heads.size(); ++i) {
            // Property names count from 1 and the list from 0, so heads.at(1) goes to
            // PasspHeadObj2. The property yields a pointer to a head object, which is changed in
            // place instead of being replaced.
            const QByteArray prop = "PasspHeadObj" + QByteArray::number(i + 1);
            qvariant_cast<TPasspHeadObject *>(c->property(prop.constData()))
                ->SetHead(h.heads.at(i));
        }
        // All four colours are written even when the bar has fewer heads; the unused ones carry
        // the defaults.
        for (int i = 0; i < 4; ++i) {
            const QByteArray prop = "Color" + QByteArray::number(i + 1);
            c->setProperty(prop.constData(), h.colors.at(static_cast<size_t>(i)));
        }
        c->setProperty("ShowAlarms", h.showAlarms);
        c->setProperty("MaxValue", h.maxValue);
    }
    // The first failure ends the chain and returns before the save, so no file is written for a
    // mnemo with only some of its objects.
    if (!AddViewers(host, m.viewers, error) || !AddDuplexes(host, m.duplexes, error) ||
        !AddSolids(host, m.id, error))
        return false;

    TMnemoFileData data;
    data.ID = m.id;
    data.Header.Name = m.name;
    data.Header.Comments = m.comments;
    data.Header.Width = 800;
    data.Header.Height = 560;
    data.Header.AutoLoad = m.autoLoad;
    data.Header.LastEditUser = QStringLiteral("demogen");
    FillParamList(m, data.ParamList);
    // The save shows its own failure through the message service.
    if (!TMnemoFile::SaveMnemo(fileName, data, host))
        return Fail(error, QStringLiteral("cannot write %1").arg(fileName));
    return true;
}

// Writes each mnemo file and collects its entry in a list document. The list is saved last, so a
// failed mnemo leaves the list file as it was, while the mnemo files written before it remain.
bool WriteMnemos(const QString &folder, QString *error)
{
    const QString dir = QDir(folder).filePath(QStringLiteral("Scopix/Mnemos"));
    if (!QDir().mkpath(dir))
        return Fail(error, QStringLiteral("Cannot create %1").arg(dir));

    QDomDocument list = mnxml::NewDocument(QStringLiteral("MnemoList"));
    QDomElement root = list.documentElement();
    root.setAttribute(QStringLiteral("ProjectName"), ProjectName);
    // The branches are appended in Branches() order; the map only finds them again by name, so its
    // sorting does not affect the file. The stored elements share their nodes with the document,
    // so appending to a copy changes the list itself.
    QMap<QString, QDomElement> branches;
    for (const QString &b : Branches())
        branches.insert(b, TMnemoListFile::AppendBranch(root, b));

    for (const Mnemo &m : Mnemos()) {
        const QString fileName = QDir(dir).filePath(MnemoFileName(m.id));
        // A fresh file each time: an old one would become a backup copy.
        QFile::remove(fileName);
        if (!WriteMnemo(fileName, m, error))
            return false;
        // Clears a backup under this name, if there is one; the result is ignored because usually
        // there is nothing to remove.
        QFile::remove(mnxml::BackupName(fileName));

        // The entry is read back from the saved file instead of being built from m, so the list
        // repeats what the file really holds, and an unreadable file is noticed at once.
        TMnemoListEntry entry;
        if (!TMnemoListFile::ReadEntryFromMnemoFile(fileName, entry))
            return Fail(error, QStringLiteral("cannot read back %1").arg(fileName));
        // A mnemo whose branch is not in Branches() goes directly under the root.
        TMnemoListFile::AppendMnemo(branches.contains(m.branch) ? branches.value(m.branch) : root,
                                    entry);
    }
    return mnxml::SaveDocument(list, QDir(dir).filePath(TMnemoListFile::ListFileName), error);
}

} // namespace

// Heads made here are for station 0. The group and id must name a row of AnalogPassps(), which is
// not checked.
TPasspHead AnalogHead(std::uint8_t group, std::uint16_t id)
{
    return TPasspHead::make(0, PasspTypeAnalog, group, id);
}

// The passport tables refer to these group numbers. The last field is the period in milliseconds,
// which WritePassports also shows in the group's name.
QList<Group> Groups()
{
    return {
        {BoilerGroup, QStringLiteral("Котёл"), SimulationProgID, 500},
        {PumpGroup, QStringLiteral("Насос"), SimulationProgID, 500},
        {LocalGroup, QStringLiteral("Местные"), QStringLiteral("Нет"), 1000},
    };
}

// Ids are unique only within a group: TK1 and FN1 are both number 1. A border pair that is
// switched off is given as false, 0, 0. The local passports have an empty tag.
QList<AnalogPassp> AnalogPassps()
{
    return {
        {BoilerGroup, 1, "TK1", "Температура воды в котле", "°C", "Boiler.Temperature", 0, 200,
         true, 20, 180, true, 40, 160, false},
        {BoilerGroup, 2, "PK1", "Давление в котле", "бар", "Boiler.Pressure", 0, 16, true, 1, 15,
         false, 0, 0, false},
        {BoilerGroup, 3, "LK1", "Уровень воды в котле", "%", "Boiler.Level", 0, 100, true, 10, 90,
         true, 20, 80, false},
        {BoilerGroup, 4, "TK2", "Уставка температуры", "°C", "Boiler.Setpoint", 0, 200, false, 0, 0,
         false, 0, 0, true},
        {PumpGroup, 1, "FN1", "Расход насоса", "м3/ч", "Pump.Flow", 0, 50, false, 0, 0, true, 5, 45,
         false},
        {PumpGroup, 2, "SN1", "Обороты насоса", "об/мин", "Pump.Speed", 0, 3000, true, 200, 2900,
         false, 0, 0, false},
        {LocalGroup, 1, "ZR1", "Задание расхода", "м3/ч", "", 0, 50, false, 0, 0, false, 0, 0,
         true},
    };
}

// These ids are counted apart from the analog ones, because a head also carries the passport type:
// BK1 and TK1 are both number 1 of the boiler group.
QList<DigitPassp> DigitPassps()
{
    return {
        {BoilerGroup, 1, "BK1", "Горелка включена", "Boiler.Burner", false},
        {PumpGroup, 1, "RN1", "Насос в работе", "Pump.Running", true},
        {PumpGroup, 2, "AN1", "Авария насоса", "Pump.Alarm", false},
        {LocalGroup, 1, "RR1", "Ручной режим", "", true},
    };
}

// Mnemos() picks its branches by position, so reordering this list moves mnemos to another branch.
QStringList Branches()
{
    return {QStringLiteral("Котельная"), QStringLiteral("Насосная")};
}

// The bars' scales and the duplexes' middles are typed in by hand and must be kept in step with
// the borders in AnalogPassps(). A duplex gives its middle twice: for the boiler temperature, 60
// percent of 0 to 200 is 120.0, and for the pump speed, 50 percent of 3000 is 1500.0. The bar with
// two heads has a scale of 100, the sum of two ranges of 50.
QList<Mnemo> Mnemos()
{
    // These numbers repeat the ids in AnalogPassps(), and a mismatch would not be caught at
    // compile time.
    const TPasspHead temp = AnalogHead(BoilerGroup, 1);
    const TPasspHead pressure = AnalogHead(BoilerGroup, 2);
    const TPasspHead level = AnalogHead(BoilerGroup, 3);
    const TPasspHead setpoint = AnalogHead(BoilerGroup, 4);
    const TPasspHead flow = AnalogHead(PumpGroup, 1);
    const TPasspHead speed = AnalogHead(PumpGroup, 2);
    const TPasspHead flowTask = AnalogHead(LocalGroup, 1);
    return {
        {sx::Guid("{5B1C2D3E-0A01-4D6E-9F10-2A3B4C5D6E01}"),
         QStringLiteral("Котёл"),
         QStringLiteral("Уровень, температура и давление котла"),
         Branches().at(0),
         true,
         {
             Bar(sx::Guid("{5B1C2D3E-0B01-4D6E-9F10-2A3B4C5D6E01}"), QStringLiteral("Уровень"), 80,
                 100.0, {level}, Colors({Blue}), true),
             Bar(sx::Guid("{5B1C2D3E-0B02-4D6E-9F10-2A3B4C5D6E01}"), QStringLiteral("Температура"),
                 280, 200.0, {temp}, Colors({Orange})),
             Bar(sx::Guid("{5B1C2D3E-0B03-4D6E-9F10-2A3B4C5D6E01}"), QStringLiteral("Давление"),
                 480, 16.0, {pressure}, Colors({Green})),
         },
         {},
         {
             {sx::Guid("{5B1C2D3E-0C01-4D6E-9F10-2A3B4C5D6E01}"),
              QStringLiteral("Уровень от середины"), 50, 480, 200, 24, level, 50, 50.0, 2, false},
             {sx::Guid("{5B1C2D3E-0C02-4D6E-9F10-2A3B4C5D6E01}"),
              QStringLiteral("Температура от уставки"), 300, 480, 200, 24, temp, 60, 120.0, 1,
              false},
             {sx::Guid("{5B1C2D3E-0C03-4D6E-9F10-2A3B4C5D6E01}"),
              QStringLiteral("Давление от рабочего"), 550, 480, 200, 24, pressure, 50, 8.0, 0,
              false},
         }},
        {sx::Guid("{5B1C2D3E-0A02-4D6E-9F10-2A3B4C5D6E02}"),
         QStringLiteral("Уставки котла"),
         QStringLiteral("Уставка рядом с температурой"),
         Branches().at(0),
         false,
         {
             Bar(sx::Guid("{5B1C2D3E-0B04-4D6E-9F10-2A3B4C5D6E02}"), QStringLiteral("Уставка"), 120,
                 200.0, {setpoint}, Colors({Gold})),
             Bar(sx::Guid("{5B1C2D3E-0B05-4D6E-9F10-2A3B4C5D6E02}"), QStringLiteral("Температура"),
                 320, 200.0, {temp}, Colors({Orange})),
         }},
        {sx::Guid("{5B1C2D3E-0A03-4D6E-9F10-2A3B4C5D6E03}"),
         QStringLiteral("Насос"),
         QStringLiteral("Расход, обороты и задание расхода"),
         Branches().at(1),
         false,
         {
             Bar(sx::Guid("{5B1C2D3E-0B06-4D6E-9F10-2A3B4C5D6E03}"),
                 QStringLiteral("Расход и задание"), 80, 100.0, {flow, flowTask},
                 Colors({Teal, Gold})),
             Bar(sx::Guid("{5B1C2D3E-0B07-4D6E-9F10-2A3B4C5D6E03}"), QStringLiteral("Обороты"), 280,
                 3000.0, {speed}, Colors({Violet})),
         },
         {},
         {
             {sx::Guid("{5B1C2D3E-0C04-4D6E-9F10-2A3B4C5D6E03}"),
              QStringLiteral("Обороты от номинала"), 480, 60, 30, 400, speed, 50, 1500.0, 2, true},
             {sx::Guid("{5B1C2D3E-0C05-4D6E-9F10-2A3B4C5D6E03}"),
              QStringLiteral("Расход от середины"), 80, 480, 200, 24, flow, 50, 25.0, 2, false},
         }},
        {sx::Guid("{5B1C2D3E-0A04-4D6E-9F10-2A3B4C5D6E04}"),
         QStringLiteral("Схема котельной"),
         QStringLiteral("Тепловая схема в просмотрщике схем"),
         Branches().at(0),
         false,
         {},
         {{sx::Guid("{5B1C2D3E-0B08-4D6E-9F10-2A3B4C5D6E04}"), QStringLiteral("Тепловая схема"), 20,
           20, 760, 520, SchemeFile, true, true}}},
        {SolidMnemoID,
         QStringLiteral("Котёл в 3D"),
         QStringLiteral("Барабан котла по горелке и насос из файла модели"),
         Branches().at(0),
         false,
         {}},
    };
}

// Paths are relative to the project folder. The fixed part repeats what the writers above produce,
// so a new output file has to be added here too; mnemo files follow from Mnemos() by themselves.
QStringList DemoFiles()
{
    QStringList files{ProjectFileName, PasspFolderName + "/" + PasspFileName,
                      QStringLiteral("Scopix/Mnemos/") + TMnemoListFile::ListFileName, SchemeFile,
                      ModelFile};
    for (const Mnemo &m : Mnemos())
        files << QStringLiteral("Scopix/Mnemos/") + MnemoFileName(m.id);
    return files;
}

// Makes sure the class is in the working list and its package is loaded. A repeated call for a
// loaded class succeeds without loading again, and host then plays no part.
bool LoadPackageClass(const QString &packageFolder, const PackageClass &c, TSXControl *host,
                      QString *error)
{
    // Set before anything is loaded, since c.package is only a file name without a folder.
    scopix::SetMOPackageFolder(packageFolder);
    scopix::TMOClassList &classes = scopix::WorkingMOClassList();
    scopix::TMOClass *cls = classes.FindByID(c.id);
    // A new entry starts with a null ClassRef, so it goes on to the load below, as does an entry
    // that was listed earlier but not loaded.
    if (!cls)
        cls = &classes.AddClass(c.id, nullptr, c.className, c.name, c.comments, QIcon(),
                                QStringLiteral("Дополнительные"), c.package, true);
    if (cls->ClassRef)
        return true;
    // The given host is in place only during the load. The previous one is put back before the
    // result is tested, so a failed load does not leave the wrong host behind.
    TSXControl *previous = scopix::MOHostControl();
    scopix::SetMOHostControl(host);
    const bool loaded = cls->LoadBPL();
    scopix::SetMOHostControl(previous);
    if (!loaded)
        return Fail(error, QStringLiteral("cannot load %1/%2").arg(packageFolder, c.package));
    return true;
}

// Sets the fields on the object inside the host and returns a reference to it, so the caller can
// go on to its control. The reference must not be used after the host is gone.
scopix::TMnemoObject &PlaceObject(scopix::TMnemoObjectsHost &host, scopix::TMOClass &cls,
                                  const QUuid &id, const QString &name, const QRect &bounds)
{
    scopix::TMnemoObject &o = host.AddObject(cls);
    o.ID = id;
    o.Name = name;
    o.Left = bounds.left();
    o.Top = bounds.top();
    o.Width = bounds.width();
    o.Height = bounds.height();
    return o;
}

// Has to succeed before WriteDemoProject, because WriteMnemo refuses a mnemo with histograms while
// this class is not loaded. The package is loaded with a null host.
bool LoadPhaseHistClass(const QString &packageFolder, QString *error)
{
    const QString name = QStringLiteral("Многофазная гистограмма");
    return LoadPackageClass(packageFolder,
                            {PhaseHistClassID, QStringLiteral("TPhaseHist"), name, name,
                             QStringLiteral("PhaseHist.bpl")},
                            nullptr, error);
}

bool WriteDemoProject(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder))
        return Fail(error, QStringLiteral("Cannot create %1").arg(folder));
    // The path is made absolute so that it does not depend on the current directory, and it is set
    // before WriteSchemeFile runs.
    SetSchemeProjectFile(QDir(folder).absoluteFilePath(ProjectFileName));
    // Stops at the first writer that fails and returns its error. Files already written stay in
    // the folder.
    return WriteProjectFile(folder, error) && WritePassports(folder, error) &&
           WriteSchemeFile(folder, error) && WriteModelFile(folder, error) &&
           WriteMnemos(folder, error);
}

} // namespace scopix::demo
