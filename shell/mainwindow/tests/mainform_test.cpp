/*
 * Drives the main window through opening and closing projects, switching modes and editing, and
 * compares what it did as plain strings. A recorder behind the subsystem interface notes the
 * window's calls and status texts in one list, from which a test takes and clears the events so
 * far. The base fixture writes two projects, makes the window and waits for its start step;
 * derived fixtures add a tree window, an opened project or probe classes. Answers to message boxes
 * are queued before the action that asks. Project, settings, log and class list are process-wide,
 * so they are reset between tests.
 */
#include "application.h"
#include "editfixture.h"
#include "edititem.h"
#include "extensionwiring.h"
#include "fixtureproject.h"
#include "freshshell.h"
#include "groupframehandles.h"
#include "hooks.h"
#include "insertactions.h"
#include "log.h"
#include "mainform.h"
#include "messages.h"
#include "mnemolist.h"
#include "moclasses.h"
#include "projectfile.h"
#include "projecttreeform.h"
#include "projecttreeplacement.h"
#include "qtgtest.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "subsystems.h"
#include "testsupport.h"
#include "undoreplay.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QRecursiveMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <stdexcept>

// The main window opening and closing projects, with the other subsystems
// behind the border recorded: the order of their calls among the status texts.

using namespace scopix;
using namespace programtest;

namespace {

// Records every call at the border, with the status texts shown before it.
struct Recorder : TNullProjectSubsystems
{
    QStringList events;
    // Null until the fixture has built the window; calls made while the window is being
    // constructed are recorded without status texts.
    TMainForm *form = nullptr;
    // Index of the first status log entry not yet copied. It only moves forward, so a text appears
    // once in the events.
    qsizetype statusSeen = 0;
    // Compared as a prefix, so "Journal" matches a journal line whatever its group and text; empty
    // means that nothing fails.
    QString failIn;          // the call that throws
    int passportsResult = 1; // what loading the passports answers
    bool rightGranted = true;
    std::function<void(const QString &)> userChanged; // as given to the rights hook

    // Copies the status texts added since the last look. It runs before each recorded call and
    // before each Take, which puts the texts at their right place among the calls.
    void Sync()
    {
        if (!form)
            return;
        const QStringList &s = form->StatusLog();
        for (; statusSeen < s.size(); ++statusSeen)
            events << QStringLiteral("status: ") + s.at(statusSeen);
    }
    // Lets a test act in the middle of an operation, for instance trigger an action while the
    // project is still opening.
    std::function<void(const QString &)> onCall; // runs inside the call

    // The call is recorded before the hook runs and before the failure is thrown, so a failing
    // step still shows in the events. The hook may also change what the call returns, as the
    // result is read after it.
    void Call(const QString &what)
    {
        Sync();
        events << what;
        if (onCall)
            onCall(what);
        if (!failIn.isEmpty() && what.startsWith(failIn))
            throw std::runtime_error("отказ " + failIn.toStdString());
    }
    // Collects the last status texts first, then hands the list over and leaves it empty for the
    // next stage of a test.
    QStringList Take()
    {
        Sync();
        return std::exchange(events, {});
    }

    bool InitRights(const QString &, std::function<void(const QString &)> changed) override
    {
        Call("InitRights");
        // Kept so that a test can report another user later, as the rights hook would.
        userChanged = std::move(changed);
        return true;
    }
    bool CheckRight(const QString &right) override
    {
        // rightGranted is read after the call is recorded, so a hook can grant or refuse one
        // particular right.
        Call("CheckRight " + right);
        return rightGranted;
    }
    QString UserName() override
    {
        Call("UserName");
        return QStringLiteral("оператор");
    }
    bool RegisterEventGroups(const QString &) override
    {
        Call("RegisterEventGroups");
        return true;
    }
    void Journal(const QString &group, const QString &text, const QString &user) override
    {
        Call("Journal " + group + " " + text + " / " + user);
    }
    int LoadPassports(const QString &folder) override
    {
        // Keeps just the last part of the path, which makes the expected text independent of the
        // working folder.
        Call("LoadPassports " + QDir(folder).dirName());
        return passportsResult;
    }
    void LoadClassList() override { Call("LoadClassList"); }
    void LoadMnemoList(const QString &projectFile, const QString &projectName,
                       TMnemoTreeSink &tree) override
    {
        Call("LoadMnemoList");
        // The list itself is read for real, since the tests look at the tree it fills.
        TMnemoListFile::LoadMnemoList(projectFile, projectName, tree);
    }
    void LoadExtensions() override { Call("LoadExtensions"); }
    void UnloadExtensions() override { Call("UnloadExtensions"); }
    // Codes on their own, for tests that ask whether a notice was sent and not when.
    QList<int> notified;
    void StartMonitoring() override { Call("StartMonitoring"); }
    void StopMonitoring() override { Call("StopMonitoring"); }
    void ReleasePackages() override { Call("ReleasePackages"); }
    void FreePassports() override { Call("FreePassports"); }
    void DoneHooks() override { Call("DoneHooks"); }
    void PostSingleInstanceMessage() override { Call("PostSingleInstanceMessage"); }
    void OptionsLoaded(int timeOut) override { Call("OptionsLoaded " + QString::number(timeOut)); }
    void NotifyExtensions(int code) override
    {
        // Stored before the recorded call, so the code is kept even when that call is made to
        // throw.
        notified << code;
        Call("NotifyExtensions " + QString::number(code));
    }
    void ModeChanged() override { Call("ModeChanged"); }
    bool writing = false;
    // Leaves no event, so asking about a passport write does not show in the expected lists.
    bool PasspWriteInProgress() override { return writing; }
};

// Holds the window with everything it borrows. Destruction starts with the window in TearDown,
// while the registry, the recorder and the log are still there.
struct MainFormTest : ::testing::Test
{
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    QString logPath = work + "/test.log";
    std::unique_ptr<Registry> registry;
    Recorder subs;
    std::unique_ptr<TMainForm> form;
    // The window's object factory; the program's unless a test sets one.
    TMnemoObjectFactory *factory = nullptr;
    QString alpha, beta;

    void SetUp() override
    {
        test::FreshShell();
        registry = std::make_unique<Registry>();
        // An old log may be left read-only, and some systems refuse to remove such a file, so
        // write permission is given back first.
        QFile::setPermissions(logPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(logPath);
        ProcessLog().setPath(logPath);
        ProcessLog().open(true, 1 << 20);
        alpha = WriteFixtureProject(work + "/alpha", QStringLiteral("Альфа"));
        beta = WriteFixtureProject(work + "/beta", QStringLiteral("Бета"));
        ASSERT_FALSE(alpha.isEmpty());
        ASSERT_FALSE(beta.isEmpty());

        form = std::make_unique<TMainForm>(*registry, subs, factory);
        // The recorder can read status texts from here on; the start step has not run yet, because
        // it waits for the event loop.
        subs.form = form.get();
        // The last moment at which a derived fixture can add something that the start step is to
        // find.
        BeforeStart();
        // The start timer runs first, as in the program: no argument, no
        // default, so it goes on without a project.
        ASSERT_TRUE(test::WaitForStart());
        // Throws away what the start recorded, so each test begins with empty events and no
        // message boxes.
        subs.Take();
        MessageScript::clear();
    }

    // What the program does between creating the main window and its start timer.
    virtual void BeforeStart() {}

    void TearDown() override
    {
        // The window goes before the log is closed, so what it logs while closing still has an
        // open file.
        form.reset();
        ProcessLog().close();
    }

    // Runs the opening steps alone. Unlike OpenProjectFile it leaves it to the caller to set the
    // chosen project, and it shows no start mnemo.
    bool Open(const QString &file)
    {
        // As the start timer and the switches do before opening.
        ChosenProjectState().projectFile = file;
        OpenProject().PassportFolder = ChosenProjectState().passportFolder =
            QFileInfo(file).absolutePath() + "/Pasports";
        return form->OpenProject(file);
    }

    // One "caption | text" string for each box shown since the last clear, in order.
    QStringList Boxes()
    {
        QStringList r;
        for (const MessageRecord &m : MessageScript::records())
            r << m.caption + " | " + m.text;
        return r;
    }
};

// Gives the texts the same prefix that Sync adds, so that they can be joined with the names of
// calls in one expected list.
QStringList Statuses(std::initializer_list<const char *> texts)
{
    QStringList r;
    for (const char *t : texts)
        r << QStringLiteral("status: ") + QString::fromUtf8(t);
    return r;
}

} // namespace

TEST_F(MainFormTest, OpenProjectRunsTheStepsInOrder)
{
    // The opening asks whether to make this the default project; the answer has to be waiting
    // before it starts.
    MessageScript::pushAnswer(QMessageBox::No); // not the default
    ASSERT_TRUE(Open(alpha));
    // The status text of a step comes before the call it announces. Monitoring starts after the
    // success text, and the journal entry comes last because it needs the user name that the
    // rights step supplied.
    const QStringList expected =
        QStringList{"OptionsLoaded 5"} +
        Statuses({"Инициализация подсистемы администрирования..."}) + QStringList{"InitRights"} +
        Statuses({"Проверка прав пользователя..."}) +
        QStringList{"CheckRight RunApplication", "UserName"} +
        Statuses({"Инициализация подсистемы регистрации событий..."}) +
        QStringList{"RegisterEventGroups"} + Statuses({"Инициализация паспортов..."}) +
        QStringList{"LoadPassports Pasports"} +
        Statuses({"Определение доступных объектов визуализации..."}) +
        QStringList{"LoadClassList"} +
        Statuses({"Определение доступных мнемосхем и построение дерева проекта..."}) +
        QStringList{"LoadMnemoList"} +
        Statuses(
            {"Идёт инициализация проекта 'Альфа'...", "Определение автозагружаемых библиотек..."}) +
        QStringList{"LoadExtensions"} +
        Statuses({"Загрузка автозагружаемых мнемосхем...", "Проект 'Альфа' успешно открыт"}) +
        QStringList{"StartMonitoring",
                    "Journal Tarnis_Start_Stop Scopix: Программа запущена (проект \"Альфа\", "
                    "файл проекта \"" +
                        alpha + "\") / оператор"};
    EXPECT_EQ(subs.Take(), expected);
    EXPECT_TRUE(form->ProjectOpen());
    EXPECT_FALSE(form->Opening());
    EXPECT_EQ(OpenProject().Name, QStringLiteral("Альфа"));
    EXPECT_EQ(OpenProject().UserName, QStringLiteral("оператор"));
    EXPECT_EQ(form->property("applicationTitle").toString(), QStringLiteral("ScopixOPC - Альфа"));
    // The hook reports another user: the name is stored for the whole program.
    ASSERT_TRUE(subs.userChanged);
    subs.userChanged(QStringLiteral("мастер"));
    EXPECT_EQ(OpenProject().UserName, QStringLiteral("мастер"));
    // The run-mode tree: two branches, the pop-up left out.
    QStringList shown;
    for (const TTreeNode *n : form->Tree().ShownNodes())
        shown << n->text;
    EXPECT_EQ(shown, QStringList({"Альфа", "Цех 1", "Обзор цеха", "Цех 2", "Насосная"}));
    EXPECT_EQ(Boxes(), QStringList({"Подтвердите действие | Сделать текущий проект \"" + alpha +
                                    "\"проектом по умолчанию ?"}));
    EXPECT_TRUE(form->DefaultProjectAction()->isEnabled());
}

// The extensions menu is visible only while it holds something besides its settings sub-menu: a
// command added by a package shows it, and unloading hides it again.
TEST_F(MainFormTest, ExtensionMenusTimerAndNotificationsFollowTheProject)
{
    QMenu *plugIns = form->PlugInsItem();
    EXPECT_EQ(plugIns->objectName(), QStringLiteral("PlugInsItem"));
    EXPECT_EQ(plugIns->title(), QStringLiteral("&Расширения"));
    EXPECT_EQ(form->AdjustPlugInsItem()->title(), QStringLiteral("Настройка"));
    EXPECT_FALSE(plugIns->menuAction()->isVisible()); // the settings sub-menu alone
    // The shared library list has to point at this window's shell and menu, since packages reach
    // the window through it.
    EXPECT_EQ(&AutoLoadedBPLList().Shell(), static_cast<TExtensionShell *>(&form->Extensions()));
    EXPECT_EQ(AutoLoadedBPLList().PlugInsMenu(), plugIns);
    EXPECT_EQ(form->AlarmTimer().interval(), 60000);
    EXPECT_TRUE(form->AlarmTimer().isActive());

    // A package adds its command while it is initialised.
    subs.onCall = [&](const QString &what) {
        if (what == "LoadExtensions")
            plugIns->addAction(QStringLiteral("Команда пакета"));
    };
    MessageScript::pushAnswer(QMessageBox::No);
    ASSERT_TRUE(Open(alpha));
    EXPECT_TRUE(plugIns->menuAction()->isVisible());
    // The command was appended behind the settings sub-menu; finding the sub-menu last shows that
    // the opening moved it back to the end.
    EXPECT_EQ(plugIns->actions().constLast(), form->AdjustPlugInsItem()->menuAction());
    form->ShowStartMnemo();
    EXPECT_TRUE(subs.notified.contains(ExtNotifyCurrentMnemo));

    subs.onCall = [&](const QString &what) {
        // The package's command is now the first entry. Deleting a QAction also takes it out of
        // its menu, which leaves the sub-menu alone.
        if (what == "UnloadExtensions")
            delete plugIns->actions().constFirst();
    };
    ASSERT_TRUE(form->CloseProject(false));
    EXPECT_FALSE(plugIns->menuAction()->isVisible());
}

TEST_F(MainFormTest, ShownStartMnemoAndLogLineAfterASwitch)
{
    MessageScript::pushAnswer(QMessageBox::No);
    form->OpenProjectFile(alpha);
    ASSERT_TRUE(form->ProjectOpen());
    ASSERT_NE(form->CurrentMnemo(), nullptr);
    EXPECT_EQ(form->CurrentMnemo()->Header().Name, QStringLiteral("Обзор цеха"));
    // Compared in upper case and with braces, the form in which the fixture's identifier is put
    // together here.
    EXPECT_EQ(Settings().LastLoadedMnemoID.toString(QUuid::WithBraces).toUpper(),
              QStringLiteral("{") + FixtureMnemos[1].id + "}");
    // Closed first so that everything written has reached the file before it is read.
    ProcessLog().close();
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(logPath))
                    .contains(" : Приложение запущено (проект 'Альфа' (" + alpha + "))\n"));
}

TEST_F(MainFormTest, SavingAMnemoMarksTheMnemoListChanged)
{
    MessageScript::pushAnswer(QMessageBox::No);
    form->OpenProjectFile(alpha);
    ASSERT_NE(form->CurrentMnemo(), nullptr);
    EXPECT_EQ(form->ModeGlyphText(), QStringLiteral("Рабочий режим"));
    EXPECT_FALSE(form->Tree().Modified());
    ASSERT_TRUE(form->CurrentMnemo()->SaveMnemo());
    EXPECT_TRUE(form->Tree().Modified());
    // Cleared between the two saves; otherwise the mark left by SaveMnemo would hide a SaveHeader
    // that sets nothing.
    form->Tree().SetModified(false);
    ASSERT_TRUE(form->CurrentMnemo()->SaveHeader(false));
    EXPECT_TRUE(form->Tree().Modified());
}

TEST_F(MainFormTest, CloseProjectRunsTheStepsInOrder)
{
    MessageScript::pushAnswer(QMessageBox::No);
    ASSERT_TRUE(Open(alpha));
    // Drops the events of the opening, so the list below is the closing alone.
    subs.Take();
    EXPECT_TRUE(form->CloseProject(false));
    const QStringList expected =
        Statuses({"Закрытие проекта 'Альфа'..."}) +
        QStringList{"UnloadExtensions",
                    "ReleasePackages",
                    "Journal Tarnis_Start_Stop Scopix: Программа закрыта (проект \"Альфа\") / "
                    "оператор",
                    "StopMonitoring",
                    "FreePassports",
                    "DoneHooks"};
    EXPECT_EQ(subs.Take(), expected);
    EXPECT_FALSE(form->ProjectOpen());
    EXPECT_TRUE(OpenProject().FileName.isEmpty());
    EXPECT_TRUE(OpenProject().Name.isEmpty());
    EXPECT_TRUE(form->Tree().IsEmpty());
    EXPECT_EQ(form->Mnemos().count(), 0);
    EXPECT_EQ(form->property("applicationTitle").toString(), QStringLiteral("ScopixOPC"));
    // The closed project joins the recent list, from which it can be opened again.
    EXPECT_EQ(form->Recent().names(), QStringList{alpha});
}

// The tree belongs to the process-wide project and outlives the window, so the window must empty
// it and take itself out as its host.
TEST_F(MainFormTest, TheWindowLeavesTheProjectsTreeEmptyAndWithoutItsHost)
{
    MessageScript::pushAnswer(QMessageBox::No);
    ASSERT_TRUE(Open(alpha));
    EXPECT_EQ(&form->Tree(), &OpenProject().Tree);
    // The loop ends with the last mnemo of the tree; any listed one would do, as the test needs an
    // identifier that has a name now and none later.
    QUuid listed;
    for (const TTreeNode *n : OpenProject().Tree.WholeNodes())
        if (n->IsMnemo())
            listed = n->entry.ID;
    ASSERT_FALSE(listed.isNull());
    // Without this check the same comparison after the window has gone would prove nothing.
    EXPECT_NE(OpenProject().MnemoName(listed), TOpenProject::NoSuchMnemo);

    form.reset();
    EXPECT_TRUE(OpenProject().Tree.IsEmpty());
    EXPECT_EQ(OpenProject().MnemoName(listed), TOpenProject::NoSuchMnemo);
    // A late mode switch must not reach the window that is gone.
    OpenProject().Tree.SetAdjustMode(true);
    OpenProject().Tree.SetAdjustMode(false);
}

TEST_F(MainFormTest, CloseProjectTriesEveryStepWhateverFailed)
{
    // The list serves twice: each entry is made to fail in turn, and the whole of it is the
    // sequence expected every time.
    const QStringList after = {"UnloadExtensions", "ReleasePackages", "Journal",
                               "StopMonitoring",   "FreePassports",   "DoneHooks"};
    for (const QString &failing : after) {
        SCOPED_TRACE(failing.toStdString());
        MessageScript::pushAnswer(QMessageBox::No);
        ASSERT_TRUE(Open(alpha));
        subs.Take();
        // Forgets the question of the opening, so the boxes compared below come from the closing.
        MessageScript::clear();
        subs.failIn = failing;
        // Closing reports success even though one of its steps threw; the error goes to a box and
        // the log instead.
        EXPECT_TRUE(form->CloseProject(false));
        subs.failIn.clear();
        QStringList calls;
        // Status texts are left out and calls cut to their first word, so the long journal line
        // becomes "Journal" and fits the list above.
        for (const QString &e : subs.Take())
            if (!e.startsWith("status: "))
                calls << e.section(' ', 0, 0);
        EXPECT_EQ(calls, after);
        EXPECT_TRUE(OpenProject().FileName.isEmpty());
        // Reported once, and logged with its place.
        EXPECT_EQ(Boxes(), QStringList("ScopixOPC: Ошибка! | Ошибка при закрытии проекта: отказ " +
                                       failing));
        ProcessLog().close();
        EXPECT_TRUE(QString::fromUtf8(ReadBytes(logPath))
                        .contains("Ошибка! - отказ " + failing + " (CloseProject)"));
        // Opened again for the next round, which closes it once more to read it.
        ProcessLog().open(true, 1 << 20);
    }
}

// A text saying that the clipboard cannot be opened is dropped without a trace; another one goes
// to the debug journal, a box and the log.
TEST_F(MainFormTest, EscapedExceptionsGoToTheDebugJournalAndABoxButNotTheClipboardRefusal)
{
    ReportUncaughtException(QStringLiteral("Cannot open clipboard"));
    EXPECT_TRUE(subs.Take().isEmpty());
    EXPECT_TRUE(Boxes().isEmpty());
    ReportUncaughtException(QStringLiteral("Сбой обработчика"));
    const QStringList calls = subs.Take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith("Journal Tarnis_Debug Сбой обработчика"))
        << calls[0].toStdString();
    EXPECT_EQ(Boxes(), QStringList{ErrorCaption + " | Сбой обработчика"});
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("Ошибка! - Сбой обработчика")));
}

TEST_F(MainFormTest, FailedOpeningClosesAgainAndLeavesActionsWorking)
{
    // A result of -1 from loading the passports makes the opening fail halfway, with the rights
    // and the event groups already set up.
    subs.passportsResult = -1;
    form->OpenProjectFile(alpha);
    const QString error =
        QStringLiteral("Не удалось инициализировать библиотеку работы с паспортами параметров ");
    // The cause is reported first, then the project that could not be opened. The first text
    // really ends in a space, and the comparison includes it.
    EXPECT_EQ(Boxes(), QStringList({"ScopixOPC: Ошибка! | " + error,
                                    "Внимание | Не удалось открыть проект " + alpha}));
    const QStringList events = subs.Take();
    ASSERT_TRUE(events.contains("LoadPassports Pasports"));
    EXPECT_FALSE(events.contains("LoadMnemoList"));
    // Looks at the events after the failed step: the passports must be freed exactly once by the
    // closing that follows.
    EXPECT_EQ(events.mid(events.indexOf("LoadPassports Pasports") + 1).filter("FreePassports"),
              QStringList{"FreePassports"});
    EXPECT_FALSE(form->ProjectOpen());
    EXPECT_FALSE(form->Opening());
    EXPECT_TRUE(OpenProject().FileName.isEmpty());
    bool ran = false;
    // Actions are swallowed while a project is opening, so this one runs only if the failed
    // opening has cleared that state.
    form->RunAction([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(MainFormTest, RefusedRightClosesTheProjectAndSkipsTheRest)
{
    struct Case
    {
        bool firstInstance;
        const char *right;
        bool tellsFirstInstance;
    };
    // The first running copy asks for "RunApplication" and a further copy for "RunCopy". A refusal
    // in the further copy also posts a message to the first instance.
    for (const Case &c : {Case{true, "RunApplication", false}, Case{false, "RunCopy", true}}) {
        SCOPED_TRACE(c.right);
        Process().firstInstance = c.firstInstance;
        subs.rightGranted = false;
        EXPECT_FALSE(Open(alpha));
        const QStringList events = subs.Take();
        EXPECT_TRUE(events.contains(QStringLiteral("CheckRight ") + c.right));
        // Nothing behind the refused step may run, yet DoneHooks must, because the rights hook was
        // already initialised.
        EXPECT_FALSE(events.contains("RegisterEventGroups"));
        EXPECT_FALSE(events.contains("LoadPassports Pasports"));
        EXPECT_TRUE(events.contains("DoneHooks"));
        EXPECT_EQ(events.contains("PostSingleInstanceMessage"), c.tellsFirstInstance);
        EXPECT_FALSE(form->ProjectOpen());
        EXPECT_FALSE(form->Opening());
    }
}

TEST_F(MainFormTest, ProjectOpenedInAdjustModeGetsTheAdjustTreeAndNoMonitoring)
{
    // Set before the opening, so the project comes up in adjust mode without a switch.
    OpenProject().AdjustMode = true;
    MessageScript::pushAnswer(QMessageBox::No);
    ASSERT_TRUE(Open(alpha));
    const QStringList events = subs.Take();
    EXPECT_TRUE(events.contains("StopMonitoring"));
    EXPECT_FALSE(events.contains("StartMonitoring"));
    EXPECT_TRUE(form->Tree().AdjustPresentation());
    QStringList shown;
    for (const TTreeNode *n : form->Tree().ShownNodes())
        shown << n->text;
    // The pop-up mnemo is listed in the adjust tree, whereas the run-mode tree leaves it out.
    EXPECT_TRUE(shown.contains(QStringLiteral("Окно задвижки")));
}

TEST_F(MainFormTest, DefaultProjectSetWhenThereWasNoneAddsNoEmptyRecentEntry)
{
    // Yes makes the project the default. There was no default before, and that empty name must not
    // end up in the recent list.
    MessageScript::pushAnswer(QMessageBox::Yes);
    ASSERT_TRUE(Open(alpha));
    EXPECT_EQ(GetDefaultProject(*registry), alpha);
    EXPECT_FALSE(form->DefaultProjectAction()->isEnabled());
    EXPECT_FALSE(form->Recent().names().contains(QString()));
    EXPECT_FALSE(form->Recent().names().contains(alpha));
}

// A switch cancelled in the save question keeps the project, its modified
// mnemo and every file as they were.
TEST_F(MainFormTest, CancelledSaveQuestionKeepsTheProjectAndWritesNothing)
{
    // An existing file that the new project would overwrite; its contents show whether anything
    // was written before the question was answered.
    const QString target = work + "/target.sop";
    struct Case
    {
        const char *what;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"new project over an existing file",
         [&] {
             // Replaces the file dialog, so the action runs on to the save question without a
             // user.
             form->chooseNewProjectFile = [&] { return target; };
             form->ActionCreatePrjExecute();
         }},
        {"switch to another project", [&] { form->OpenProjectFile(beta); }},
        {"open another project",
         [&] {
             form->chooseProjectFile = [&] { return beta; };
             form->ActionOpenPrjExecute();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(target, "старое содержимое\n"));
        // Removed so that a backup found afterwards can only come from this case.
        QFile::remove(work + "/target.BAK");
        MessageScript::pushAnswer(QMessageBox::No);
        form->OpenProjectFile(alpha);
        ASSERT_NE(form->CurrentMnemo(), nullptr);
        // The flag alone is enough to bring up the save question; no edit is needed.
        form->CurrentMnemo()->SetModified(true);
        // Contents of both project folders before the action, compared as a whole afterwards.
        const auto alphaFiles = Snapshot(work + "/alpha");
        const auto betaFiles = Snapshot(work + "/beta");
        MessageScript::clear();
        subs.Take();

        // This answers the save question. The exact list of boxes below also shows that no other
        // question came before or after it.
        MessageScript::pushAnswer(QMessageBox::Cancel);
        c.action();
        EXPECT_EQ(Boxes(), QStringList({"Мнемосхема изменена | Мнемосхема \"Обзор цеха\" была "
                                        "изменена\n\rСохранить изменения ?"}));
        EXPECT_EQ(OpenProject().FileName, alpha);
        // The chosen project has to be as it was too, or a later step would work on a project that
        // is not open.
        EXPECT_EQ(ChosenProjectState().projectFile, alpha);
        EXPECT_EQ(OpenProject().PassportFolder, work + "/alpha/Pasports");
        EXPECT_TRUE(form->ProjectOpen());
        ASSERT_NE(form->CurrentMnemo(), nullptr);
        EXPECT_TRUE(form->CurrentMnemo()->Modified());
        EXPECT_FALSE(subs.Take().contains("FreePassports"));
        EXPECT_EQ(ReadBytes(target), QByteArray("старое содержимое\n"));
        EXPECT_FALSE(QFile::exists(work + "/target.BAK"));
        EXPECT_EQ(Snapshot(work + "/alpha"), alphaFiles);
        EXPECT_EQ(Snapshot(work + "/beta"), betaFiles);

        // Clears the mark so that closing asks nothing and the next case starts without a project.
        form->CurrentMnemo()->SetModified(false);
        form->CloseProject(false);
        subs.Take();
    }
}

namespace {

// The tree window as the program makes it, over a stored ProjectTreeVisible.
struct TreeVisibilityCase
{
    const char *what;
    std::function<void(RegKey)> store; // null: no key
    bool shown;
};

// Runs each test with every stored form of the setting, with the tree window in place before the
// start step.
struct TreeVisibility : MainFormTest, ::testing::WithParamInterface<TreeVisibilityCase>
{
    TProjectTreeForm *tree = nullptr;

    // The value is written first because FormCreate reads the registry, and the tree is handed
    // over before the start step, which shows or hides it.
    void BeforeStart() override
    {
        if (GetParam().store)
            GetParam().store(registry->openKey(ProjectTreeKey(), RegOpen::Create));
        tree = new TProjectTreeForm(form->Tree(), form.get());
        tree->resize(255, 500);
        tree->FormCreate(*registry);
        form->SetTreeForm(tree);
    }
    // Reads through a second Registry on the same file, so it sees what was really written out and
    // not what the first one holds in memory.
    bool StoredVisible()
    {
        Registry fresh(registry->filePath());
        const RegRead<quint32> v =
            fresh.openKey(ProjectTreeKey()).readInteger("ProjectTreeVisible");
        // The value must exist even when the case started without the key.
        EXPECT_TRUE(v.ok());
        return v.value != 0;
    }
};

// Both hints have a title and a description, split by a bar; the description names what the next
// trigger does, so it changes with the visibility.
const QString HideHint = QStringLiteral("Дерево проекта|Скрыть дерево проекта");
const QString ShowHint = QStringLiteral("Дерево проекта|Показать дерево проекта");

} // namespace

// A string "0" is not an integer, so the tree falls back to its default and is shown. The cases
// are named by index because gtest allows no spaces in such names.
INSTANTIATE_TEST_SUITE_P(
    Stored, TreeVisibility,
    ::testing::Values(
        TreeVisibilityCase{"none", nullptr, true},
        TreeVisibilityCase{"false", [](RegKey k) { k.writeInteger("ProjectTreeVisible", 0); },
                           false},
        TreeVisibilityCase{"true", [](RegKey k) { k.writeInteger("ProjectTreeVisible", 1); }, true},
        TreeVisibilityCase{"wrong type keeps the default",
                           [](RegKey k) { k.writeString("ProjectTreeVisible", "0"); }, true}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// The start timer shows or hides the tree; the action toggles it with its
// hint and check; the setting and the placement go back at destruction.
TEST_P(TreeVisibility, StartShowsByTheSettingAndTheActionToggles)
{
    SCOPED_TRACE(GetParam().what);
    QAction *action = form->ProjectTreeAction();
    const bool shown = GetParam().shown;
    EXPECT_EQ(tree->isVisible(), shown);
    EXPECT_EQ(tree->ProjectTreeVisible(), shown);
    EXPECT_EQ(Hint(action), shown ? HideHint : ShowHint);
    EXPECT_EQ(action->isChecked(), shown);

    // One trigger turns the state round whichever way it started, hence the negated expectations.
    action->trigger();
    EXPECT_EQ(tree->isVisible(), !shown);
    EXPECT_EQ(tree->ProjectTreeVisible(), !shown);
    EXPECT_EQ(Hint(action), shown ? ShowHint : HideHint);
    EXPECT_EQ(action->isChecked(), !shown);

    // The close button runs the action instead of closing.
    if (!tree->isVisible())
        action->trigger();
    // The size 260 by 320 differs from the 255 by 500 set in the fixture, so a stored placement
    // cannot be mistaken for the initial one.
    const QRect placed(tree->x() + 7, tree->y() + 5, 260, 320);
    tree->setGeometry(placed);
    tree->close();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(tree->ProjectTreeVisible());
    EXPECT_EQ(Hint(action), ShowHint);
    EXPECT_FALSE(action->isChecked());
    // Hiding stored the placement at once.
    EXPECT_FALSE(ReadProjectTreePlacement(*registry).isEmpty());

    // Left visible on purpose: the last state before destruction is the one expected in the
    // registry.
    action->trigger();
    EXPECT_TRUE(tree->isVisible());
    form.reset();
    EXPECT_TRUE(StoredVisible());
    Registry fresh(registry->filePath());
    // A second tree window over an empty model and a fresh registry shows that the placement
    // survives the first one.
    TProjectTreeModel model;
    TProjectTreeForm again(model);
    again.FormCreate(fresh);
    EXPECT_EQ(again.geometry().size(), placed.size());
}

TEST_P(TreeVisibility, HiddenTreeIsStoredHiddenAtDestruction)
{
    // Triggers just for a visible tree, so that all cases reach destruction with a hidden one.
    if (tree->ProjectTreeVisible())
        form->ProjectTreeAction()->trigger();
    form.reset();
    EXPECT_FALSE(StoredVisible());
}

// While a project is being opened the action is swallowed: the window, the
// setting and the check mark stay as they were.
TEST_P(TreeVisibility, ActionSwallowedWhileOpeningKeepsTheCheckMark)
{
    const bool shown = GetParam().shown;
    // LoadClassList is called from inside the opening, so the trigger arrives while actions are
    // being swallowed.
    subs.onCall = [&](const QString &what) {
        if (what == "LoadClassList")
            form->ProjectTreeAction()->trigger();
    };
    MessageScript::pushAnswer(QMessageBox::No);
    ASSERT_TRUE(Open(alpha));
    EXPECT_EQ(tree->isVisible(), shown);
    EXPECT_EQ(tree->ProjectTreeVisible(), shown);
    // A checkable QAction flips its own mark on a trigger, so swallowing the command is not
    // enough: the mark has to be set back as well.
    EXPECT_EQ(form->ProjectTreeAction()->isChecked(), shown);
}

// The program's own subsystems hand the rights hook what it needs: the project
// file, the process-wide critical section and the way back for a new user.
TEST(ProgramSubsystems, RightsHookGetsTheProjectTheSectionAndTheUserCallback)
{
    // Keeps the record it is given and counts the loads, without touching any real rights library.
    struct Capturing : RightsProvider
    {
        TRightsInitRecord record;
        int loads = 0;
        bool Load() override { return ++loads > 0; }
        bool Init(const TRightsInitRecord &r) override
        {
            record = r;
            return true;
        }
    } rights;
    // Registered by address, as is the mutex below. Both are locals, so the process-wide pointers
    // are cleared at the end of the test.
    SetRightsProvider(&rights);
    QRecursiveMutex section;
    Process().criticalSection = &section;
    QString reported;
    TProgramSubsystems subs;
    EXPECT_TRUE(subs.InitRights(QStringLiteral("/plant/Plant.sop"),
                                [&](const QString &name) { reported = name; }));
    EXPECT_EQ(rights.record.ProjectFile, QStringLiteral("/plant/Plant.sop"));
    EXPECT_EQ(rights.record.CriticalSection, &section);
    ASSERT_TRUE(rights.record.UserChanged);
    // Calls back as the hook would; the name must reach the function passed to InitRights.
    rights.record.UserChanged(QStringLiteral("мастер"));
    EXPECT_EQ(reported, QStringLiteral("мастер"));
    EXPECT_EQ(rights.loads, 0); // loaded once by the start-up, not per project
    Process().criticalSection = nullptr;
    SetRightsProvider(nullptr);
}

// Run and adjust modes, and the designer's handlers.

namespace {

// Starts with the first project open in run mode, its start mnemo shown and the events cleared.
struct ModeTest : MainFormTest
{
    void SetUp() override
    {
        MainFormTest::SetUp();
        MessageScript::pushAnswer(QMessageBox::No); // not the default project
        form->OpenProjectFile(alpha);
        ASSERT_NE(form->CurrentMnemo(), nullptr);
        subs.Take();
    }
    // Calls the handler directly; it turns the mode round, so two calls come back to run mode.
    void Switch() { form->AdjustModeActionExecute(); }
    // Adjust mode on a mnemo larger than the window at its least size: both
    // bars scroll once their maxima reach at least the given values.
    void ShowLargerThanTheWindow(QPoint reach)
    {
        // Switches to adjust mode itself, so a test that uses this helper must not call Switch
        // before it.
        Switch();
        form->CurrentMnemo()->resize(1500, 1200);
        form->setWindowState(Qt::WindowNoState); // the first start is maximised
        form->resize(200, 150);
        form->show();
        // The scroll ranges grow once the layout has been processed, so the helper waits for them;
        // setting a bar beyond its maximum would be cut off without notice.
        ASSERT_TRUE(test::WaitFor(
            [&] {
                return form->ScrollBox()->horizontalScrollBar()->maximum() >= reach.x() &&
                       form->ScrollBox()->verticalScrollBar()->maximum() >= reach.y();
            },
            2000));
    }
    // Searches the nodes now shown, so a pop-up mnemo is found in adjust mode and gives null in
    // run mode.
    TTreeNode *Node(const QString &name)
    {
        for (TTreeNode *n : form->Tree().ShownNodes())
            if (n->text == name)
                return n;
        return nullptr;
    }
    // Objects on the current mnemo, placed at scale 1.
    EditItem &AddObject(const QRectF &bounds)
    {
        TMnemo *m = form->CurrentMnemo();
        auto item = std::make_unique<EditItem>(m, bounds);
        item->Control()->setGeometry(bounds.toRect());
        item->Control()->show();
        // The document takes over the item, and the reference stays good for as long as the
        // document keeps it.
        return static_cast<EditItem &>(m->Document().AddObject(std::move(item)));
    }
    bool On(const char *action) { return form->Actions()[action].isEnabled(); }
};

} // namespace

// Fixes the order of a switch in both directions: the right is asked before anything changes, and
// monitoring is stopped or started after the closing empty status text.
TEST_F(ModeTest, SwitchRunsItsStepsInOrderWithMonitoringLast)
{
    Switch();
    EXPECT_EQ(subs.Take(), (QStringList{"CheckRight EditAdvancedMode",
                                        "status: Изменение режима работы. Ждите ...", "ModeChanged",
                                        "NotifyExtensions 1",
                                        "Journal Tarnis_Adjust Программа переведена в режим "
                                        "настройки / оператор",
                                        "status: ", "StopMonitoring"}));
    EXPECT_TRUE(OpenProject().AdjustMode);
    EXPECT_TRUE(form->windowTitle().endsWith(" (Режим настройки)"));
    EXPECT_EQ(form->ModeGlyphIndex(), 6);
    // The action is labelled with the mode it leads to, so in adjust mode it offers the run mode.
    EXPECT_EQ(form->AdjustModeAction()->text(), QStringLiteral("Рабочий режим"));
    EXPECT_EQ(Hint(form->AdjustModeAction()),
              QStringLiteral("Рабочий режим|Перейти в режим работы с проектом"));
    EXPECT_TRUE(form->Actions().FindMenu("EditItem")->menuAction()->isVisible());
    EXPECT_TRUE(form->Actions()["ActionPasspConfig"].isVisible());
    EXPECT_TRUE(On("ActionPasspConfig"));
    EXPECT_TRUE(form->FormDesigner().isActive());
    // The designer works on the current mnemo, not on the whole window.
    EXPECT_EQ(form->FormDesigner().designControl(), form->CurrentMnemo());
    EXPECT_EQ(form->Tree().AdjustPresentation(), true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Switch(); // leaving asks no right
    EXPECT_EQ(subs.Take(), (QStringList{"status: Изменение режима работы. Ждите ...", "ModeChanged",
                                        "NotifyExtensions 0",
                                        "Journal Tarnis_Adjust Программа возвращена в рабочий "
                                        "режим / оператор",
                                        "status: ", "StartMonitoring"}));
    EXPECT_FALSE(OpenProject().AdjustMode);
    EXPECT_EQ(form->ModeGlyphIndex(), 3);
    EXPECT_EQ(form->AdjustModeAction()->text(), QStringLiteral("Режим настройки"));
    EXPECT_FALSE(form->Actions().FindMenu("EditItem")->menuAction()->isVisible());
    EXPECT_FALSE(form->Actions()["ActionPasspConfig"].isVisible());
    EXPECT_FALSE(form->FormDesigner().isActive());
}

TEST_F(ModeTest, NoSwitchWithoutTheRightOrDuringAPassportWrite)
{
    struct Case
    {
        const char *name;
        // In the second case the right is granted, so a passport write in progress must be enough
        // by itself to prevent the switch.
        bool granted, writing;
    } cases[] = {{"right refused", false, false}, {"write in progress", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        subs.rightGranted = c.granted;
        subs.writing = c.writing;
        Switch();
        EXPECT_FALSE(OpenProject().AdjustMode);
        const QStringList events = subs.Take();
        EXPECT_FALSE(events.contains("StopMonitoring"));
        EXPECT_FALSE(events.contains("ModeChanged"));
    }
}

TEST_F(ModeTest, AFaultMidSwitchLeavesMonitoringForTheModeTheFlagHolds)
{
    // The failing step comes after the mode flag has been set, so the window is caught between the
    // two modes.
    subs.failIn = "ModeChanged";
    EXPECT_THROW(Switch(), std::runtime_error);
    // The flag stays at adjust mode, and monitoring is stopped to match it even though the rest of
    // the switch was cut short.
    EXPECT_TRUE(OpenProject().AdjustMode);
    EXPECT_EQ(subs.Take().last(), QStringLiteral("StopMonitoring"));
    // What the switch changed for its duration is undone in spite of the exception: cursor, screen
    // updates and status text.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_TRUE(form->StatusText().isEmpty());
}

TEST_F(ModeTest, LeavingWithAModifiedPopUpAsks)
{
    Switch();
    // The pop-up can be picked here because the adjust tree lists it.
    form->TreeForm()->Select(Node(QStringLiteral("Окно задвижки")));
    ASSERT_TRUE(form->TreeForm()->ShowMnemoAction());
    TMnemo *popUp = form->CurrentMnemo();
    ASSERT_TRUE(popUp->Header().PopUp);
    // Holds the contents of the stored file and not its name; compared at the end to show that
    // nothing was saved.
    const QString file = ReadBytes(popUp->FileName());

    popUp->SetModified(true);
    MessageScript::clear();
    // Cancel keeps the window in adjust mode with the pop-up still modified, which the second
    // attempt relies on.
    MessageScript::pushAnswer(QMessageBox::Cancel);
    Switch();
    EXPECT_TRUE(OpenProject().AdjustMode);
    EXPECT_EQ(Boxes(), (QStringList{"Мнемосхема изменена | Мнемосхема \"Окно задвижки\" была "
                                    "изменена\n\rСохранить изменения ?"}));

    // No drops the edits: the pop-up comes back as stored.
    popUp->Header().Width = 123;
    MessageScript::pushAnswer(QMessageBox::No);
    Switch();
    EXPECT_FALSE(OpenProject().AdjustMode);
    EXPECT_FALSE(popUp->Modified());
    EXPECT_EQ(popUp->Header().Width, 400);
    EXPECT_EQ(ReadBytes(popUp->FileName()), file);
}

// An ordinary mnemo stays open in run mode, so leaving adjust mode neither asks about it nor
// clears its mark.
TEST_F(ModeTest, ModifiedNormalMnemoIsNotAskedForOnTheWayBack)
{
    Switch();
    form->CurrentMnemo()->SetModified(true);
    MessageScript::clear();
    Switch();
    EXPECT_FALSE(OpenProject().AdjustMode);
    EXPECT_TRUE(MessageScript::records().isEmpty());
    EXPECT_TRUE(form->CurrentMnemo()->Modified());
}

TEST_F(MainFormTest, ProjectOpenedInAdjustModeAsksTheRightAgainAndTakesItsOptions)
{
    struct Case
    {
        const char *name;
        bool granted;
    } cases[] = {{"granted", true}, {"refused", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenProject().AdjustMode = true;
        // Granted at first, since the right to run the program is checked earlier and a refusal
        // there would stop the opening.
        subs.rightGranted = true;
        // Closes the project of the round before, then drops the events of that closing.
        form->CloseProject(false);
        subs.Take();
        // Runs inside the check, before its result is read, so the new answer applies to this very
        // question.
        subs.onCall = [&](const QString &what) {
            // The user of the new project is asked, after the project is in.
            if (what == "CheckRight EditAdvancedMode")
                subs.rightGranted = c.granted;
        };
        MessageScript::pushAnswer(QMessageBox::No);
        ASSERT_TRUE(Open(alpha));
        subs.onCall = {};
        const QStringList events = subs.Take();
        EXPECT_TRUE(events.contains("CheckRight EditAdvancedMode"));
        EXPECT_EQ(OpenProject().AdjustMode, c.granted);
        // With the right granted the question is the last event, as monitoring was settled for
        // adjust mode before it. A refusal takes the window back to run mode, which ends in
        // starting the monitoring.
        EXPECT_EQ(events.last(), c.granted ? "CheckRight EditAdvancedMode" : "StartMonitoring");
        EXPECT_EQ(form->Actions().FindMenu("EditItem")->menuAction()->isVisible(), c.granted);
        // isVisibleTo ignores that the main window itself has not been shown.
        EXPECT_EQ(form->Actions().FindToolBar("AdjustToolBar")->isVisibleTo(form.get()), c.granted);
    }
}

TEST_F(ModeTest, SelectionRulesInTheWindow)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    EditItem &a = AddObject({10, 10, 20, 20});
    EditItem &b = AddObject({40, 10, 20, 20});
    EditItem &c = AddObject({70, 10, 20, 20});
    // Groups the first two objects and leaves the third outside, to be selected on its own later.
    auto g = std::make_unique<TMOGroup>();
    g->Members = QList<QWidget *>{a.Control(), b.Control()};
    m->Groups().append(std::move(g));
    DesignerSelection &sel = form->FormDesigner().selection();

    form->Select(a.Control()); // one member brings its group
    EXPECT_EQ(sel.items(), (QList<QWidget *>{a.Control(), b.Control()}));
    EXPECT_EQ(form->SelectionCountText(), QStringLiteral("2"));
    // A selection that is exactly one group can be split but not grouped again.
    EXPECT_FALSE(On("GroupAction"));
    EXPECT_TRUE(On("UnGroupAction"));
    EXPECT_TRUE(On("DeleteAction"));
    // The property dialog works on one object, and bringing in the group made it two.
    EXPECT_FALSE(On("MOPropAction"));

    form->ClearSelection();
    form->Select(m); // the mnemo alone: shown selected, counts as nothing
    EXPECT_EQ(sel.items(), (QList<QWidget *>{m}));
    EXPECT_EQ(form->SelectionCountText(), QString());
    for (const char *name : {"DeleteAction", "CutAction", "CopyAction", "AlignAction",
                             "MOPropAction", "GroupAction", "UnGroupAction"})
        EXPECT_FALSE(On(name)) << name;

    form->Select(c.Control()); // the mnemo goes beside objects
    EXPECT_EQ(sel.items(), (QList<QWidget *>{c.Control()}));
    EXPECT_EQ(form->SelectionCountText(), QStringLiteral("1"));
    EXPECT_TRUE(On("MOPropAction"));
}

TEST_F(ModeTest, MovesRecordOneStepButNotAfterADialog)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    EditItem &a = AddObject({10, 10, 20, 20});
    form->Select(a.Control());
    a.Control()->move(15, 10);
    form->DesignerModified();
    // DesignerModified carries the control's new position into the object's bounds, as the
    // designer moves the widget alone.
    EXPECT_EQ(a.Bounds(), QRectF(15, 10, 20, 20));
    EXPECT_EQ(m->UndoList().count(), 1);
    EXPECT_TRUE(m->Modified());

    // The flag holds for one report: the bounds still follow to x = 30, no step is added, and the
    // flag is back to true for the next move.
    form->RecordMoveUndo = false; // a dialog recorded its own step
    a.Control()->move(30, 10);
    form->DesignerModified();
    EXPECT_EQ(a.Bounds(), QRectF(30, 10, 20, 20));
    EXPECT_EQ(m->UndoList().count(), 1);
    EXPECT_TRUE(form->RecordMoveUndo);
    a.Control()->move(31, 10);
    form->DesignerModified();
    EXPECT_EQ(m->UndoList().count(), 2);
}

TEST_F(ModeTest, KeysTakenFromTheDesigner)
{
    ShowLargerThanTheWindow({1, 0});
    QScrollBar *h = form->ScrollBox()->horizontalScrollBar();
    QScrollBar *v = form->ScrollBox()->verticalScrollBar();
    h->setValue(50);
    v->setValue(50);
    // The bars are not reset between rows, so each row starts where the last one stopped: Alt+Left
    // moves one step away from 50 and Alt+Right returns to it.
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        // Shift with an arrow is taken over when two objects are selected; with one the key is
        // left to the designer.
        int selected;
        bool consumed;
        int h, v;
    } cases[] = {
        {Qt::Key_Left, Qt::AltModifier, 0, true, 50 - h->singleStep(), 50},
        {Qt::Key_Right, Qt::AltModifier, 0, true, 50, 50},
        {Qt::Key_Down, Qt::AltModifier, 0, true, 50, 50 + v->singleStep()},
        {Qt::Key_Up, Qt::AltModifier, 0, true, 50, 50},
        {Qt::Key_X, Qt::AltModifier, 0, false, 50, 50},
        {Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier, 0, false, 50, 50},
        {Qt::Key_Right, Qt::ShiftModifier, 1, false, 50, 50},
        {Qt::Key_Right, Qt::ShiftModifier, 2, true, 50, 50},
        {Qt::Key_Delete, Qt::NoModifier, 2, false, 50, 50},
    };
    EditItem &a = AddObject({10, 10, 20, 20});
    EditItem &b = AddObject({40, 10, 20, 20});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.mods.toInt() << " " << c.selected);
        form->ClearSelection();
        if (c.selected > 0)
            form->Select(a.Control());
        if (c.selected > 1)
            form->Select(b.Control());
        int key = c.key;
        // The key is passed by reference and comes back as 0 when the window has used it up.
        form->DesignerKeyDown(key, c.mods);
        EXPECT_EQ(key == 0, c.consumed);
        EXPECT_EQ(h->value(), c.h);
        EXPECT_EQ(v->value(), c.v);
    }
}

TEST_F(ModeTest, GroupFrameFollowsTheSelectionAndTakesShiftArrowsAndEscape)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    EditItem &a = AddObject({10, 10, 20, 20});
    EditItem &b = AddObject({40, 10, 20, 20});
    // The handle is found by its object name on the viewport; there it belongs to the scroll box
    // and not to the mnemo.
    auto *right =
        form->ScrollBox()->viewport()->findChild<edit::TFrameHandle *>("RightCenterPanel");
    ASSERT_NE(right, nullptr);
    form->Select(a.Control());
    EXPECT_FALSE(right->isVisibleTo(form->ScrollBox()->viewport())); // one object: the designer's
    form->Select(b.Control());
    EXPECT_TRUE(right->isVisibleTo(form->ScrollBox()->viewport()));
    // The objects span x from 10 to 60 and y from 10 to 30, so the middle of the right edge is at
    // (60, 20).
    EXPECT_EQ(right->geometry().center(), QPoint(60, 20));

    int key = Qt::Key_Right;
    form->DesignerKeyDown(key, Qt::ShiftModifier);
    EXPECT_EQ(key, 0);
    // QRect::right() is one less than left plus width, hence the + 1: the edge moves from 60 to
    // 61.
    EXPECT_EQ(b.Control()->geometry().right() + 1, 61); // the frame is one pixel wider
    EXPECT_EQ(right->geometry().center(), QPoint(61, 20));
    ASSERT_EQ(m->UndoList().count(), 1);
    EXPECT_EQ(m->UndoList().GetItem(0)->Caption,
              QStringLiteral("Изменение ширины группы объектов"));

    // Escape ends a handle drag with nothing changed and no band left.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 3), right->mapToGlobal(QPointF(2, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Pressed without a release, so the drag is still going on when Escape arrives.
    QCoreApplication::sendEvent(right, &press);
    const QList<QWidget *> band = m->findChildren<QWidget *>("GroupFrameBand");
    ASSERT_EQ(band.size(), 4);
    // The four strips of the band are children of the mnemo, and the designer must not offer them
    // as objects to select.
    for (QWidget *strip : band)
        EXPECT_FALSE(form->FormDesigner().isDesignable(strip));
    key = Qt::Key_Escape;
    form->DesignerKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(m->findChildren<QWidget *>("GroupFrameBand").isEmpty());
    // The one step is the widening from before; the broken-off drag adds none.
    EXPECT_EQ(m->UndoList().count(), 1);
}

TEST_F(ModeTest, SavingTheCurrentMnemo)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    m->SetModified(true);
    subs.Take();
    ASSERT_TRUE(form->SaveCurrentMnemo());
    EXPECT_FALSE(m->Modified());
    // No right is asked here: that check belongs to the save action. The journal entry follows the
    // saving itself.
    EXPECT_EQ(subs.Take(), (QStringList{"status: Сохранение настроек мнемосхемы ...",
                                        "status: XML...", "status: ",
                                        "Journal Tarnis_Adjust Изменены настройки мнемосхемы "
                                        "\"Обзор цеха\" / оператор",
                                        "status: "}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    m->SetModified(true);
    // A folder that does not exist makes the writing fail; the queued answer closes the error box.
    m->SetFileName(work + "/no such folder/m.xml");
    MessageScript::pushAnswer(QMessageBox::Ok);
    EXPECT_FALSE(form->SaveCurrentMnemo());
    // After a failed save the mark must stay, or the edits could be lost without a question.
    EXPECT_TRUE(m->Modified());
    const QStringList events = subs.Take();
    EXPECT_FALSE(events.join('\n').contains("Journal"));
    EXPECT_EQ(events.last(), QStringLiteral("status: "));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ModeTest, SaveActionNeedsTheRight)
{
    Switch();
    form->CurrentMnemo()->SetModified(true);
    // The enabled states are brought up to date at once, and triggering a disabled QAction does
    // nothing.
    form->Actions().UpdateNow();
    ASSERT_TRUE(On("SaveAction"));
    subs.rightGranted = false;
    // The refused trigger leaves the mnemo modified, which gives the second trigger something to
    // save.
    form->Actions()["SaveAction"].trigger();
    EXPECT_TRUE(form->CurrentMnemo()->Modified());
    subs.rightGranted = true;
    form->Actions()["SaveAction"].trigger();
    EXPECT_FALSE(form->CurrentMnemo()->Modified());
}

TEST_F(ModeTest, DoubleClickOnTheMnemoAloneOpensTheMnemoProperties)
{
    Switch();
    int opened = 0;
    // Counts triggers of the properties action, so the test sees which of the two dialogs a double
    // click leads to.
    QObject::connect(&form->Actions()["MnemPropAction"], &QAction::triggered, [&] { ++opened; });
    EditItem &a = AddObject({10, 10, 20, 20});
    form->Select(form->CurrentMnemo());
    form->DesignerDblClick({200, 200});
    EXPECT_EQ(opened, 1);
    form->ClearSelection();
    form->Select(a.Control());
    form->DesignerDblClick({15, 15});
    EXPECT_EQ(opened, 1); // the object's dialog instead
}

TEST_F(ModeTest, PropertyEditorOpensOnTheSelectionAndCancelRecordsNothing)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    EditItem &a = AddObject({10, 10, 20, 20});
    EditItem &b = AddObject({40, 10, 20, 20});
    TMOClassList &classes = WorkingMOClassList();
    // Enters a caption for the class name QWidget, which the editor shows with the number of
    // selected objects: "Проба (2)".
    classes.AddClass(QUuid::createUuid(), nullptr, QStringLiteral("QWidget"),
                     QStringLiteral("Проба"), {}, {}, {}, QStringLiteral("Probe.bpl"), true);
    // Publishes no properties, so the editor can open on the objects although there is nothing to
    // edit.
    struct NoneListed : IMOProperties
    {
        int QueryInterface(const QUuid &, void **) override { return -1; }
        void GetPublishedMOPropList(TMOPropList &) override {}
        void GetStoredMOPropList(TMOPropList &) override {}
        void AfterRestoreProperties(bool) override {}
    } props;
    a.Intf().Properties = &props;
    b.Intf().Properties = &props;
    form->Select(a.Control());
    form->Select(b.Control());
    EXPECT_TRUE(On("MultiPropAction"));
    QStringList items;
    // Queued before the trigger, since the modal dialog blocks it; the timer fires inside the
    // dialog's own event loop, reads the caption and closes it.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("ObjectsTypeComboBox"));
        ASSERT_NE(combo, nullptr);
        items << combo->itemText(0);
        dialog->close();
    });
    form->Actions()["MultiPropAction"].trigger();
    // Takes out the last entry, the one added above, because the class list is shared by the
    // process.
    classes.RemoveFrom(classes.Count() - 1);
    EXPECT_EQ(items, QStringList(QStringLiteral("Проба (2)")));
    EXPECT_TRUE(m->UndoList().isEmpty());
}

TEST_F(ModeTest, HotKeysFollowTheModeAndTheOption)
{
    // The option takes the shortcut away in run mode alone: with true passed for adjust mode F3 is
    // back, and with the option off it works in both.
    ProjectOptions().DisableSomeHotKeysInWorkMode = true;
    form->ApplyHotKeys(false);
    EXPECT_TRUE(form->ProjectTreeAction()->shortcuts().isEmpty());
    form->ApplyHotKeys(true);
    EXPECT_EQ(form->ProjectTreeAction()->shortcut(), QKeySequence(Qt::Key_F3));
    ProjectOptions().DisableSomeHotKeysInWorkMode = false;
    form->ApplyHotKeys(false);
    EXPECT_EQ(form->ProjectTreeAction()->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(ModeTest, EditActionsRunTheirCommandsAndUndoStepsBack)
{
    Switch();
    TMnemo *m = form->CurrentMnemo();
    EditItem &a = AddObject({10, 10, 20, 20});
    EditItem &b = AddObject({40, 10, 20, 20});
    // Lists the controls from back to front, so bringing the first object to the front turns {a,
    // b} into {b, a}.
    const auto stack = [&] {
        QList<QWidget *> out;
        for (TMnemoItem *i : edit::ZOrderOf(*m))
            out << i->Control();
        return out;
    };
    TActionTable &t = form->Actions();
    t.UpdateNow();
    EXPECT_FALSE(On("UndoAction"));
    // With nothing to undo the hint is general; after a step it names that step.
    EXPECT_EQ(Hint(&t["UndoAction"]), QStringLiteral("Отменить действие"));
    EXPECT_TRUE(On("SelectAllAction"));

    form->Select(a.Control());
    t["BringToFrontAction"].trigger();
    EXPECT_EQ(stack(), (QList<QWidget *>{b.Control(), a.Control()}));
    t.UpdateNow();
    EXPECT_TRUE(On("UndoAction"));
    EXPECT_EQ(Hint(&t["UndoAction"]), QStringLiteral("Отменить 'Изменение Z-порядка'"));

    // A second step on top of the first. Undo takes them back newest first: the position returns
    // before the order does.
    a.Control()->move(15, 10);
    form->DesignerModified();
    t["UndoAction"].trigger();
    EXPECT_EQ(a.Control()->pos(), QPoint(10, 10));
    t["UndoAction"].trigger();
    EXPECT_EQ(stack(), (QList<QWidget *>{a.Control(), b.Control()}));
    t.UpdateNow();
    EXPECT_FALSE(On("UndoAction"));

    t["SelectAllAction"].trigger();
    EXPECT_EQ(form->FormDesigner().selection().items(),
              (QList<QWidget *>{a.Control(), b.Control()}));
}

namespace {

// Written to the class list as disabled, so it must appear in no menu.
const QUuid HiddenClass = sx::Guid("{7E57C1A5-0000-4000-8000-0000000000C3}");

// The probe classes behind a class list file that the program reads, on a
// mnemo larger than the window and scrolled.
struct InsertTest : ModeTest
{
    etest::ProbeFactory probes;
    QString packages = work + "/insert_packages";
    QWidget elsewhere; // another window of the program, holding the focus
    QPoint scroll{50, 40};

    // Set in the constructor, because SetUp of the base fixture already passes the factory to the
    // window.
    InsertTest() { factory = &probes; }
    void SetUp() override
    {
        // Clears what an earlier run left and names the folder before the base opens a project, so
        // that no real class list is read.
        QDir(packages).removeRecursively();
        SetMOPackageFolder(packages);
        ModeTest::SetUp();
    }
    void TearDown() override
    {
        // The window goes first; the class list and the folder it used are then reset for the
        // tests that follow.
        ModeTest::TearDown();
        WorkingMOClassList().Clear();
        SetMOPackageFolder(QString());
    }
    // Writes the class list in this order and loads it as a project opening does.
    void LoadClasses(const QList<QUuid> &order)
    {
        // Each fragment leaves its element open; the loop below adds the common fields and closes
        // it.
        const std::map<QUuid, QByteArray> entries{
            {etest::ProbeClass, "<MOClass ClassName=\"TProbe\"><PalettePage>Приборы</PalettePage>"
                                "<Name>Проба</Name>"},
            {etest::OtherClass, "<MOClass ClassName=\"TOther\"><PalettePage>приборы</PalettePage>"
                                "<Name>Другой</Name>"},
            {HiddenClass, "<MOClass ClassName=\"THidden\"><PalettePage>Фигуры</PalettePage>"
                          "<Name>Скрытый</Name>"},
        };
        QByteArray xml = "<MOClassList>";
        for (const QUuid &id : order)
            xml += entries.at(id) + "<FileName>Probe.bpl</FileName><Comments/><ID>" +
                   sx::GuidToString(id).toLatin1() + "</ID><Enabled>" +
                   (id == HiddenClass ? "false" : "true") + "</Enabled><Icon/></MOClass>";
        QDir().mkpath(packages);
        QFile f(MOClassListFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml + "</MOClassList>");
        f.close();
        ASSERT_FALSE(LoadMOClassList(false)); // read as written, not rebuilt
    }
    void ShowScrolled()
    {
        // Waits until the vertical range covers the wanted position, then scrolls both bars to it.
        ShowLargerThanTheWindow({0, scroll.y()});
        form->ScrollBox()->horizontalScrollBar()->setValue(scroll.x());
        form->ScrollBox()->verticalScrollBar()->setValue(scroll.y());
        // Takes the focus away from the main window, which makes a shortcut typed here a real test
        // of its reach.
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    // A right press on the designer at a point of the scroll box's client area.
    void OpenPopupAt(const QPoint &client)
    {
        // Goes from the viewport to the screen and on to the designer's surface, whose origin need
        // not be that of the viewport.
        const QPoint global = form->ScrollBox()->viewport()->mapToGlobal(client);
        QWidget *surface = form->FormDesigner().surface();
        QTest::mousePress(surface, Qt::RightButton, {}, surface->mapFromGlobal(global));
        ASSERT_TRUE(test::WaitFor([&] { return form->AdjustPopupMenu()->isVisible(); }, 2000));
        // The menu is closed at once; the point of the press is remembered, and the item triggered
        // afterwards inserts there.
        form->AdjustPopupMenu()->close();
    }
    // Looks for the item by its text on all pages of the named menu and gives null if there is
    // none.
    QAction *Item(const char *menu, const QString &text)
    {
        for (QMenu *page : form->findChild<QMenu *>(menu)->findChildren<QMenu *>())
            for (QAction *a : page->actions())
                if (a->text() == text)
                    return a;
        return nullptr;
    }
    // Relies on a new object being appended at the end of the mnemo's list; the mnemo must not be
    // empty.
    QWidget *Newest() const
    {
        TMnemo *m = form->CurrentMnemo();
        return m->Object(m->ObjectCount() - 1)->Control();
    }
};

} // namespace

TEST_F(InsertTest, EveryPathInsertsTheClassItNamesAfterAReorderAlsoScrolled)
{
    // The list is loaded twice with its order reversed, so an action that remembered a position
    // instead of the class would now insert the wrong one.
    LoadClasses({etest::ProbeClass, HiddenClass, etest::OtherClass});
    LoadClasses({etest::OtherClass, HiddenClass, etest::ProbeClass});
    ShowScrolled();

    // One page for both spellings, captioned as first seen; the disabled class left out.
    QMenu *insertItem = form->findChild<QMenu *>("InsertItem");
    ASSERT_EQ(insertItem->actions().size(), 1);
    // In the second list the entry with the lower-case spelling comes first, and that gives the
    // page its caption.
    EXPECT_EQ(insertItem->actions()[0]->text(), QStringLiteral("приборы"));
    QStringList items;
    for (QAction *a : insertItem->actions()[0]->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Другой", "Проба"}));

    QAction *probe = form->InsertActions().Find(etest::ProbeClass);
    ASSERT_NE(probe, nullptr);
    probe->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    const QSize box = form->ScrollBox()->size();
    // Without a clicked point the object goes to the middle of the visible part, in mnemo
    // coordinates: a box 200 wide scrolled by 50 gives x = 200 / 2 + 50 = 150.
    const QPoint centre(box.width() / 2 + scroll.x(), box.height() / 2 + scroll.y());
    // The pop-up path inserts at the clicked point plus the scroll: (30, 25) + (50, 40) = (80,
    // 65).
    const QPoint client(30, 25);
    const struct
    {
        const char *path;
        std::function<void()> insert;
        QPoint at;
    } cases[] = {
        {"main menu", [&] { Item("InsertItem", QStringLiteral("Проба"))->trigger(); }, centre},
        {"shortcut in another window",
         [&] { QTest::keyClick(&elsewhere, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier); },
         centre},
        {"pop-up",
         [&] {
             OpenPopupAt(client);
             Item("InsertMOMenuItem", QStringLiteral("Проба"))->trigger();
         },
         client + scroll},
    };
    // The new object's dialog runs as the window's object dialog: the scroll
    // position comes back after it.
    probes.newObject.onCall = [&](const QString &call, QWidget *) {
        if (call == QStringLiteral("Edit"))
            form->ScrollBox()->verticalScrollBar()->setValue(0);
    };
    TMnemo *m = form->CurrentMnemo();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied for each path, so a creation by the previous one cannot satisfy the check.
        probes.lastCreated = QUuid();
        const int before = m->ObjectCount();
        c.insert();
        EXPECT_EQ(probes.lastCreated, etest::ProbeClass);
        ASSERT_EQ(m->ObjectCount(), before + 1);
        EXPECT_EQ(Newest()->pos(), c.at);
        // Selected and counted as an object: ready to be copied or moved.
        EXPECT_EQ(form->FormDesigner().selection().items(), QList<QWidget *>{Newest()});
        EXPECT_TRUE(On("CopyAction"));
        EXPECT_EQ(form->ScrollBox()->verticalScrollBar()->value(), scroll.y());
    }
    // Each of the three paths leaves one undo step.
    EXPECT_EQ(m->UndoList().count(), 3);

    Switch(); // run mode: the shortcut inserts nothing
    const int before = m->ObjectCount();
    QTest::keyClick(&elsewhere, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m->ObjectCount(), before);
}

TEST_F(InsertTest, PopupPasteItemFollowsTheClipboardAndPastesAtThePopupPoint)
{
    LoadClasses({etest::ProbeClass});
    ShowScrolled();
    TMnemo *m = form->CurrentMnemo();
    form->InsertActions().Find(etest::ProbeClass)->trigger();
    QWidget *original = Newest();
    QAction *item = form->PasteMenuItem();

    // Plain text is nothing that can be pasted as an object, so opening the pop-up must disable
    // the item.
    QGuiApplication::clipboard()->setText(QStringLiteral("просто текст"));
    OpenPopupAt({10, 10});
    EXPECT_FALSE(item->isEnabled());

    // Makes sure that the original alone is selected and copied.
    form->ClearSelection();
    form->Select(original);
    form->Actions()["CopyAction"].trigger();
    const QPoint client(60, 45);
    OpenPopupAt(client);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_EQ(m->ObjectCount(), 2);
    // The copy lands at the point of the press and not beside the original: (60, 45) + (50, 40) =
    // (110, 85).
    EXPECT_EQ(Newest()->pos(), client + scroll);
    EXPECT_EQ(form->FormDesigner().selection().items(), QList<QWidget *>{Newest()});

    // The first undo takes back the paste and leaves one object; the second takes back the
    // insertion and leaves none.
    for (const int left : {1, 0}) {
        form->Actions().UpdateNow();
        form->Actions()["UndoAction"].trigger();
        EXPECT_EQ(m->ObjectCount(), left);
    }
    // With every step undone the mnemo counts as unmodified again.
    EXPECT_FALSE(m->Modified());
}
