/*
 * Tests the package list with real packages copied into a fresh folder: reading and rebuilding the
 * list file, opening and closing, menu clean-up, the alarm and trend roles, and callbacks from
 * another thread. The packages log their calls to calls.log in that folder, and environment
 * variables change how they behave. Tests compare this log, the recorded shell calls and the
 * message records with expected sequences. They share the program's one list, which SetUp connects
 * to the fixture's shell, menus and host, and TearDown closes and disconnects.
 */
#include "autoloadedbpl.h"

#include "fulldisk.h"
#include "messages.h"
#include "switches.h"
#include "sxcontrol.h"

#include "qtgtest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMenu>
#include <QThread>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Stores the shell calls as texts in one list, so a test can check their order as well as their
// presence. Tests set adjust and playback directly to choose the mode that the list sees.
class RecordingShell : public TNullExtensionShell
{
public:
    bool AdjustMode() override { return adjust; }
    bool PlaybackMode() override { return playback; }
    void UpdateVisibleMnemoAlarms() override
    {
        calls << QStringLiteral("alarms");
        // The thread has to be noted during the call, as it cannot be told afterwards.
        onMainThread = QThread::currentThread() == qApp->thread();
    }
    void StopAlarmTimer() override { calls << QStringLiteral("stop timer"); }
    void StartAlarmTimer() override { calls << QStringLiteral("start timer"); }
    void ShowStatus(const QString &text) override { calls << text; }

    bool adjust = false;
    bool playback = false;
    bool onMainThread = false;
    QStringList calls;
};

class Extensions : public ::testing::Test
{
protected:
    // Resets what outlives a test: messages, switches, environment variables and the work folder,
    // with the call log in it. One test also runs it again for each of its cases, so it must cope
    // with leftovers of an earlier run under the same name.
    void SetUp() override
    {
        MessageScript::clear();
        SetProcessSwitches(Switches());
        folder =
            qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        qputenv("EXTPROBE_LOG", QFile::encodeName(folder + QStringLiteral("/calls.log")));
        // These variables belong to the process, so a value set by an earlier test would still
        // steer the packages here.
        for (const char *key : {"EXTPROBE_EXTA_INIT", "EXTPROBE_EXTB_INIT", "EXTPROBE_EXTBARE_INIT",
                                "EXTPROBE_EXTA_KEEPMENU"})
            qunsetenv(key);
        adjustMenu = plugIns.addMenu(QStringLiteral("Настройка"));
        List().SetShell(&shell);
        List().SetMenus(&plugIns, adjustMenu);
        List().SetHost(&host);
    }
    // CloseAll runs while the shell, menus and host are still attached. They are detached
    // afterwards because the list outlives the fixture and would otherwise point at destroyed
    // members.
    void TearDown() override
    {
        List().CloseAll();
        List().SetShell(nullptr);
        List().SetMenus(nullptr, nullptr);
        List().SetHost(nullptr);
        SetProcessSwitches(Switches());
    }
    static TAutoLoadedBPLList &List() { return AutoLoadedBPLList(); }

    // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
    // runs on.
    void Copy(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            const QString name = QString::fromLatin1(n) + QStringLiteral(".bpl");
            ASSERT_TRUE(
                QFile::copy(qEnvironmentVariable("EXT_TEST_PACKAGES") + QLatin1Char('/') + name,
                            folder + QLatin1Char('/') + name));
        }
    }
    QString ListFile() const { return folder + QStringLiteral("/AutoLoadedBplList.xml"); }
    void WriteList(const QByteArray &xml)
    {
        QFile f(ListFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    QByteArray ReadList() const
    {
        QFile f(ListFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An entry per package, enabled unless named in disabled.
    void ListOf(const QStringList &names, const QStringList &disabled = {})
    {
        QByteArray xml = "<AutoLoadedBplList>";
        for (const QString &n : names)
            xml += "<AutoLoadedBpl FileName=\"" + n.toUtf8() + "\"><Description/><Enabled>" +
                   (disabled.contains(n) ? "false" : "true") + "</Enabled></AutoLoadedBpl>";
        WriteList(xml + "</AutoLoadedBplList>");
    }
    // Gives an empty list when there is no log, which lets a test show that no package code has
    // run. Empty lines, such as the one after the last newline, are dropped.
    QStringList Calls() const
    {
        QFile f(folder + QStringLiteral("/calls.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
    // The submenu appears here too, through the action that addMenu creates for it, so "Настройка"
    // comes first even without packages.
    QStringList MenuTexts() const
    {
        QStringList texts;
        for (QAction *a : plugIns.actions())
            texts << a->text();
        return texts;
    }
    // Flattens each item to name, description and state, so whole lists compare at once: an entry
    // with a name but no child elements reads as "X.bpl||off".
    QStringList Entries() const
    {
        QStringList e;
        for (int i = 0; i < List().Count(); ++i) {
            const TAutoLoadedBPL *b = List().GetItem(i);
            e << b->FileName + QLatin1Char('|') + b->Description + QLatin1Char('|') +
                     (b->Enabled ? QStringLiteral("on") : QStringLiteral("off"));
        }
        return e;
    }

    QString folder;
    RecordingShell shell;
    TSXControl host;
    QMenu plugIns{QStringLiteral("&Расширения")};
    QMenu *adjustMenu = nullptr;
};

// The comparison is byte for byte, so it also fixes the two-space indent and the order of the
// elements. The description is what ExtA returned from the trial init, not something the test
// wrote to a file.
const QByteArray RebuiltWithExtA = "<AutoLoadedBplList>\n"
                                   "  <AutoLoadedBpl FileName=\"ExtA.bpl\">\n"
                                   "    <Description>ExtA описание</Description>\n"
                                   "    <Enabled>true</Enabled>\n"
                                   "  </AutoLoadedBpl>\n"
                                   "</AutoLoadedBplList>\n";

// Five different causes must lead to the same file and the same single entry. "foreign root"
// parses but has the wrong root tag, while "not XML" does not parse at all. "RegAL" starts from a
// usable file, whose Old.bpl entry disappears because the scan finds no such package in the
// folder.
TEST_F(Extensions, ListFileIsRebuiltWhenUnusable)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> file; // nullopt: missing
        bool regAL;
    };
    const QByteArray old = "<AutoLoadedBplList><AutoLoadedBpl FileName=\"Old.bpl\"><Enabled>false"
                           "</Enabled></AutoLoadedBpl></AutoLoadedBplList>";
    for (const Case &c :
         {Case{"missing", std::nullopt, false}, Case{"empty", QByteArray(), false},
          Case{"foreign root", QByteArray("<Other/>"), false},
          Case{"not XML", QByteArray("AutoLoadedBplList"), false}, Case{"RegAL", old, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder and a reset list, so the fixture is cycled by hand
        // inside the loop.
        TearDown();
        SetUp();
        Copy({"ExtA"});
        if (c.file)
            WriteList(*c.file);
        Switches s;
        s.regAL = c.regAL;
        SetProcessSwitches(s);
        List().Clear();
        List().LoadFromXML(folder);
        EXPECT_EQ(ReadList(), RebuiltWithExtA);
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("ExtA.bpl|ExtA описание|on")});
        EXPECT_TRUE(MessageScript::records().isEmpty());
    }
}

// Incomplete entries are kept, not rejected, and do not count as a damaged file. The first has a
// name only and is read as disabled; the second has no name, yet is read as enabled.
TEST_F(Extensions, MissingAttributeOrElementsReadAsEmptyAndFalse)
{
    const QByteArray xml = "<AutoLoadedBplList><AutoLoadedBpl FileName=\"X.bpl\"/>"
                           "<AutoLoadedBpl><Description>d</Description><Enabled>true</Enabled>"
                           "</AutoLoadedBpl></AutoLoadedBplList>";
    WriteList(xml);
    List().LoadFromXML(folder);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("X.bpl||off"), QStringLiteral("|d|on")}));
    EXPECT_EQ(ReadList(), xml); // a usable file is left as it is
}

// The empty file forces a rebuild, and the full disk then makes storing it fail. One entry is
// still expected, because the list is filled from the document in memory and not from what reached
// the disk.
TEST_F(Extensions, UnwritableListFileIsReportedAndTheScanStillCounts)
{
    Copy({"ExtA"});
    WriteList("");
    {
        FullDisk full;
        // Without this check, a simulation that did not take hold would look like a missing error
        // message.
        ASSERT_TRUE(full.active());
        List().LoadFromXML(folder);
    }
    const auto records = MessageScript::records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text, QStringLiteral("Не удалось произвести запись в файл ") + ListFile());
    EXPECT_EQ(Entries().size(), 1);
}

// Each of the four packages takes its own path or shares one: ExtA and ExtBare are registered,
// ExtB refuses its init, and PlugLike has no init export and is passed over in silence. All four
// were loaded, so the unload lines name all four, in reverse of the name order.
TEST_F(Extensions, ScanSkipsPlugInsWarnsOnRefusalAndUnloadsLastFirst)
{
    Copy({"ExtA", "ExtB", "ExtBare", "PlugLike"});
    qputenv("EXTPROBE_EXTB_INIT", "false");
    List().LoadFromXML(folder);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("ExtA.bpl|ExtA описание|on"),
                                      QStringLiteral("ExtBare.bpl|ExtBare описание|on")}));
    const auto records = MessageScript::records();
    ASSERT_EQ(records.size(), 1); // the plug-in package gives none
    EXPECT_EQ(records[0].text,
              QStringLiteral("Ошибка при регистрации автозагружаемой библиотеки ExtB.bpl : \n\r"
                             "Функция инициализации возвратила ошибку"));
    EXPECT_EQ(records[0].caption, WarningCaption);
    QStringList unloads = Calls().filter(QStringLiteral(" unload"));
    EXPECT_EQ(unloads,
              (QStringList{QStringLiteral("PlugLike unload"), QStringLiteral("ExtBare unload"),
                           QStringLiteral("ExtB unload"), QStringLiteral("ExtA unload")}));
    // The trial init gets neither host nor menus, and a package that accepts it is deinitialised
    // again before the scan ends.
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtA init host=0 menus=-|- buffer=0")));
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtA deinit")));
}

// ExtB is disabled, so it must leave no trace in the status texts, the menu or the log. The log
// also fixes the order within a package: "alarmcb" falls between init and the first notification
// because the provider is bound inside Init. Codes 0 and 2 come from OpenAll, code 3 from the
// later NotifyAll. ExtBare logs only init and unload, so missing optional exports must do no harm.
TEST_F(Extensions, ProjectOpenAndCloseCallTheEnabledPackagesInOrder)
{
    Copy({"ExtA", "ExtB", "ExtBare"});
    ListOf({QStringLiteral("ExtA.bpl"), QStringLiteral("ExtB.bpl"), QStringLiteral("ExtBare.bpl")},
           {QStringLiteral("ExtB.bpl")});
    qputenv("EXTPROBE_EXTA_KEEPMENU", "1"); // its entry is left behind
    List().OpenAll(folder);
    EXPECT_EQ(
        shell.calls,
        (QStringList{QStringLiteral("Инициализация автозагружаемой библиотеки ExtA.bpl..."),
                     QStringLiteral("Инициализация автозагружаемой библиотеки ExtBare.bpl...")}));
    EXPECT_EQ(MenuTexts(), (QStringList{QStringLiteral("Настройка"), QStringLiteral("ExtA command"),
                                        QStringLiteral("ExtBare command")}));
    List().NotifyAll(ExtNotifyCurrentMnemo);
    List().CloseAll();
    EXPECT_EQ(Calls(),
              (QStringList{QStringLiteral("ExtA init host=1 menus=&Расширения|Настройка "
                                          "buffer=0"),
                           QStringLiteral("ExtA alarmcb"), QStringLiteral("ExtA notify 0"),
                           QStringLiteral("ExtA notify 2"),
                           QStringLiteral("ExtBare init host=1 menus=&Расширения|Настройка "
                                          "buffer=0"),
                           QStringLiteral("ExtA notify 3"), QStringLiteral("ExtA deinit"),
                           QStringLiteral("ExtA unload"), QStringLiteral("ExtBare unload")}));
    // Nothing left that would call into an unloaded package.
    EXPECT_EQ(MenuTexts(), QStringList{QStringLiteral("Настройка")});
    EXPECT_EQ(List().Count(), 0);
}

// A refusal leaves Module set but NotifyProc null. So the log shows no notification, neither from
// OpenAll nor from NotifyAll, while deinit and unload still appear. Unlike a refusal during the
// folder scan, this one shows no message.
TEST_F(Extensions, FailedInitStaysInTheListWithoutNotificationsAndIsStillDeinitialised)
{
    Copy({"ExtA"});
    ListOf({QStringLiteral("ExtA.bpl")});
    qputenv("EXTPROBE_EXTA_INIT", "false");
    List().OpenAll(folder);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_TRUE(List().GetItem(0)->Module);
    EXPECT_FALSE(List().HasAlarmProvider());
    List().NotifyAll(ExtNotifyAdjustMode);
    List().CloseAll();
    EXPECT_EQ(Calls(), (QStringList{QStringLiteral("ExtA init host=1 menus=&Расширения|Настройка "
                                                   "buffer=0"),
                                    QStringLiteral("ExtA deinit"), QStringLiteral("ExtA unload")}));
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

// Both names lead to existing copies of ExtA, one in a subfolder and one by leaving the folder and
// coming back. Since the files are there, only the check of the name can stop them. The entries
// stay in the list without a module, and the empty log shows that no package code ran.
TEST_F(Extensions, ANameWithAPathIsNotLoaded)
{
    Copy({"ExtA"});
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QFile::copy(folder + QStringLiteral("/ExtA.bpl"), folder + QStringLiteral("/sub/ExtA.bpl"));
    ListOf({QStringLiteral("sub/ExtA.bpl"),
            QStringLiteral("../") + QFileInfo(folder).fileName() + QStringLiteral("/ExtA.bpl")});
    List().OpenAll(folder);
    ASSERT_EQ(List().Count(), 2);
    EXPECT_FALSE(List().GetItem(0)->Module);
    EXPECT_FALSE(List().GetItem(1)->Module);
    EXPECT_TRUE(Calls().isEmpty());
}

// Opens ExtA and ExtB before each test and reaches ExtA's test controls through a second QLibrary
// on the same file. Both handles refer to one loaded library, so an alarm set through probe is
// seen by the list.
class Provider : public Extensions
{
protected:
    void SetUp() override
    {
        Extensions::SetUp();
        Copy({"ExtA", "ExtB"});
        ListOf({QStringLiteral("ExtA.bpl"), QStringLiteral("ExtB.bpl")});
        List().OpenAll(folder);
        probe.setFileName(folder + QStringLiteral("/ExtA.bpl"));
        ASSERT_TRUE(probe.load());
        setAlarm = reinterpret_cast<void (*)(const TPasspHead *, int, int)>(
            probe.resolve("EXTPROBE_SETALARM"));
        fire = reinterpret_cast<void (*)(int, int)>(probe.resolve("EXTPROBE_FIRE"));
        ASSERT_TRUE(setAlarm && fire);
        // Drops the status texts of opening, so that tests see only the calls they cause.
        shell.calls.clear();
    }
    // The list's own unload does not yet remove ExtA, because probe still holds the library. The
    // last unload comes here, after which setAlarm and fire must not be called.
    void TearDown() override
    {
        Extensions::TearDown();
        probe.unload();
    }
    static TPasspHead Head(int id) { return TPasspHead::make(1, 1, 2, std::uint16_t(id)); }

    QLibrary probe;
    void (*setAlarm)(const TPasspHead *, int, int) = nullptr;
    void (*fire)(int, int) = nullptr;
};

// ExtA comes first in the list and takes both roles, so ExtB must not even be given the callback.
// The results of the two acknowledge calls are passed on from the package unchanged; in playback
// the list answers 0 for the same head without asking it.
TEST_F(Provider, FirstQualifyingPackageIsTheProviderAndTheTrendViewer)
{
    ASSERT_TRUE(List().HasAlarmProvider());
    EXPECT_EQ(List().AlarmProvider()->FileName, QStringLiteral("ExtA.bpl"));
    EXPECT_FALSE(Calls().contains(QStringLiteral("ExtB alarmcb")));
    ASSERT_TRUE(List().CanShowTrend());
    List().ShowTrend({Head(4), Head(5)}, 1, 2, 3);
    List().GetAllAlarmsInitiation();
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtA trend n=2 first=4 1 2 3")));
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtA getall")));
    EXPECT_EQ(List().SwitchAlarmCheckBack(Head(7)), 1007);
    EXPECT_EQ(List().CheckBackAlarm(Head(7), 3), 2010);
    shell.playback = true;
    EXPECT_EQ(List().SwitchAlarmCheckBack(Head(7)), 0);
    EXPECT_EQ(List().CheckBackAlarm(Head(7), 3), 0);
}

// The two numbers given to setAlarm are the active and the acknowledged mark. The playback case
// reuses the head with an active alarm, so its clear flags can only come from the mode.
TEST_F(Provider, AlarmStateFromBytes161And162)
{
    const TPasspHead active = Head(1), acked = Head(2), none = Head(3);
    setAlarm(&active, 1, 0);
    setAlarm(&acked, 1, 1);
    struct Case
    {
        const char *name;
        TPasspHead head;
        bool playback;
        bool result, isActive, checkedBack, alarming;
    };
    for (const Case &c : {Case{"active", active, false, true, true, false, true},
                          Case{"acknowledged", acked, false, true, true, true, false},
                          Case{"no record", none, false, false, false, false, false},
                          Case{"playback", active, true, true, false, false, false}}) {
        SCOPED_TRACE(c.name);
        shell.playback = c.playback;
        // Both flags start raised, so the cases that expect false would expose a missing reset.
        TAlarmState state{true, true};
        EXPECT_EQ(List().GetAlarmByPassp(c.head, state), c.result);
        EXPECT_EQ(state.Active, c.isActive);
        EXPECT_EQ(state.CheckedBack, c.checkedBack);
        EXPECT_EQ(List().IsPasspAlarming(c.head), c.alarming);
    }
}

// The second argument of fire selects the thread. With 1 the callback is only queued, and nothing
// happens until processEvents delivers it; with 0 it has finished when fire returns, so no event
// processing is needed. Code 4 must reach ExtB as well, although ExtA raised the alarm.
TEST_F(Provider, CallbackFromAForeignThreadRunsOnTheMainThread)
{
    fire(5, 1);
    EXPECT_TRUE(shell.calls.isEmpty()); // carried over, not run on the provider's thread
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("stop timer"), QStringLiteral("alarms"),
                                        QStringLiteral("start timer")}));
    EXPECT_TRUE(shell.onMainThread);
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtA notify 4")));
    EXPECT_TRUE(Calls().contains(QStringLiteral("ExtB notify 4")));

    shell.calls.clear();
    shell.adjust = true; // objects are not asked in adjust mode
    fire(5, 0);
    EXPECT_EQ(shell.calls,
              (QStringList{QStringLiteral("stop timer"), QStringLiteral("start timer")}));
}

// Only Deinit is called, so the roles must be gone while the library is still loaded. ExtB does
// not step in, because roles are bound only during Init. The item stays in the list, so TearDown
// deinitialises it a second time.
TEST_F(Provider, DeinitDropsBothBindings)
{
    List().GetItem(0)->Deinit();
    EXPECT_FALSE(List().HasAlarmProvider());
    EXPECT_FALSE(List().CanShowTrend());
    TAlarmState state;
    EXPECT_FALSE(List().GetAlarmByPassp(Head(1), state));
}

} // namespace
