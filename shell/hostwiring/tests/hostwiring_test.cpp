// The program's host object over a real main window that opened a small
// project through its start timer: what packages get asked back from the
// program, the load errors of a mnemo being read, a write into a local
// passport, and PhaseHist registering against the real host.

#include "docksites.h"
#include "hostwiring.h"
#include "testsupport.h"

#include "formpasspinfo.h"
#include "formpasspsel.h"
#include "hooks.h"
#include "mainform.h"
#include "messages.h"
#include "mnemobind.h"
#include "mobpl.h"
#include "moclasses.h"
#include "passpstore.h"
#include "projectfile.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "subsystems.h"
#include "sxcontrolhost.h"
#include "sxutils.h"

#include "qtgtest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// The fixture writes these IDs into the project's XML and the tests look the same ones up again.
// Both objects lie on LineMnemo; the other two mnemos have no objects.
const QUuid LineMnemo = sx::Guid("{3E2A0B01-0000-4000-8000-0000000000A1}");
const QUuid RootMnemo = sx::Guid("{3E2A0B01-0000-4000-8000-0000000000B2}");
const QUuid PopUpMnemo = sx::Guid("{3E2A0B01-0000-4000-8000-0000000000C3}");
const QUuid ProbeObject = sx::Guid("{3E2A0B01-0000-4000-8000-00000000D001}");
const QUuid PhaseHistObject = sx::Guid("{3E2A0B01-0000-4000-8000-00000000D002}");
// Has to be the ID under which the PhaseHist package registers its class, or the object on the
// mnemo finds no class.
const QUuid PhaseHistClass = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");
// The host's answer for an unknown ID, expected both as the short and as the full name.
const QString NoSuchMnemo = QStringLiteral("Нет мнемосхемы с таким идентификатором");
// Travels from the probe's XML attribute through the load errors of the mnemo to
// TestMainForm::shown.
const QString Complaint = QStringLiteral("Зонд: неверный параметр");

// Creates the folders on the way and replaces an existing file. A failed ASSERT leaves only this
// helper, not its caller, but still marks the test as failed.
void WriteFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

QString MnemoEntry(const QUuid &id, const QString &name, bool popUp)
{
    // The three texts are put in by one arg() call, which replaces all the markers in a single
    // pass, so a percent sign inside a name is not taken for a marker. The name fills two places:
    // for "Окно" the comment becomes "о Окно".
    return QStringLiteral("<Mnemo ID=\"%1\"><Name>%2</Name><Comments>о %2</Comments>"
                          "<Engineering>false</Engineering><PopUp>%3</PopUp>"
                          "<AutoLoad>false</AutoLoad><ParamList/></Mnemo>")
        .arg(sx::GuidToPlainString(id), name,
             popUp ? QStringLiteral("true") : QStringLiteral("false"));
}

QString MnemoFile(const QUuid &id, const QString &name, const QString &controls)
{
    // controls is ready-made XML and goes in unescaped, so the caller has to pass well-formed
    // Control elements, or nothing for an empty mnemo.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Mnemo ID=\"%1\"><Name>%2</Name>"
               "<BkColor>0</BkColor><Width>300</Width><Height>200</Height>"
               "<Engineering>false</Engineering><ParamList/><Controls>%3</Controls>"
               "<Groups/></Mnemo>")
        .arg(sx::GuidToString(id), name, controls);
}

// The main window as the program makes it, with the load errors it would show kept.
class TestMainForm : public TMainForm
{
public:
    using TMainForm::TMainForm;
    // Collects across all the mnemos loaded by this form, so a test sees the errors of the opening
    // too.
    void ShowLoadErrors(const TMnemo &, const QStringList &errors) override { shown << errors; }
    QStringList shown;
};

struct JournalEntry
{
    // Holds the group's name instead of its number, so tests do not depend on the order of
    // registration.
    QString group, text;
};

// A journal in memory that hands out group numbers from 1 and turns them back into names when an
// event arrives.
class RecordingJournal : public JournalProvider
{
public:
    int RegisterGroup(const QString &name, const QString &, const QString &) override
    {
        groups << name;
        // The size after the append is the number: the second group gets 2 and AddEvent finds it
        // at index 1. A name registered twice gets two numbers.
        return int(groups.size());
    }
    int AddEvent(int group, const QString &text, const QString &, int, int) override
    {
        // value() gives an empty name for a number that was not handed out, where at() would fail.
        entries.push_back({groups.value(group - 1), text});
        return 1;
    }
    QStringList groups;
    std::vector<JournalEntry> entries;
};

// Runs each test against a real main window with a freshly written project. The host object is
// made once for the suite, while the project, the package folder, the journal and the form belong
// to one test. Global settings and state are reset before each test, because they outlive the
// form.
class HostWiring : public ::testing::Test
{
protected:
    // The host comes first and goes last, around the shared objects. A derived fixture is a suite
    // of its own, so both functions run again for it.
    static void SetUpTestSuite()
    {
        StartHostControl();
        CreateSharedObjects();
    }
    static void TearDownTestSuite()
    {
        FreeSharedObjects();
        FinishHostControl();
    }

    void SetUp() override
    {
        MessageScript::clear();
        Settings() = TSettings();
        // Also clears AppStarted. Left over from the test before, it would end the wait below
        // before this form has opened its project.
        ShellState() = TShellState();
        OpenProject().Reset();
        host = HostControl();
        ASSERT_NE(host, nullptr);
        // The test's name makes the folder, so tests do not share project files.
        root = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK"))
                   .filePath(QString::fromLatin1(
                       ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // QFile::copy() does not overwrite, so packages left from an earlier run would make the
        // copies below fail.
        QDir(root).removeRecursively();
        makeProject();

        // The packages from a folder of the test's own, the class list rebuilt there.
        const QString packages = root + QStringLiteral("/packages");
        QDir().mkpath(packages);
        // The environment variable names the built package. A failed ASSERT in SetUp skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("HOSTWIRING_PHASEHIST"),
                                packages + QStringLiteral("/PhaseHist.bpl")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("HOSTWIRING_PROBE"),
                                packages + QStringLiteral("/HostProbe.bpl")));
        // Read here, so a derived fixture has to set the flag before it calls this SetUp.
        if (dockingExtension) {
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("HOSTWIRING_EXTDOCK"),
                                    packages + QStringLiteral("/ExtDock.bpl")));
        }
        // Packages and classes of the test before are dropped before the folder changes, so that
        // nothing from the old folder stays in the list.
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOPackageFolder(packages);
        // Set before the form exists, because event groups are registered while the project opens
        // and the write test looks for one of them.
        SetJournalProvider(&journal);

        // Must be stored before the wait below, since the form opens whatever project the registry
        // names as the default.
        SetDefaultProject(registry, projectFile);
        form = std::make_unique<TestMainForm>(registry, subsystems, &ProgramMnemoObjectFactory());
        // The start timer fires only once events are processed, which happens in the wait below.
        // Attached here, the environment is in place before the project opens and its packages ask
        // the host for services.
        AttachHostToMainForm(*form);
        // The start timer opens the default project and shows its first mnemo.
        ASSERT_TRUE(test::WaitFor([] { return ShellState().AppStarted; }, 20000));
        // AppStarted only says that the start is over, so the open project and its shown mnemo are
        // checked on their own.
        ASSERT_TRUE(form->ProjectOpen());
        ASSERT_NE(form->CurrentMnemo(), nullptr);
    }

    void TearDown() override
    {
        // The form goes first, while its packages are still loaded, because the objects on its
        // mnemo run code from them. The environment holds the form by a QPointer, which is null by
        // the time of the detach.
        form.reset();
        DetachHostFromMainForm();
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOPackageFolder(QString());
        // The journal is a member of the fixture, so the program must not keep a pointer to it
        // after the test.
        SetJournalProvider(nullptr);
    }

    // Writes a small but complete project: the project file, one passport group, the tree of
    // mnemos and one file for each mnemo. Tests rely on its numbers and names, so a change here
    // has to be repeated in their expectations.
    void makeProject()
    {
        projectFile = root + QStringLiteral("/Стенд.sop");
        // Only one alarm colour is given, so a test can tell a colour read from the file (123456)
        // from a default. The two options are read back as 250 and 3.
        WriteFile(projectFile,
                  QStringLiteral("ScopixOPC project file\n\n[Info]\nProjectName=Стенд\n\n"
                                 "[Options]\nPollingPeriod=250\nControlTimeOut=3\n\n"
                                 "[AlarmColors]\nAMIColor=123456\n"));
        // Group 2 holds the analog passport 10 and nothing else, which makes passport 11 of the
        // same group the missing one in the write test.
        WriteFile(
            root + QStringLiteral("/Pasports/PasspsOPC.xml"),
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GroupsList><Group Id=\"2\">"
                "<Name>Местные</Name><OPCServer>Нет</OPCServer><Period>500</Period>"
                "<AnalogPassportsList><Passp ID=\"10\"><PasspCipher>TV10</PasspCipher>"
                "<PasspName>Уставка</PasspName><Measure>%</Measure><TagName>sp</TagName>"
                "<UpBorder>100</UpBorder><DownBorder>0</DownBorder>"
                "<CrashBorder IsUse=\"false\"><UpBorder>0</UpBorder><DownBorder>0</DownBorder>"
                "</CrashBorder><PreCrashBorder IsUse=\"false\"><UpBorder>0</UpBorder>"
                "<DownBorder>0</DownBorder></PreCrashBorder><ProcessType>0</ProcessType>"
                "<RequestServer IsUse=\"false\"><WriteAccess>true</WriteAccess>"
                "<ReadAccess>true</ReadAccess><TagUpBorder>100</TagUpBorder>"
                "<TagDownBorder>0</TagDownBorder></RequestServer></Passp>"
                "</AnalogPassportsList><DigitPassportsList/></Group></GroupsList>"));
        const QString mnemos = root + QStringLiteral("/Scopix/Mnemos/");
        // The order matters: the line's mnemo comes first and is the one shown at the start, and
        // the pop-up stands between it and the root mnemo, so the neighbour checks show that it is
        // passed over.
        WriteFile(mnemos + QStringLiteral("MnemoList.xml"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<MnemoList ProjectName=\"Стенд\"><Branch Name=\"Цех\">"
                                 "<Branch Name=\"Линия\">%1%2</Branch></Branch>%3</MnemoList>")
                      .arg(MnemoEntry(LineMnemo, QStringLiteral("Схема линии"), false),
                           MnemoEntry(PopUpMnemo, QStringLiteral("Окно"), true),
                           MnemoEntry(RootMnemo, QStringLiteral("Обзор"), false)));
        // The probe reports the text of its Complaint attribute as a load error, which gives the
        // load-error test a message it knows beforehand.
        const QString probe =
            QStringLiteral("<Control ClassID=\"{7A5E0C11-2B3D-4E4F-8A6B-1C2D3E4F5A01}\">"
                           "<ID>%1</ID><Left>10</Left><Top>10</Top><Width>20</Width>"
                           "<Height>20</Height><Name>Зонд</Name><Properties/>"
                           "<ControlXML Complaint=\"%2\"/></Control>")
                .arg(sx::GuidToString(ProbeObject), Complaint);
        const QString phaseHist =
            QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>50</Left><Top>5</Top>"
                           "<Width>24</Width><Height>102</Height><Name>Гистограмма</Name>"
                           "<Properties><PasspQuan>1</PasspQuan>"
                           "<PasspHeadObj1>$00$01$02$000A</PasspHeadObj1></Properties></Control>")
                .arg(sx::GuidToString(PhaseHistClass), sx::GuidToString(PhaseHistObject));
        // The file name is derived from the ID by the program's own function, so the files lie
        // where the loader looks for them.
        WriteFile(mnemos + MnemoFileName(LineMnemo),
                  MnemoFile(LineMnemo, QStringLiteral("Схема линии"), probe + phaseHist));
        WriteFile(mnemos + MnemoFileName(RootMnemo),
                  MnemoFile(RootMnemo, QStringLiteral("Обзор"), QString()));
        WriteFile(mnemos + MnemoFileName(PopUpMnemo),
                  MnemoFile(PopUpMnemo, QStringLiteral("Окно"), QString()));
    }

    template <class T> T *service()
    {
        // EXPECT is used because ASSERT needs a function returning void. A missing service is
        // therefore reported here, and the null pointer still goes to the caller.
        T *s = queryInterface<T>(static_cast<TSXControl *>(host));
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Searches the current mnemo only, so the objects of LineMnemo are found as long as no test
    // has navigated away from it.
    TMnemoItem *itemOf(const QUuid &id) const { return form->CurrentMnemo()->ObjectByID(id); }

    // An extension package that docks a window of its own at opening.
    bool dockingExtension = false;
    // Declared before the form and so destroyed after it, even when a failed SetUp leaves the form
    // to the destructor.
    Registry registry;
    TProgramSubsystems subsystems;
    RecordingJournal journal;
    std::unique_ptr<TestMainForm> form;
    // Not owned: the suite's set-up makes it and the tear-down frees it.
    T_SXControl *host = nullptr;
    QString root;
    QString projectFile;
};

TEST_F(HostWiring, ProjectInformationAndModeComeFromTheOpenProject)
{
    auto *info = service<ISXProjectInfo>();
    QString text;
    info->GetProjectFileName(text);
    EXPECT_EQ(text, QFileInfo(projectFile).absoluteFilePath());
    info->GetProjectName(text);
    EXPECT_EQ(text, QStringLiteral("Стенд"));
    info->GetProjectFolder(text);
    // The folder ends with a slash, so callers can append a file name directly.
    EXPECT_EQ(text, QFileInfo(projectFile).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(info->GetAlarmColor(3), TColor(123456)); // from the project file
    EXPECT_EQ(info->GetAlarmColor(0), TColor(65280));  // the default

    auto *adjust = service<ISXAdjustMode>();
    EXPECT_FALSE(adjust->IsAdjustMode());
    // Flipped directly on the project, to show that the service reads the present mode and keeps
    // no copy from the opening.
    OpenProject().AdjustMode = true;
    EXPECT_TRUE(adjust->IsAdjustMode());
    OpenProject().AdjustMode = false;

    // The options the host reads are the project file's.
    EXPECT_EQ(OpenProject().Options.ControlTimeOut, 3);
    EXPECT_EQ(OpenProject().Options.PollingPeriod, 250);

    // Extension settings live in the open project's view settings.
    auto *settings = service<ISXExtensionsSettings>();
    QDomElement node;
    settings->GetSettingsXMLNodeIntf(QStringLiteral("Расширение"), node);
    EXPECT_FALSE(node.isNull());

    // node, and later text, still hold values from the open project. The checks after the close
    // therefore prove that the services overwrite their output and do not just leave it alone.
    form->CloseProject(false);
    settings->GetSettingsXMLNodeIntf(QStringLiteral("Расширение"), node);
    EXPECT_TRUE(node.isNull());
    info->GetProjectFileName(text);
    EXPECT_EQ(text, QString());
    info->GetProjectFolder(text);
    EXPECT_EQ(text, QString());
}

TEST_F(HostWiring, MnemoLookupsAndNavigationFollowTheTree)
{
    auto *mnemos = service<ISXMnemoDialog>();
    QUuid id;
    mnemos->GetCurrentMnemoID(id);
    EXPECT_EQ(id, LineMnemo); // the first mnemo of the run-mode tree

    // One row of expectations: what the services answer for an ID, with a null GUID where there is
    // no neighbour.
    struct Case
    {
        QUuid id;
        QString name, fullName;
        bool exists, popUp;
        QUuid prev, next;
    };
    // In the file the pop-up lies between the other two, yet the line's next mnemo is the root one
    // and the root's previous is the line's. The last row uses a random ID to cover an unknown
    // mnemo.
    const Case cases[] = {
        {LineMnemo, QStringLiteral("Схема линии"), QStringLiteral("Цех\\Линия\\Схема линии"), true,
         false, QUuid(), RootMnemo},
        {RootMnemo, QStringLiteral("Обзор"), QStringLiteral("Обзор"), true, false, LineMnemo,
         QUuid()},
        // Not in the run-mode tree: no neighbours there.
        {PopUpMnemo, QStringLiteral("Окно"), QStringLiteral("Цех\\Линия\\Окно"), true, true,
         QUuid(), QUuid()},
        {QUuid::createUuid(), NoSuchMnemo, NoSuchMnemo, false, false, QUuid(), QUuid()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString text;
        mnemos->GetMnemoName(c.id, text);
        EXPECT_EQ(text, c.name);
        mnemos->GetFullMnemoName(c.id, text);
        EXPECT_EQ(text, c.fullName);
        EXPECT_EQ(mnemos->MnemoExists(c.id), c.exists);
        EXPECT_EQ(mnemos->IsPopUpMnemo(c.id), c.popUp);
        QUuid other;
        mnemos->GetPrevMnemo(c.id, other);
        EXPECT_EQ(other, c.prev);
        // other still holds the previous neighbour. For the root mnemo that is LineMnemo, so the
        // null GUID expected here has to be written by the call.
        mnemos->GetNextMnemo(c.id, other);
        EXPECT_EQ(other, c.next);
    }

    EXPECT_TRUE(mnemos->IsMnemoVisible(LineMnemo));
    EXPECT_FALSE(mnemos->IsMnemoVisible(RootMnemo));
    // A known mnemo has a list even though its ParamList is empty; only an unknown one gives null.
    EXPECT_NE(mnemos->GetMnParamAddrList(LineMnemo), nullptr);
    EXPECT_EQ(mnemos->GetMnParamAddrList(QUuid::createUuid()), nullptr);

    // An object's mnemo and its own GUID, from its control.
    QWidget *probe = itemOf(ProbeObject)->Control();
    mnemos->ParentMnemoID(probe, id);
    EXPECT_EQ(id, LineMnemo);
    // id holds LineMnemo from the call before, so a null control has to reset it and not just
    // return.
    mnemos->ParentMnemoID(nullptr, id);
    EXPECT_EQ(id, QUuid());
    auto *objects = service<ISXMnemoObjectInformation>();
    objects->GetMnemoObjectGUID(probe, id);
    EXPECT_EQ(id, ProbeObject);
    // A widget that belongs to no mnemo, for which the object's GUID has to come back null.
    QWidget stray;
    objects->GetMnemoObjectGUID(&stray, id);
    EXPECT_EQ(id, QUuid());

    // Going to a mnemo shows it through the tree; a pop-up in run mode is not shown.
    mnemos->GoToMnemo(RootMnemo);
    mnemos->GetCurrentMnemoID(id);
    EXPECT_EQ(id, RootMnemo);
    mnemos->GoToMnemo(PopUpMnemo);
    // The request for the pop-up must leave the root mnemo current, not clear it.
    mnemos->GetCurrentMnemoID(id);
    EXPECT_EQ(id, RootMnemo);
    EXPECT_TRUE(mnemos->IsMnemoVisible(RootMnemo));
    EXPECT_FALSE(mnemos->IsMnemoVisible(LineMnemo));
}

TEST_F(HostWiring, LoadErrorsReachOnlyTheMnemoBeingLoaded)
{
    QWidget *probe = itemOf(ProbeObject)->Control();
    // While its mnemo was read, the object was told so and its text was taken.
    EXPECT_TRUE(probe->property("Loading").toBool());
    // The probe keeps what the host answered during the load as properties, the only way to see it
    // afterwards, because the load ended before the test body began.
    EXPECT_TRUE(probe->property("Added").toBool());
    // Compares the whole list, so a second error from any object of the mnemo would fail the test
    // as well.
    EXPECT_EQ(form->shown, QStringList{Complaint});

    // Once loaded, the mnemo takes no more.
    auto *errors = service<ISXMnemoLoadErrors>();
    EXPECT_FALSE(errors->IsMnemoLoading(probe));
    // Both the refusal and the untouched error list are checked, since a late text could be stored
    // in spite of a false answer.
    EXPECT_FALSE(errors->AddMnemoLoadError(probe, QStringLiteral("поздно")));
    EXPECT_TRUE(form->CurrentMnemo()->LoadErrors().isEmpty());
}

TEST_F(HostWiring, WriteThroughTheHostReachesALocalPassport)
{
    // Registered at the opening, after the journal's start.
    EXPECT_TRUE(journal.groups.contains(EventGroupControl));
    // Drops what the opening recorded, so that the count of one below stands for this write alone.
    journal.entries.clear();

    TPassp record{};
    // The last two numbers are the group and the passport from the project file, 2 and 10.
    record.Head = TPasspHead::make(0, PasspTypeAnalog, 2, 10);
    record.ValueKind = PasspTypeAnalog;
    // 42.5 lies within the passport's borders of 0 and 100 and is exact as a float, so the journal
    // text shows it without rounding digits.
    record.setAnalogValue(42.5f);
    QString error;
    EXPECT_TRUE(service<ISXPasspWrite>()->WritePassport(&record, error));
    EXPECT_EQ(error, QStringLiteral("OK"));
    // Read from the store itself and not from record, which shows that the value arrived there.
    // The pointer is used again below to see that the failed write left it alone.
    const TAnalogParamInfo *p = PasspStore().GetAnalogPassp(2, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->Value, 42.5f);
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.entries[0].group, EventGroupControl);
    EXPECT_EQ(journal.entries[0].text,
              QStringLiteral("В паспорт \"TV10\" записано значение 42.5 (Имя станции "
                             "неизвестно/аналоговый/10)"));

    // A passport the store lacks: nothing written, a failure with the host's text.
    record.Head = TPasspHead::make(0, PasspTypeAnalog, 2, 11);
    EXPECT_FALSE(service<ISXPasspWrite>()->WritePassport(&record, error));
    EXPECT_EQ(error, QString());
    EXPECT_FLOAT_EQ(p->Value, 42.5f);
}

TEST_F(HostWiring, SelectionAndInformationWindowsThroughTheHost)
{
    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 2, 10);
    bool sawDialog = false;
    // The dialog is modal: confirm it once its tree shows the preselected passport.
    std::function<void()> confirm = [&] {
        auto *d = qobject_cast<TFormPasspSel *>(QApplication::activeModalWidget());
        // Until the dialog is up and its tree filled, the function queues itself again every 10
        // ms; a click before that could confirm without a selection.
        if (!d || !d->Filled()) {
            QTimer::singleShot(10, confirm);
            return;
        }
        sawDialog = true;
        d->OkButton()->click();
    };
    // Has to be queued before SelectPassp, which blocks until the dialog closes. The dialog's own
    // event loop then runs the timer, and confirm stays alive on this stack frame meanwhile.
    QTimer::singleShot(0, confirm);
    TPasspHeadPtrList *list = service<ISXPasspSel>()->SelectPassp(1, &head, false, 0);
    EXPECT_TRUE(sawDialog);
    ASSERT_NE(list, nullptr);
    // The test selects nothing itself, so the one result has to be the head passed in as the
    // current one.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(*list->GetItem(0), head);

    service<ISXPasspSel>()->ShowPasspInfo(&head, 10, 20);
    ASSERT_NE(OpenPasspInfoForm(), nullptr);
    EXPECT_EQ(OpenPasspInfoForm()->Head(), head);
    service<ISXPasspSel>()->ClosePasspInfo();
    EXPECT_EQ(OpenPasspInfoForm(), nullptr);

    // Hiding a mnemo closes the window through the main window.
    service<ISXPasspSel>()->ShowPasspInfo(&head, 10, 20);
    ASSERT_NE(OpenPasspInfoForm(), nullptr);
    // Called through the base class, the interface by which a mnemo reaches its window.
    static_cast<TMnemoShell &>(*form).ClosePasspInfoWindow();
    EXPECT_EQ(OpenPasspInfoForm(), nullptr);
}

// An extension package's window docked through the host: the bottom site
// opens for it, keeps it while locked and collapses when it leaves.
TEST_F(HostWiring, ExtensionWindowDocksThroughTheHostService)
{
    ISXDockSite *bottom = service<ISXDockSites>()->GetBottomDockSite();
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(service<ISXDockSites>()->GetTopDockSite(), nullptr);
    EXPECT_EQ(bottom->SiteWidget(), &form->BottomDock());
    form->resize(900, 700);
    // isVisible() is true only when all parents are shown too, so the form has to be on screen
    // before the docked window is checked.
    form->show();

    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Окно расширения"));
    ASSERT_TRUE(bottom->DockWindow(window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form->BottomDock().Panel()->height(), Settings().BottomDockSiteHeight);
    form->OneSecondTimerTimer();
    EXPECT_EQ(form->BottomDock().Panel()->height(), Settings().BottomDockSiteHeight);

    ProjectOptions().LockBottomDock = true;
    form->BottomDock().State().SetUp({false, 62, 400, true});
    EXPECT_FALSE(bottom->UndockWindow(window));
    EXPECT_FALSE(window->isWindow());
    // The site's state and the option both go back, so the same undock call that was just refused
    // is now accepted.
    form->BottomDock().State().SetUp({false, 62, 400, false});
    ProjectOptions().LockBottomDock = false;
    ASSERT_TRUE(bottom->UndockWindow(window));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(form->BottomDock().Panel()->height(), 0);
    // Undocked, the window is a top-level one again and left to the test to free.
    delete window;
}

class HostWiringDockingExtension : public HostWiring
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, which copies the packages and opens the project; afterwards
        // the extra package would come too late.
        dockingExtension = true;
        HostWiring::SetUp();
    }
};

// Extensions load while the project opens: the site must already answer
// then, and must close again when the package deletes its window on leaving.
TEST_F(HostWiringDockingExtension, ExtensionDocksAtOpeningAndItsWindowLeavesAtClosing)
{
    TBottomDockSite &site = form->BottomDock();
    ASSERT_EQ(site.DockedWindows().size(), 1);
    EXPECT_EQ(site.PageControl()->tabText(0), QStringLiteral("ExtDock окно"));
    EXPECT_EQ(site.Panel()->height(), Settings().BottomDockSiteHeight);
    // A QPointer turns null when the widget is destroyed, so the check below tells a deleted
    // window from one that was merely undocked.
    QPointer<QWidget> window = site.DockedWindows().front();

    // Closes only the project. The form lives on, so the reference to the site stays valid for the
    // checks that follow.
    ASSERT_TRUE(form->CloseProject(false));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(site.PageControl()->count(), 0);
    EXPECT_EQ(site.Panel()->height(), 0);
    // isVisibleTo() asks about the splitter relative to the form, so the answer does not depend on
    // whether the form itself is on screen.
    EXPECT_FALSE(site.Splitter()->isVisibleTo(form.get()));
}

TEST_F(HostWiring, PhaseHistRegistersAgainstTheRealHost)
{
    // Its package refuses to register unless the host answers all four of
    // its services; the object on the mnemo is the proof it did.
    const TMOClass *cls = WorkingMOClassList().FindByID(PhaseHistClass);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->ClassRef != nullptr);
    const TMnemoItem *item = itemOf(PhaseHistObject);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->Control(), nullptr);
    // The QByteArray makes this a comparison of the text; two char pointers would be compared by
    // address.
    EXPECT_EQ(item->Control()->metaObject()->className(), QByteArray("TPhaseHist"));
    EXPECT_EQ(MOHostControl(), host);
    // The probe's complaint is in this list too, so the list cannot be expected empty, only free
    // of errors that name PhaseHist.
    for (const QString &e : form->shown)
        EXPECT_FALSE(e.contains(QStringLiteral("PhaseHist"))) << e.toStdString();
}

} // namespace

namespace {

TEST(HostStartSteps, ModulePhaseMakesTheHostAndWindowPhaseAttachesTheMainForm)
{
    // Steps registered elsewhere are removed, so the two phases run only what RegisterHostWiring
    // adds. The phases are put together after that call, when its steps exist.
    ClearStartSteps();
    RegisterHostWiring();
    LifeStep modules = PhaseStep("modules", StartPhase::Modules);
    LifeStep windows = PhaseStep("windows", StartPhase::Windows);

    ASSERT_EQ(modules.init(), 0);
    T_SXControl *host = HostControl();
    ASSERT_NE(host, nullptr);
    // Packages loaded from here on register against it.
    EXPECT_EQ(MOHostControl(), host);
    // Before the windows phase the host already answers, but from another environment than the
    // main form's.
    EXPECT_EQ(dynamic_cast<TMainFormHostEnvironment *>(&host->Env()), nullptr);

    Registry registry;
    TProgramSubsystems subsystems;
    TMainForm form(registry, subsystems);
    // The attach step takes the form from here. Without it the step would attach nothing and still
    // return 0, so the result alone proves little.
    Process().windows.main = &form;
    ASSERT_EQ(windows.init(), 0);
    EXPECT_NE(dynamic_cast<TMainFormHostEnvironment *>(&host->Env()), nullptr);

    // The phases end in reverse order. The environment is checked in between, because ending the
    // modules phase detaches as well and then frees the host.
    windows.fini();
    EXPECT_EQ(dynamic_cast<TMainFormHostEnvironment *>(&host->Env()), nullptr);
    // The form is a local object, so the process must not keep its address.
    Process().windows.main = nullptr;
    modules.fini();
    EXPECT_EQ(HostControl(), nullptr);
    EXPECT_EQ(MOHostControl(), nullptr);
    ClearStartSteps();
}

TEST(HostDialogFilters, HostFiltersBecomeNameFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    // In the first row the caption already ends with its patterns, so "(*.*)" is cut off and "(*)"
    // put in its place; in the third the captions have none and get them appended.
    // "Картинки|*.bmp|Хвост" splits into three parts, and the last has no partner and is left out.
    // The empty filter yields no pair at all, which brings in the fallback.
    const Case cases[] = {
        // Every file, also one without a dot.
        {QStringLiteral("All (*.*)|*.*"), {QStringLiteral("All (*)")}},
        {QStringLiteral("Рисунки (*.bmp;*.png)|*.bmp;*.png"),
         {QStringLiteral("Рисунки (*.bmp *.png)")}},
        {QStringLiteral("Схемы|*.sde;*.xml|Все|*.*"),
         {QStringLiteral("Схемы (*.sde *.xml)"), QStringLiteral("Все (*)")}},
        // A caption without its patterns is dropped; nothing left means everything.
        {QStringLiteral("Картинки|*.bmp|Хвост"), {QStringLiteral("Картинки (*.bmp)")}},
        {QString(), {QStringLiteral("All (*)")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostDialogFilters(c.filter), c.expected) << c.filter.toStdString();
}

} // namespace
