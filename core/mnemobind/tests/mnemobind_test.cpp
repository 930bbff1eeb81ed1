// A mnemo of real package objects: the probe package and PhaseHist loaded on
// demand from a rebuilt class list, shown, polled, switched, saved, reloaded.

#include "mnemobind.h"

#include "messages.h"
#include "mnemofile.h"
#include "mnemoxml.h"
#include "mobpl.h"
#include "moclasses.h"
#include "openproject.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "settings.h"
#include "sxcontrolhost.h"
#include "sxutils.h"

#include "qtgtest.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Goes both into the ID attribute of the file and, through MnemoFileName, into its path, so the
// two agree.
const QUuid MnemoID = sx::Guid("{6D0B1C2E-5A4F-4B3C-9D8E-7F6A5B4C3D2E}");
// Repeated as text in ProbeControl; the two must stay equal. SetUp stops the test if the rebuilt
// class list lacks this ID.
const QUuid ProbeID = sx::Guid("{5C0B1A7E-3D2F-4E61-9A8B-7C6D5E4F3A21}");
const QUuid PhaseHistID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");
// SetUp lists this class by hand with a package file it never copies, so the lookup succeeds and
// loading fails.
const QUuid GoneID = sx::Guid("{60E00000-0000-4000-8000-000000000001}");
// Kept as text, since the load error repeats the ClassID as it is written in the file.
const QString UnknownClass = QStringLiteral("{DEADBEEF-0000-4000-8000-00000000ABCD}");
const QString ErrorHint = QStringLiteral("Ошибка в одном из параметров");

// Answers the mnemo from plain fields that a test sets beforehand, and gathers the load errors it
// reports.
class Shell : public TNullMnemoShell
{
public:
    TMnemoProjectOptions options;
    // Compared by address and never dereferenced here, so it may stay behind after its mnemo is
    // destroyed.
    const TMnemo *current = nullptr;
    bool adjust = false;
    // Grows with each report, so a test that loads more than once clears it in between.
    QStringList loadErrors;

    TMnemoProjectOptions Options() const override { return options; }
    bool AdjustMode() const override { return adjust; }
    bool IsCurrent(const TMnemo *m) const override { return m == current; }
    void ShowLoadErrors(const TMnemo &, const QStringList &e) override { loadErrors << e; }
};

// Each call makes a fresh object ID, so several probes can stand in one mnemo. left is text rather
// than a number so that a test can store a value that does not parse.
QString ProbeControl(const QString &name, const QString &left = QStringLiteral("10"))
{
    // The last part of PasspHead, $000A, is hexadecimal 10: the parameter SetUp creates and the
    // tests change to drive the probe. Another value here needs a matching passport in SetUp.
    return QStringLiteral("<Control ClassID=\"{5C0B1A7E-3D2F-4E61-9A8B-7C6D5E4F3A21}\">"
                          "<ID>%1</ID><Left>%2</Left><Top>20</Top><Width>30</Width>"
                          "<Height>15</Height><Name>%3</Name><Properties>"
                          "<Caption>подпись</Caption><PasspHead>$00$01$02$000A</PasspHead>"
                          "</Properties><ControlXML><Probe Value=\"подпись\"/></ControlXML>"
                          "<ControlData Data=\"50524F4245\"/></Control>")
        .arg(sx::GuidToString(QUuid::createUuid()), left, name);
}

// Its two PasspHeadObj values end in $000B and $000C, parameters 11 and 12 in SetUp, so it reacts
// to values other than the probe's.
QString PhaseHistControl()
{
    return QStringLiteral("<Control ClassID=\"{39B3D45A-A153-4FB1-9747-75F8880D8871}\">"
                          "<ID>%1</ID><Left>50</Left><Top>5</Top><Width>24</Width>"
                          "<Height>102</Height><Name>Гистограмма</Name><Properties>"
                          "<PasspQuan>2</PasspQuan><PasspHeadObj1>$00$01$02$000B</PasspHeadObj1>"
                          "<PasspHeadObj2>$00$01$02$000C</PasspHeadObj2>"
                          "<MaxValue>100</MaxValue></Properties></Control>")
        .arg(sx::GuidToString(QUuid::createUuid()));
}

// An element no class can read, with content of its own that must survive.
QString UnknownControl()
{
    return QStringLiteral("<Control ClassID=\"%1\"><ID>{0B0B0B0B-0000-4000-8000-000000000001}</ID>"
                          "<Left>1</Left><Top>2</Top><Width>3</Width><Height>4</Height>"
                          "<Name>Чужой</Name><Properties><Odd a=\"1\">x</Odd></Properties>"
                          "<ControlXML><Deep><Er/></Deep></ControlXML></Control>")
        .arg(UnknownClass);
}

// Fails one step later than UnknownControl: the class is found, but its package file cannot be
// loaded.
QString GoneControl()
{
    return QStringLiteral(
        "<Control ClassID=\"{60E00000-0000-4000-8000-000000000001}\">"
        "<ID>{0C0C0C0C-0000-4000-8000-000000000002}</ID><Left>5</Left><Top>5</Top>"
        "<Width>5</Width><Height>5</Height><Name>Пропавший</Name>"
        "<Properties/></Control>");
}

// An object of the package whose objects throw values that are no
// std::exception: 1 from its size call, 2 entering adjust mode, 3 when shown.
QString ThrowingControl(int kind, const QString &name)
{
    // kind becomes the last digit of the ClassID and must stay a single digit to keep the GUID
    // well formed. It is filled in first; the second arg call then fills %2 and %3.
    return QStringLiteral("<Control ClassID=\"{7A000000-0000-4000-8000-00000000000%1}\">"
                          "<ID>%2</ID><Left>1</Left><Top>1</Top><Width>9</Width><Height>9</Height>"
                          "<Name>%3</Name><Properties/></Control>")
        .arg(kind)
        .arg(sx::GuidToString(QUuid::createUuid()), name);
}

QString ReadText(const QString &path)
{
    // A file that cannot be opened reads as an empty string, which then shows up in the
    // comparisons of the calling test.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file without the one element every save changes.
QString WithoutEditTime(QString text)
{
    // The text is taken by value because remove edits it in place. The pattern stops at the next
    // tag, so it cannot run past the closing one.
    return text.remove(QRegularExpression(QStringLiteral("<LastEditTime>[^<]*</LastEditTime>")));
}

QString ElementText(const QDomElement &e)
{
    QString s;
    QTextStream ts(&s);
    // Indent -1 writes no added whitespace, so two elements compare by content whatever the layout
    // of their files.
    e.save(ts, -1);
    return s;
}

// The returned element is a handle into doc, which the caller therefore owns and keeps for as long
// as it walks the tree.
QDomElement ControlsOf(const QString &fileText, QDomDocument &doc)
{
    doc.setContent(fileText);
    return doc.documentElement().firstChildElement(QStringLiteral("Controls"));
}

// Gives 0 both for a package that is not in the list and for one whose uses have all been
// returned.
int Uses(const QString &package)
{
    const TMOBPL *bpl = MOBPLList().Find(package);
    return bpl ? bpl->RefCount : 0;
}

// Reads the log that the control keeps in its Calls property, newest entry last. A control without
// that property gives an empty list.
QStringList Calls(const TMnemoItem *item)
{
    return item->Control()->property("Calls").toStringList();
}

// Gives each test its own project folder with copies of the three packages, a class list rebuilt
// from that folder, and a store with one connection of three analog parameters. The class list,
// packages, settings and message log are program-wide, so SetUp resets them and TearDown takes the
// packages and classes down again.
class MnemoBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests count message boxes exactly, so records left by an earlier test would make them
        // fail.
        MessageScript::clear();
        Settings() = TSettings();
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is named after the running test. What an earlier run left there is removed
        // first, since QFile::copy does not overwrite an existing file.
        root = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK")).filePath(name);
        QDir(root).removeRecursively();
        const QString packages = root + QStringLiteral("/Scopix");
        QDir().mkpath(packages + QStringLiteral("/Mnemos"));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("MNEMOBIND_PROBE"),
                                packages + QStringLiteral("/MOProbe.bpl")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("MNEMOBIND_PHASEHIST"),
                                packages + QStringLiteral("/PhaseHist.bpl")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("MNEMOBIND_THROWSVALUE"),
                                packages + QStringLiteral("/ThrowsValue.bpl")));

        // The order matters: old packages and classes go first, and the folder and host control
        // are set before LoadMOClassList builds the new list from them.
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOPackageFolder(packages);
        SetMOHostControl(&host);
        LoadMOClassList(false);
        ASSERT_NE(WorkingMOClassList().FindByID(ProbeID), nullptr);
        ASSERT_NE(WorkingMOClassList().FindByID(PhaseHistID), nullptr);
        // Listed, but its package is not in the folder.
        WorkingMOClassList().AddClass(GoneID, nullptr, QStringLiteral("TGone"),
                                      QStringLiteral("Пропавший"), QString(), QIcon(),
                                      QStringLiteral("P"), QStringLiteral("Gone.bpl"), true);

        store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        // The connection number that SetValue passes to GetAnalogPassp; the third part of the
        // stored PasspHead values, $02, matches it.
        g->Id = 2;
        g->OPCServer = QStringLiteral("Нет");
        // 10 is the probe's parameter, 11 and 12 are the two of PhaseHist.
        for (int id : {10, 11, 12}) {
            auto a = std::make_unique<TAnalogParamInfo>();
            a->ID = std::uint16_t(id);
            g->AnalogPassportsList.push_back(std::move(a));
        }
        // Comes after the parameters are added, because the move leaves g empty.
        store.AddConnectInfo(std::move(g));
        polling.create();

        shell.options.ProjectFolder = root;
        env = ProgramMnemoEnv(shell);
        // Puts in the group list built over this fixture's store, so that polling sees what
        // SetValue writes.
        env.Polling = &polling;
    }
    void TearDown() override
    {
        // The mnemo goes before its packages: its objects are made by package code and must be
        // destroyed while that code is still loaded.
        mnemo.reset();
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOHostControl(nullptr);
        SetMOPackageFolder(QString());
    }

    QString MnemoPath() const
    {
        return root + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoID);
    }

    // Elements are stored in the order given, so a position in the list is the position in the
    // file. A failed ASSERT ends this helper, not the test that called it.
    void WriteMnemo(const QStringList &controls)
    {
        const QString xml =
            QStringLiteral(
                "<Mnemo ID=\"%1\"><Name>Схема</Name><BkColor>0</BkColor><Width>300</Width>"
                "<Height>200</Height><Engineering>false</Engineering><Controls>%2"
                "</Controls><Groups/></Mnemo>")
                .arg(sx::GuidToString(MnemoID), controls.join(QString()));
        QFile f(MnemoPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }

    // Builds a mnemo from the file and shows it. The new mnemo is made before the assignment
    // destroys the old one, so a test that reloads resets mnemo first, or both would hold package
    // uses for a moment. EXPECT is used because ASSERT needs a function returning void.
    TMnemo &Shown()
    {
        mnemo = std::make_unique<TMnemo>(MnemoID, env);
        // Set before ShowMnemo, so IsCurrent already answers true while the mnemo is being shown.
        shell.current = mnemo.get();
        EXPECT_TRUE(mnemo->ShowMnemo());
        return *mnemo;
    }

    // A handle with no group behind it is passed over silently, so tests check the handle or the
    // outcome.
    void Poll(int handle)
    {
        if (TPollingGroup *g = polling.group(handle))
            g->Poll();
    }

    // Changes the store and nothing else: the objects hear of it after a Poll of their group
    // followed by RefreshTick.
    void SetValue(int id, std::uint8_t state, float value)
    {
        TAnalogParamInfo *p = store.GetAnalogPassp(2, id);
        ASSERT_NE(p, nullptr);
        p->State = state;
        p->Value = value;
    }

    QString root;
    T_SXControl host;
    TPasspStore store;
    // Holds a reference to store and so has to be declared after it.
    TPollingGroupList polling{store};
    Shell shell;
    TMnemoEnv env;
    // Declared last, so that it is destroyed before the environment, shell and polling groups it
    // works with.
    std::unique_ptr<TMnemo> mnemo;
};

// Follows two package objects from the file through showing and polling to unloading, checking the
// package uses at both ends.
TEST_F(MnemoBinding, LoadsShowsAndPollsPackageObjects)
{
    WriteMnemo({ProbeControl(QStringLiteral("Проба")), PhaseHistControl()});
    TMnemo &m = Shown();
    ASSERT_EQ(m.ObjectCount(), 2);
    EXPECT_TRUE(shell.loadErrors.isEmpty()) << shell.loadErrors.join('\n').toStdString();
    EXPECT_EQ(Uses("MOProbe.bpl"), 1);
    EXPECT_EQ(Uses("PhaseHist.bpl"), 1);

    TMnemoItem *probe = m.Object(0);
    TMnemoItem *hist = m.Object(1);
    EXPECT_EQ(probe->Name(), "Проба");
    // The name is made of the control's class and its index in the file, here 0.
    EXPECT_EQ(probe->Control()->objectName(), "MOProbe0");
    EXPECT_EQ(probe->Control()->parentWidget(), &m);
    EXPECT_EQ(probe->Control()->pos(), QPoint(10, 20));
    EXPECT_EQ(probe->Bounds(), QRectF(10, 20, 30, 15));
    EXPECT_EQ(hist->Control()->geometry(), QRect(50, 5, 24, 102));
    EXPECT_EQ(hist->Control()->property("PasspQuan").toInt(), 2);
    const TMnemoObject *object = TMnemoObject::FromControl(probe->Control());
    ASSERT_NE(object, nullptr);
    // The interface set the mnemo calls through is the object's own.
    EXPECT_EQ(&probe->Intf(), &object->Intf());
    // The interface set depends on the object: the probe offers playback and PhaseHist does not,
    // so code calling through Intf has to test each pointer for null.
    EXPECT_NE(probe->Intf().Passp, nullptr);
    EXPECT_NE(probe->Intf().Playback, nullptr);
    EXPECT_NE(hist->Intf().Passp, nullptr);
    EXPECT_EQ(hist->Intf().Playback, nullptr);

    EXPECT_TRUE(Calls(probe).contains("AddAllPasspsToGroups(record)"));
    EXPECT_TRUE(Calls(probe).contains("SetWorkMode"));
    EXPECT_TRUE(Calls(probe).contains("MnemoShowHide(true)"));
    // A negative handle would mean no group was made, and the polls below would do nothing.
    ASSERT_GE(m.NormalGroup(), 0);

    // The state 3 set for parameter 10 returns as the second number in PasspsChanged(0,3).
    // Parameters 11 and 12 get state 0, which leaves the histogram without a hint.
    SetValue(10, 3, 1.5f);
    SetValue(11, 0, 10);
    SetValue(12, 0, 20);
    Poll(m.NormalGroup());
    m.RefreshTick();
    EXPECT_EQ(Calls(probe).last(), "PasspsChanged(0,3)");
    EXPECT_EQ(hist->Control()->toolTip(), QString());

    // One lost parameter of the two is enough: 11 keeps its good state and the hint still appears.
    SetValue(12, PasspStateNoConnection, 0);
    Poll(m.NormalGroup());
    m.RefreshTick();
    EXPECT_EQ(hist->Control()->toolTip(), ErrorHint);

    // Unloading alone gives the uses back; the mnemo itself lives on until TearDown.
    m.UnloadMnemo();
    EXPECT_EQ(Uses("MOProbe.bpl"), 0);
    EXPECT_EQ(Uses("PhaseHist.bpl"), 0);
}

TEST_F(MnemoBinding, SaveAndReloadGiveTheSameFileAndKeepUnreadableElements)
{
    // The unreadable elements stand at positions 1 and 3, between and after readable ones, so a
    // save that gathered them at one end would change the order.
    WriteMnemo({ProbeControl(QStringLiteral("Проба")), UnknownControl(), PhaseHistControl(),
                GoneControl()});
    QDomDocument inputDoc;
    const QDomElement input = ControlsOf(ReadText(MnemoPath()), inputDoc);

    Shown();
    EXPECT_EQ(mnemo->ObjectCount(), 2);
    EXPECT_EQ(
        shell.loadErrors,
        (QStringList{QStringLiteral("Не удалось создать объект 'Чужой' (Не найден класс с "
                                    "идентификатором ") +
                         UnknownClass + QStringLiteral(")"),
                     "Не удалось создать объект 'Пропавший' (Не удалось загрузить Gone.bpl)"}));
    ASSERT_TRUE(mnemo->SaveMnemo());
    const QString first = ReadText(MnemoPath());

    // Frees the old mnemo and its objects before Shown makes the next, so the second load starts
    // from the file alone.
    mnemo.reset();
    shell.loadErrors.clear();
    Shown();
    // The kept elements were written back and fail again in the same way on reload.
    EXPECT_EQ(shell.loadErrors.size(), 2);
    ASSERT_TRUE(mnemo->SaveMnemo());
    const QString second = ReadText(MnemoPath());
    // Two saves are compared with each other rather than with the input, which has no LastEditTime
    // element.
    EXPECT_EQ(WithoutEditTime(second), WithoutEditTime(first));

    // Every element in its place; the unreadable ones exactly as they were stored.
    QDomDocument savedDoc;
    const QDomElement saved = ControlsOf(second, savedDoc);
    QStringList inClasses, outClasses;
    for (QDomElement e = input.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        inClasses << e.attribute("ClassID");
    for (QDomElement e = saved.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        outClasses << e.attribute("ClassID");
    EXPECT_EQ(outClasses, inClasses);
    // These are the positions of the unreadable elements. childNodes counts text nodes too, but
    // setContent drops text made of whitespace alone, so the indexes fall on elements.
    for (int i : {1, 3})
        EXPECT_EQ(ElementText(saved.childNodes().at(i).toElement()),
                  ElementText(input.childNodes().at(i).toElement()));
    const QDomElement probe = saved.firstChildElement("Control");
    EXPECT_EQ(probe.firstChildElement("Properties").firstChildElement("PasspHead").text(),
              "$00$01$02$000A");
    EXPECT_EQ(probe.firstChildElement("ControlData").attribute("Data"), "50524F4245");
}

// A failing element leaves no object and no package use behind.
TEST_F(MnemoBinding, FailingElementsLeaveNothingHalfMade)
{
    struct Case
    {
        const char *what;
        QString element;
        QString error;
    };
    // The cases fail at successive steps: no attribute, no listed class, no package, and last a
    // bad Left, which is read after the item and its control exist. That last case shows that
    // freeing a finished item also frees its control and its use.
    const Case cases[] = {
        {"no class id", QStringLiteral("<Control><Name>Без класса</Name></Control>"),
         "Не удалось создать объект 'Без класса' (Не найден ClassID объекта)"},
        {"unknown class", UnknownControl(),
         "Не удалось создать объект 'Чужой' (Не найден класс с идентификатором " + UnknownClass +
             ")"},
        {"missing package", GoneControl(),
         "Не удалось создать объект 'Пропавший' (Не удалось загрузить Gone.bpl)"},
        {"bad bounds", ProbeControl(QStringLiteral("Кривой"), QStringLiteral("abc")),
         "Не удалось создать объект 'Кривой' (Неверное значение элемента Left)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shell.loadErrors.clear();
        WriteMnemo({ProbeControl(QStringLiteral("Проба")), c.element});
        TMnemo &m = Shown();
        EXPECT_EQ(m.ObjectCount(), 1);
        EXPECT_EQ(shell.loadErrors, QStringList{c.error});
        // The use left belongs to the good probe. With bad bounds a second use of the same package
        // was taken and has to be back by now.
        EXPECT_EQ(Uses("MOProbe.bpl"), 1);
        EXPECT_EQ(m.Data().KeptControls.size(), 1);
        // The load mark must be cleared although an element failed.
        EXPECT_EQ(OpenProject().LoadingMnemo(), nullptr);
        // No stray control of a failed object stays on the panel.
        EXPECT_EQ(m.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        // Ends the mnemo before the next case rewrites the file; m must not be used after this.
        mnemo.reset();
        EXPECT_EQ(Uses("MOProbe.bpl"), 0);
    }
}

TEST_F(MnemoBinding, AdjustRoundTripGivesFreshRecordsAndInsertsWithOnePackageUse)
{
    WriteMnemo({ProbeControl(QStringLiteral("Проба"))});
    TMnemo &m = Shown();
    TMnemoItem *probe = m.Object(0);
    SetValue(10, 3, 1.5f);

    ASSERT_TRUE(m.SetAdjustMode(true));
    // Adjust mode drops the polling records; leaving it registers the objects anew, which the end
    // of the test checks.
    EXPECT_EQ(m.RecordCount(), 0);
    EXPECT_EQ(Calls(probe).last(), "SetAdjustMode");

    // Insertion takes one use, the new object is named by its class caption.
    const TMOClass &cls = *WorkingMOClassList().FindByID(ProbeID);
    ASSERT_TRUE(m.InsertMnemoObject(MnemoClassInfo(cls), 40, 60));
    ASSERT_EQ(m.ObjectCount(), 2);
    // One use for the probe from the file and one for the inserted object, so neither step of
    // insertion took an extra one.
    EXPECT_EQ(Uses("MOProbe.bpl"), 2);
    EXPECT_EQ(m.Object(1)->Name(), cls.Name + " 1");
    EXPECT_EQ(m.Object(1)->Bounds().topLeft(), QPointF(40, 60));
    // The new object's dialog was asked for (at a screen point, so not checked).
    EXPECT_EQ(Calls(m.Object(1)).filter("ShowEditWindow(true,").size(), 1);

    // A class whose package is missing: the box, and no use taken.
    const TMOClass &gone = *WorkingMOClassList().FindByID(GoneID);
    EXPECT_FALSE(m.InsertMnemoObject(MnemoClassInfo(gone), 5, 5));
    // SetUp cleared the log, so this count also shows that the successful insertion raised no box.
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().at(0).text, "Не удалось загрузить пакет 'Gone.bpl'");
    EXPECT_EQ(m.ObjectCount(), 2);
    EXPECT_EQ(Uses("MOProbe.bpl"), 2);

    ASSERT_TRUE(m.SetAdjustMode(false));
    EXPECT_EQ(Calls(probe).last(), "SetWorkMode");
    // Loading, the passport-list rebuild and the new registration.
    EXPECT_EQ(Calls(probe).filter("AddAllPasspsToGroups(record)").size(), 3);
    EXPECT_EQ(m.RecordCount(), 1);
    Poll(m.NormalGroup());
    m.RefreshTick();
    // The state 3 was set before the switch to adjust mode and arrives through the new record, so
    // the fresh registration is connected to the same parameter.
    EXPECT_EQ(Calls(probe).last(), "PasspsChanged(0,3)");

    m.UnloadMnemo();
    EXPECT_EQ(Uses("MOProbe.bpl"), 0);
}

TEST_F(MnemoBinding, MovedObjectReportsUnscaledBoundsAtTheMnemosScale)
{
    int changes = 0;
    // Set before the mnemo is loaded, because items copy the handler when they are made.
    ProgramMnemoObjectFactory().SetBoundsChangedHandler([&] { ++changes; });
    WriteMnemo({ProbeControl(QStringLiteral("Проба"))});
    TMnemo &m = Shown();
    m.SetScale(2);
    TMnemoItem *probe = m.Object(0);
    // The control gets scaled coordinates, and the bounds are those divided by the scale of 2:
    // 100, 40, 60, 30 gives 50, 20, 30, 15.
    probe->Control()->setGeometry(100, 40, 60, 30);
    ASSERT_TRUE(QMetaObject::invokeMethod(probe->Control(), "fireMoving"));
    EXPECT_EQ(probe->Bounds(), QRectF(50, 20, 30, 15));
    EXPECT_EQ(changes, 1);
    // The factory outlasts the test while the handler refers to a local counter, so the handler is
    // taken off again.
    ProgramMnemoObjectFactory().SetBoundsChangedHandler({});
}

// The objects of a file read and written without a mnemo panel.
TEST_F(MnemoBinding, HostWithoutMnemoRoundTripsTheFile)
{
    WriteMnemo({ProbeControl(QStringLiteral("Проба")), UnknownControl(), PhaseHistControl()});
    QString first;
    {
        // The inner scope ends the host before the use counts are checked: destroying it must
        // return what LoadMnemo and AddObject took.
        TMnemoObjectsHost objects;
        TMnemoFileData data;
        ASSERT_TRUE(TMnemoFile::LoadMnemo(MnemoPath(), data, objects));
        EXPECT_EQ(objects.Objects().Count(), 2);
        // Without a mnemo there is no shell to report to; the error for the unknown class is left
        // in data.
        EXPECT_EQ(data.LoadErrors.size(), 1);
        const TMnemoObject *probe = objects.Objects().GetItem(0);
        EXPECT_EQ(probe->Control()->parentWidget(), &objects.Sheet());
        EXPECT_EQ(objects.ControlByID(probe->ID), probe->Control());
        EXPECT_EQ(objects.IDOfControl(probe->Control()), probe->ID);
        EXPECT_EQ(objects.BoundsOfControl(probe->Control()), QRectF(10, 20, 30, 15));
        // The sheet is the parent of the controls but no object itself, so it has no ID.
        EXPECT_EQ(objects.IDOfControl(&objects.Sheet()), std::nullopt);
        EXPECT_EQ(Uses("PhaseHist.bpl"), 1);

        // Takes a second use of a package that already has one from loading, hence the 2 below.
        TMnemoObject &added = objects.AddObject(*WorkingMOClassList().FindByID(PhaseHistID));
        added.Name = "Новая";
        added.Width = 10;
        added.Height = 10;
        EXPECT_EQ(Uses("PhaseHist.bpl"), 2);
        ASSERT_TRUE(TMnemoFile::SaveMnemo(MnemoPath(), data, objects));
        first = ReadText(MnemoPath());
    }
    EXPECT_EQ(Uses("PhaseHist.bpl"), 0);
    EXPECT_EQ(Uses("MOProbe.bpl"), 0);

    TMnemoObjectsHost again;
    TMnemoFileData data;
    ASSERT_TRUE(TMnemoFile::LoadMnemo(MnemoPath(), data, again));
    // The probe, the stored histogram and the added one; the unknown element is not counted as an
    // object.
    EXPECT_EQ(again.Objects().Count(), 3);
    ASSERT_TRUE(TMnemoFile::SaveMnemo(MnemoPath(), data, again));
    EXPECT_EQ(WithoutEditTime(ReadText(MnemoPath())), WithoutEditTime(first));
}

} // namespace

TEST_F(MnemoBinding, ObjectsThrowingValuesThatAreNoExceptionAreGuardedOneByOne)
{
    // The faulty size call comes between two other objects, so the count below shows that loading
    // went on past it.
    WriteMnemo({ProbeControl(QStringLiteral("Проба")), ThrowingControl(1, QStringLiteral("Размер")),
                ThrowingControl(2, QStringLiteral("Режим"))});
    TMnemo &m = Shown();
    // The size call's fault keeps only that element back; the others load.
    ASSERT_EQ(m.ObjectCount(), 2);
    ASSERT_EQ(shell.loadErrors.size(), 1);
    EXPECT_EQ(shell.loadErrors[0],
              QStringLiteral("Не удалось создать объект 'Размер' (Неизвестная ошибка)"));
    // Entering adjust mode reports the fault of one object and goes on.
    ASSERT_TRUE(m.SetAdjustMode(true));
    EXPECT_TRUE(m.LoadedMode());
    const auto boxes = MessageScript::records();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Режим : Exception при смене режима работы\n\r(Неизвестная ошибка)"));
}

TEST_F(MnemoBinding, AnObjectThrowingAValueWhenShownFailsOnlyItsMnemo)
{
    WriteMnemo({ThrowingControl(3, QStringLiteral("Показ"))});
    // Built by hand instead of with Shown, which expects ShowMnemo to succeed.
    mnemo = std::make_unique<TMnemo>(MnemoID, env);
    shell.current = mnemo.get();
    EXPECT_FALSE(mnemo->ShowMnemo());
    EXPECT_TRUE(mnemo->isHidden());
    // The thrown value carries no text, so the general message for unknown faults stands in the
    // mnemo's own error list.
    EXPECT_EQ(mnemo->LoadErrors(), QStringList{UnknownFaultText});
}
