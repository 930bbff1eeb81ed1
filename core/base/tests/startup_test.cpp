/*
 * Start-up and shut-down run here against fakes for the instance lock and the sounds, with the
 * settings in a real registry file. A test sets switches and stored settings first, then calls
 * start(), compares the exit code and calls finish(), which follows a failed start too. Much of
 * the state belongs to the process, such as settings, switches, start steps and window pointers:
 * SetUp resets part of it, and tests put back the rest themselves. Several loops over cases call
 * SetUp again, since the framework runs it just once for each test.
 */
#include "log.h"
#include "messages.h"
#include "qtgtest.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "sysservices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Answers for the platform layer: first is the reply to the lock request and note the text that
// goes with it. Posted messages and lock releases are recorded, and handler keeps the callback,
// which lets a test deliver a message by calling it.
struct FakeInstance : InstanceSignal
{
    bool first = true;
    QString note;
    QList<QPair<int, int>> posted;
    std::function<void(int, int)> handler;
    int closed = 0;

    bool createMutex(QString *n) override
    {
        *n = note;
        return first;
    }
    bool registerMessage() override { return true; }
    void postMessage(int w, int l) override { posted.append({w, l}); }
    void onMessage(std::function<void(int, int)> h) override { handler = std::move(h); }
    void closeMutex() override { ++closed; }
};

// Replaces both playing and waiting, so these tests make no sound and lose no time; the names are
// kept in the order of the calls.
struct FakeSounds : Sounds
{
    QStringList played;
    int waits = 0;
    void play(const QString &name) override { played << name; }
    void waitForFinish() override { ++waits; }
};

// Start-up steps whose critical section or XML engine can be made to fail.
struct FailingInit : InitDeinit
{
    using InitDeinit::InitDeinit;
    bool failSection = false;
    bool failXml = false;
    // e receives the reason, which start-up puts in brackets behind its own message. With the flag
    // off the real step runs.
    bool createCriticalSection(QString *e) override
    {
        if (failSection) {
            *e = "нет памяти";
            return false;
        }
        return InitDeinit::createCriticalSection(e);
    }
    bool testXmlEngine(QString *e) override
    {
        if (failXml) {
            *e = "нет движка";
            return false;
        }
        return InitDeinit::testXmlEngine(e);
    }
};

struct StartUpFixture : ::testing::Test
{
    QString path = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()) + "/startup.reg";
    FakeInstance instance;
    FakeSounds sounds;

    // instance and sounds are not reset here. A case that counts their calls has to replace them
    // itself.
    void SetUp() override
    {
        QFile::remove(path);
        ClearStartSteps();
        Settings() = TSettings();
        SetProcessSwitches(Switches());
        MessageScript::enable();
        MessageScript::clear();
    }
    // Tests call this before they construct their own Registry, so that start() finds the value.
    void store(const QString &name, quint32 value)
    {
        Registry reg(path);
        reg.openKey(SettingsKeyPath, RegOpen::Create).writeInteger(name, value);
    }
    // A new Registry shows what was saved, not what an object still held by the test remembers.
    RegRead<quint32> stored(const QString &name)
    {
        Registry reg(path);
        return reg.openKey(SettingsKeyPath).readInteger(name);
    }
};

} // namespace

TEST_F(StartUpFixture, SecondInstanceWithOneCopyExitsThreeAfterSignalling)
{
    struct Case
    {
        bool switchOn;
        bool settingOn;
        bool first;
        int expected;
    };
    // Switch or setting, either one is enough to ask for a single copy, and it matters only when
    // another instance holds the lock. In the last row both ask, but this is the first instance
    // and it starts as usual.
    const Case cases[] = {{true, false, false, ExitSecondInstance},
                          {false, true, false, ExitSecondInstance},
                          {false, false, false, ExitNormal}, // a full second instance
                          {true, true, true, ExitNormal}};
    for (const Case &c : cases) {
        SetUp();
        instance = FakeInstance();
        instance.first = c.first;
        Switches sw;
        sw.oneCopy = c.switchOn;
        SetProcessSwitches(sw);
        store("OneCopy", c.settingOn);
        store("Sound", 1);
        Registry reg(path);
        FailingInit init(reg, instance, sounds);
        // Replaced after init was built, yet the calls are found here below: init works on the
        // fixture's own object, not on a copy.
        sounds = FakeSounds();
        EXPECT_EQ(init.start(), c.expected);
        init.finish();
        if (c.expected == ExitSecondInstance) {
            // The request to the running instance to show itself;
            // RestoreMessageBringsTheMainWindowBack feeds the same pair to the handler.
            EXPECT_EQ(instance.posted, (QList<QPair<int, int>>{{29, 29}}));
            // Before the start sound; the finish sound and the settings still follow.
            EXPECT_EQ(sounds.played, QStringList{"FinishSound"});
        } else {
            EXPECT_TRUE(instance.posted.isEmpty());
            EXPECT_EQ(sounds.played, (QStringList{"StartSound", "FinishSound"}));
        }
        EXPECT_EQ(sounds.waits, 1);
        // finish() gives up the lock exactly once, after a refused start too.
        EXPECT_EQ(instance.closed, 1);
        EXPECT_TRUE(stored("Splash").ok()); // written back
        EXPECT_EQ(Process().firstInstance, c.first);
    }
}

TEST_F(StartUpFixture, NoSoundSwitchOrSoundOffPlaysNothingAndDoesNotWait)
{
    // Each round silences the program in one way only: first the switch with the setting on, then
    // the setting without the switch.
    for (const bool switchOn : {true, false}) {
        SetUp();
        store("Sound", switchOn ? 1 : 0);
        Switches sw;
        sw.noSound = switchOn;
        SetProcessSwitches(sw);
        sounds = FakeSounds();
        Registry reg(path);
        InitDeinit init(reg, instance, sounds);
        EXPECT_EQ(init.start(), ExitNormal);
        init.finish();
        EXPECT_TRUE(sounds.played.isEmpty());
        EXPECT_EQ(sounds.waits, 0);
    }
}

TEST_F(StartUpFixture, MissingCriticalSectionOrXmlEngineEndsWithItsCode)
{
    struct Case
    {
        bool section, xml;
        int code;
        QString text;
    };
    const Case cases[] = {
        {true, false, ExitNoCriticalSection,
         "Ошибка при создании необходимой критической секции (нет памяти)"},
        {false, true, ExitNoXmlEngine, "Ошибка при создании объекта XMLDocument (нет движка)"},
    };
    for (const Case &c : cases) {
        SetUp();
        Registry reg(path);
        FailingInit init(reg, instance, sounds);
        init.failSection = c.section;
        init.failXml = c.xml;
        EXPECT_EQ(init.start(), c.code);
        // Needed after a failed start as well: no critical section may remain, even in the second
        // row, where the section step is not made to fail.
        init.finish();
        ASSERT_EQ(MessageScript::records().size(), 1);
        EXPECT_EQ(MessageScript::records()[0].text, c.text);
        EXPECT_EQ(MessageScript::records()[0].caption, ErrorCaption);
        EXPECT_EQ(Process().criticalSection, nullptr);
    }
}

TEST_F(StartUpFixture, HooksAreStartedLastAndUnloadedAtFinish)
{
    QStringList trace;
    AddStartStep(StartPhase::Hooks, {"hooks",
                                     [&] {
                                         trace << "hooks up";
                                         return 0;
                                     },
                                     [&] { trace << "hooks down"; }});
    Registry reg(path);
    {
        // The XML failure comes before the hooks phase. The step is not started, and finish() must
        // not undo what was not done. It stays registered and runs with the second InitDeinit
        // below.
        FailingInit early(reg, instance, sounds);
        early.failXml = true;
        early.start();
        early.finish();
    }
    EXPECT_TRUE(trace.isEmpty()); // never started, never unloaded
    InitDeinit init(reg, instance, sounds);
    EXPECT_EQ(init.start(), ExitNormal);
    EXPECT_NE(Process().criticalSection, nullptr);
    init.finish();
    EXPECT_EQ(trace, (QStringList{"hooks up", "hooks down"}));
    // The step's functions refer to the local trace and must not outlive this test.
    ClearStartSteps();
}

TEST_F(StartUpFixture, RestoreMessageBringsTheMainWindowBack)
{
    Registry reg(path);
    InitDeinit init(reg, instance, sounds);
    init.start();
    QMainWindow main;
    Process().windows.main = &main;
    main.showMinimized();
    // start() must have handed over a callback, as calling an empty std::function throws.
    ASSERT_TRUE(instance.handler);
    instance.handler(1, 2); // not ours
    EXPECT_TRUE(main.isMinimized());
    instance.handler(29, 29);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    // main is a local variable, so the process must let go of it before the window is destroyed.
    Process().windows.main = nullptr;
    init.finish();
}

TEST_F(StartUpFixture, RefusedCopyPostsTheMessageOnlyWhileTheStartUpStands)
{
    struct Case
    {
        const char *what;
        bool registered;
        bool started;
        QList<QPair<int, int>> posted;
    };
    // The message goes out only between start() and finish(), and only if it could be registered.
    // In the last row the registration worked, but the finish has already run.
    const Case cases[] = {
        {"started", true, true, {{29, 29}}},
        {"message not registered", false, true, {}},
        {"after the finish", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct Unregistered : FakeInstance
        {
            bool registered = true;
            bool registerMessage() override { return registered; }
        } signal;
        signal.registered = c.registered;
        Registry reg(path);
        InitDeinit init(reg, signal, sounds);
        // A message that cannot be registered does not make the start fail.
        ASSERT_EQ(init.start(), ExitNormal);
        // finish() runs once in each case, either before the post or after it.
        if (!c.started)
            init.finish();
        PostUniqueMessage();
        EXPECT_EQ(signal.posted, c.posted);
        if (c.started)
            init.finish();
    }
}

TEST(RunLife, UnwindsOnlyWhatWasStartedInReverse)
{
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    QStringList trace;
    // name and code are captured by copy because these parameters are gone when the step runs.
    // trace is shared by reference, which gives one order across all steps.
    const auto step = [&](const char *name, int code) {
        return LifeStep{name,
                        [&trace, name, code] {
                            trace << QString("+") + name;
                            return code;
                        },
                        [&trace, name] { trace << QString("-") + name; }};
    };
    // b fails with 3, which becomes the result, and c is not started. b is undone although its own
    // start failed, and then a.
    EXPECT_EQ(RunLife(app, {step("a", 0), step("b", 3), step("c", 0)}), 3);
    EXPECT_EQ(trace, (QStringList{"+a", "+b", "-b", "-a"}));

    trace.clear();
    // The timer fires only once the event loop runs, after both steps have started, and ends a
    // loop that would otherwise go on. The code given to EndProcess is what RunLife returns.
    QTimer::singleShot(0, [] { EndProcess(5); });
    EXPECT_EQ(RunLife(app, {step("a", 0), step("b", 0)}), 5);
    EXPECT_EQ(trace, (QStringList{"+a", "+b", "-b", "-a"}));
}

TEST_F(StartUpFixture, SplashKeepsTheMainWindowHiddenUntilTheProjectOpens)
{
    struct Case
    {
        bool noSplashSwitch;
        bool splashSetting;
        bool secondWithOneCopy;
        bool splashShown;
    };
    // The splash needs the setting on, no switch against it and a start that is not refused.
    const Case cases[] = {{false, true, false, true},
                          {true, true, false, false},
                          {false, false, false, false},
                          // Ends before the splash.
                          {false, true, true, false}};
    qputenv("XDG_DATA_HOME", QString(QFileInfo(path).absolutePath() + "/xdg").toUtf8());
    for (const Case &c : cases) {
        SetUp();
        ProcessState &p = Process();
        // SetUp does not touch the splash, and one left by the previous case would count as shown.
        // The guarded pointer turns null when its widget is deleted, and deleting null does
        // nothing.
        delete p.splash.data();
        p.showMainWindowAtStart = true;
        SetSplashFactory([] { return new QWidget; });
        // Only the main window is made; the other three stay null.
        SetMainWindowsFactory([] {
            return MainWindows{new QMainWindow, nullptr, nullptr, nullptr};
        });
        store("Splash", c.splashSetting);
        Switches sw;
        sw.noSplash = c.noSplashSwitch;
        sw.oneCopy = c.secondWithOneCopy;
        SetProcessSwitches(sw);
        instance = FakeInstance();
        instance.first = !c.secondWithOneCopy;
        Registry reg(path);
        InitDeinit init(reg, instance, sounds);
        const int code = init.start();
        EXPECT_EQ(code, c.secondWithOneCopy ? ExitSecondInstance : ExitNormal);
        EXPECT_EQ(!p.splash.isNull(), c.splashShown);
        if (p.splash) {
            EXPECT_TRUE(p.splash->isVisible());
        }
        if (code == ExitNormal) {
            CreateMainWindows(reg);
            ASSERT_NE(p.windows.main, nullptr);
            // The main window exists in both cases, but stays hidden while the splash is up.
            EXPECT_EQ(p.windows.main->isVisible(), !c.splashShown);
            DestroyMainWindows();
        }
        init.finish();
    }
    delete Process().splash.data();
    Process().showMainWindowAtStart = true;
    // The factories belong to the process as well and must not serve later tests.
    SetSplashFactory(nullptr);
    SetMainWindowsFactory(nullptr);
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(StartUpFixture, LockThatCannotBeMadeCountsAsFirstAndIsLogged)
{
    instance.first = true; // what the platform layer answers then
    instance.note = "нет блокировки";
    Switches sw;
    sw.oneCopy = true;
    sw.log = true;
    SetProcessSwitches(sw);
    Registry reg(path);
    InitDeinit init(reg, instance, sounds);
    // With the one-copy switch on, a lock that cannot be made must not keep the program from
    // starting: it counts as the first instance and signals nobody.
    EXPECT_EQ(init.start(), ExitNormal);
    EXPECT_TRUE(Process().firstInstance);
    EXPECT_TRUE(instance.posted.isEmpty());

    const QString logPath = QFileInfo(path).absolutePath() + "/startup.log";
    // A log left write-protected by an earlier run cannot be removed on every platform, hence the
    // permissions come first.
    QFile::setPermissions(logPath, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(logPath);
    ProcessLog().setPath(logPath);
    // The note was taken during start() and reaches the file only now. The log is closed before
    // the test reads it.
    OpenProcessLog(reg);
    CloseProcessLog(reg);
    init.finish();
    // SetUp does not clear the note, and it would carry over into later tests.
    Process().mutexNote.clear();

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(f.readAll()).contains(" : Ошибка! - нет блокировки (InitDeinit)\n"));
}

TEST(Sounds, FinishWaitCountsFromTheStartOfTheSound)
{
    struct Case
    {
        int busyMs; // shut-down work between the sound and the wait
        qint64 minWaitMs, maxWaitMs;
    };
    // The time counts from play(), not from the call that waits. With no work in between the wait
    // lasts at least 400 ms; after 600 ms of work it is over within 200.
    const Case cases[] = {{0, 400, 2000}, {600, 0, 200}};
    for (const Case &c : cases) {
        Sounds sounds;
        sounds.play("FinishSound"); // no such resource here: silent, but timed
        QThread::msleep(c.busyMs);
        // Started after the sleep, so that only the wait itself is measured.
        QElapsedTimer waited;
        waited.start();
        sounds.waitForFinish();
        EXPECT_GE(waited.elapsed(), c.minWaitMs) << c.busyMs;
        EXPECT_LE(waited.elapsed(), c.maxWaitMs) << c.busyMs;
    }
}

TEST_F(StartUpFixture, HighPriorityOnlyWithTheSwitch)
{
    for (const bool switchOn : {true, false}) {
        SetUp();
        RecordingSystemServices recorder;
        SetSystemServices(&recorder);
        Switches sw;
        sw.highPriority = switchOn;
        SetProcessSwitches(sw);
        Registry reg(path);
        InitDeinit init(reg, instance, sounds);
        EXPECT_EQ(init.start(), ExitNormal);
        init.finish();
        // recorder is local to this round, and the process must not keep its address any longer.
        SetSystemServices(nullptr);
        EXPECT_EQ(recorder.calls.size(), switchOn ? 1 : 0);
        // first() needs a list that is not empty, and without the switch no call is recorded at
        // all.
        if (switchOn) {
            EXPECT_EQ(recorder.calls.first(), RecordingSystemServices::Call::HighPriority);
        }
    }
}
