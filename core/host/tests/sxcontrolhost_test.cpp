/*
 * Checks the general services of T_SXControl: finding interfaces by GUID, file dialogs, settings
 * nodes, alarms, playback, trends, colours, events and the passport information window. Each test
 * calls the host directly and compares its answer with what the fake environment, journal or
 * rights provider was told to return or has recorded. Playback mode, the project options and the
 * settings are process-wide, so tests change them around their calls and the fixture or the test
 * puts shared values back.
 */
#include "hostfixture.h"
#include "moiintf.h"
#include "openproject.h"
#include "qtgtest.h"

#include "settings.h"
#include "sxcontrolhost.h"
#include <gtest/gtest.h>

#include <QWidget>

#include <set>

using namespace scopix;

namespace {

// One row per GUID: the address that the interface should have inside the host, and the address
// that a lookup returned.
struct Answer
{
    QUuid iid;
    void *expected;
    void *viaService; // the same GUID asked through that service's own slot 0
};

// Walks the listed interfaces with a fold over the comma operator, running the lambda once per
// type. Each GUID is asked twice, through ISXAdjustMode and through the service itself, because a
// client may start from any interface it holds and must reach the same address.
template <class... Intfs> void collect(T_SXControl &host, std::vector<Answer> &out)
{
    (
        [&] {
            // The cast yields the address of this interface's own part of the host. Under multiple
            // inheritance it can differ from the address of the host, so it must be taken before
            // converting to void pointer.
            auto *intf = static_cast<Intfs *>(&host);
            for (const QUuid &g : Intfs::IIDs) {
                void *p = nullptr;
                static_cast<IInterface *>(static_cast<ISXAdjustMode *>(&host))
                    ->QueryInterface(g, &p);
                void *q = nullptr;
                intf->QueryInterface(g, &q);
                out.push_back({g, static_cast<void *>(intf), q});
                EXPECT_EQ(p, static_cast<void *>(intf)) << g.toString().toStdString();
            }
        }(),
        ...);
}

// Unlike the passport tests, this fixture fills no passport groups, so the services here run
// without any passports set up by it. The host is declared last and is destroyed before the fakes
// it uses.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetEnvironment(&env);
        scopix::SetJournalProvider(&journal);
        scopix::SetRightsProvider(&rights);
        scopix::RegisterEventGroups();
        scopix::SetPlaybackMode(false);
    }
    void TearDown() override
    {
        scopix::SetPlaybackMode(false);
        // The hooks point at members of this fixture and must be cleared before those are
        // destroyed.
        scopix::SetJournalProvider(nullptr);
        scopix::SetRightsProvider(nullptr);
        scopix::RegisterEventGroups();
    }
    FreshProject project;
    FakeEnvironment env;
    RecordingJournal journal;
    RecordingRights rights;
    T_SXControl host{QStringLiteral("/nonexistent/AlertLink.so")};
};

} // namespace

TEST_F(HostTest, EveryServiceGuidAnswersItsChainsInterface)
{
    std::vector<Answer> answers;
    collect<ISXAdjustMode, ISXTrends, ISXStations, ISXPasspPolling, ISXPrint, ISXFloatForm,
            ISXGardex, ISXSamples, ISXHistoryDB, ISXWriteP, ISXApplication, ISXWritePas,
            ISXPlayback, ISXReboot, ISXAlarmsSubscription, ISXAlarms, ISXErrorStrings,
            ISXMnemoObjectInformation, ISXExtensionsSettings, ISXTransparency, ISXMnemoLoadErrors,
            ISXEvents, ISXDockSites, ISXPasspWrite, ISXPasspSel, ISXProjectInfo, ISXOpenDialog,
            ISXFontDialog, ISXColorDialog, ISXMnemoDialog, ISXIBCriticalSection>(host, answers);
    // The 31 listed interfaces answer to 46 GUIDs, so some have several. The distinct count below
    // must be the same number, which shows that no two services share a GUID. Adding a GUID to a
    // listed interface means raising both numbers.
    ASSERT_EQ(answers.size(), 46u);
    std::set<QString> distinct;
    for (const Answer &a : answers) {
        distinct.insert(a.iid.toString());
        EXPECT_EQ(a.viaService, a.expected) << a.iid.toString().toStdString();
    }
    EXPECT_EQ(distinct.size(), 46u);

    // An interface with several GUIDs has one address, so clients asking by its first or its last
    // GUID get the same pointer.
    void *oldest = nullptr, *newest = nullptr;
    EXPECT_EQ(host.QueryInterface(ISXPasspSel::IIDs.front(), &oldest), 0);
    EXPECT_EQ(host.QueryInterface(ISXPasspSel::IIDs.back(), &newest), 0);
    EXPECT_EQ(oldest, newest);

    // The pointer starts non-null to show that a failed lookup writes nullptr instead of leaving
    // the old value. IMOAdjust::IID is a genuine interface GUID, but one that the host does not
    // answer.
    void *none = reinterpret_cast<void *>(1);
    for (const QUuid &unknown : {QUuid(), QUuid::createUuid(), IMOAdjust::IID}) {
        EXPECT_NE(host.QueryInterface(unknown, &none), 0);
        EXPECT_EQ(none, nullptr);
    }
}

// These slots have no history database or passport browser behind them, yet callers still get
// fixed answers. Calls with a database result return SXNoHistoryDB, time conversions give 0.0, and
// GetPassportsInGroup returns an empty list that can be counted without a null check.
TEST_F(HostTest, HistoryAndBrowseSlotsAnswerTheirConstants)
{
    TPasspHead head;
    TSXDBParam param;
    int ids[1] = {1};
    EXPECT_EQ(host.SelectDB(), QString());
    EXPECT_EQ(host.LocalTimeToUTC(45000.5), 0.0);
    EXPECT_EQ(host.UTCToLocalTime(45000.5), 0.0);
    const int noDb[] = {
        host.GetDBParamByPasspEx(head, param),
        host.GetDBParamsOneSampleExUTC("s", 1, ids, 1.0, 1, 0, 0, nullptr, nullptr),
        host.GetDBParamByPassp(head, param),
        host.GetDBInfo("s", nullptr),
        host.GetDBParamsLimitedDataUTC("s", 1, ids, 0, 1, 5, nullptr),
        host.AddSampleUTC(head, 1.0, 2.0),
        host.DeleteSampleUTC(head, 1.0),
    };
    for (int r : noDb)
        EXPECT_EQ(r, SXNoHistoryDB);

    EXPECT_EQ(host.SelectFlowlet(), 0);
    EXPECT_EQ(host.EnumPassp(1, 2), 0);
    EXPECT_EQ(host.ChangeBrowsePos(7), 1);
    EXPECT_EQ(host.SetBrowsePos(QStringLiteral("x")), 1);
    EXPECT_EQ(host.GetGroupName(3), QString());
    EXPECT_EQ(host.GetImageList(), nullptr);
    EXPECT_EQ(host.GetPassportsInGroup(QStringLiteral("g"))->Count(), 0);
}

TEST_F(HostTest, SelectFileUsesDefaultsAndRemembersTheFolderOfTheLastChoice)
{
    QString name = QStringLiteral("old.txt");
    env.chooseFile = QStringLiteral("/data/first/a.dat");
    // Empty filter and title arguments are replaced by defaults, while the given start folder and
    // the current name go to the dialog unchanged.
    ASSERT_TRUE(host.SelectFile(name, QString(), QString(), QStringLiteral("/start")));
    EXPECT_EQ(name, QStringLiteral("/data/first/a.dat"));
    EXPECT_EQ(env.shownDialogs[0].Filter, QStringLiteral("All (*.*)|*.*"));
    EXPECT_EQ(env.shownDialogs[0].Title, QStringLiteral("Выберите файл"));
    EXPECT_EQ(env.shownDialogs[0].InitialDir, QStringLiteral("/start"));
    EXPECT_EQ(env.shownDialogs[0].FileName, QStringLiteral("old.txt"));

    env.chooseFile.clear(); // cancelled: the name stays
    QString second = QStringLiteral("keep");
    // With no start folder given, the dialog opens in the folder of the last confirmed file:
    // "/data/first/a.dat" leaves "/data/first".
    EXPECT_FALSE(
        host.SelectFile(second, QStringLiteral("T|*.t"), QStringLiteral("Мой"), QString()));
    EXPECT_EQ(second, QStringLiteral("keep"));
    EXPECT_EQ(env.shownDialogs[1].InitialDir, QStringLiteral("/data/first"));
    EXPECT_EQ(env.shownDialogs[1].Filter, QStringLiteral("T|*.t"));
    EXPECT_EQ(env.shownDialogs[1].Title, QStringLiteral("Мой"));

    QString image;
    host.SelectImage(image, QString(), QString(), QString());
    EXPECT_TRUE(env.shownPicture[2]);
    EXPECT_EQ(env.shownDialogs[2].Title, QStringLiteral("Выберите изображение"));
    EXPECT_TRUE(env.shownDialogs[2].Filter.startsWith(QStringLiteral("All (")));
    EXPECT_TRUE(env.shownDialogs[2].Filter.contains(QStringLiteral("*.png")));
    // The picture dialog keeps its own folder.
    EXPECT_TRUE(env.shownDialogs[2].InitialDir.isEmpty());
}

// Asking twice for the same name must give the same element. QDomElement is a handle to a shared
// node, so an attribute set through the first handle shows up through the second, and the document
// contains only one "Ext".
TEST_F(HostTest, SettingsNodeIsCreatedOnceAndNullWithoutDocument)
{
    QDomElement node;
    host.GetSettingsXMLNodeIntf(QStringLiteral("Ext"), node);
    EXPECT_TRUE(node.isNull());

    env.settings.setContent(QStringLiteral("<Settings><Mnemos/></Settings>"));
    host.GetSettingsXMLNodeIntf(QStringLiteral("Ext"), node);
    ASSERT_FALSE(node.isNull());
    node.setAttribute(QStringLiteral("a"), 1);
    QDomElement again;
    host.GetSettingsXMLNodeIntf(QStringLiteral("Ext"), again);
    EXPECT_EQ(again.attribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(env.settings.documentElement().elementsByTagName(QStringLiteral("Ext")).count(), 1);

    // A name with spaces is not a valid XML element name. The node still holds the "Ext" element
    // from before, so the call must reset it to null.
    host.GetSettingsXMLNodeIntf(QStringLiteral("not a name"), node);
    EXPECT_TRUE(node.isNull());
}

TEST_F(HostTest, AlarmServicesNeedAProviderAndRefuseAcknowledgeDuringPlayback)
{
    ListedMnemo listed;
    const QUuid mnemo = listed.id;
    listed.ParamList().AddParamAddr(1, 1, 2, 10);
    listed.ParamList().AddParamAddr(1, 1, 2, 11);
    // The pairs are Active and CheckedBack: 10 is already acknowledged and 11 is not. A mnemo
    // counts as alarming only while one of its parameters is active and unacknowledged, so
    // acknowledging 11 silences it although both stay active.
    env.alarms.insert(10, {true, true});
    env.alarms.insert(11, {true, false});
    const TPasspHead head = TPasspHead::make(1, 1, 2, 10);

    EXPECT_FALSE(host.IsMnemoAlarming(mnemo));
    EXPECT_EQ(host.SwitchAlarmCheckBack(head), 0);

    env.alarmProvider = true;
    EXPECT_TRUE(host.IsMnemoAlarming(mnemo)); // 11 is active and not acknowledged
    EXPECT_FALSE(host.IsMnemoAlarming(QUuid::createUuid()));
    env.alarms[11].CheckedBack = true;
    EXPECT_FALSE(host.IsMnemoAlarming(mnemo));
    EXPECT_EQ(host.SwitchAlarmCheckBack(head), 5);
    EXPECT_EQ(host.CheckBackAlarm(head, 9), 9);

    // The provider is still bound here, so the zeros come from playback alone. Acknowledging now
    // would touch live alarms while the user is looking at history.
    scopix::SetPlaybackMode(true);
    EXPECT_EQ(host.SwitchAlarmCheckBack(head), 0);
    EXPECT_EQ(host.CheckBackAlarm(head, 9), 0);
}

TEST_F(HostTest, PlaybackServiceSetsAndClearsThePlaybackFlag)
{
    host.StartPlaybackMode(); // no current mnemo: nothing starts
    EXPECT_FALSE(host.IsPlaybackMode());
    CurrentMnemo current;
    host.StartPlaybackMode();
    EXPECT_EQ(current.workers, 1);
    EXPECT_TRUE(current.mnemo.InPlayback());
    EXPECT_TRUE(host.IsPlaybackMode());
    EXPECT_TRUE(scopix::PlaybackMode());
    host.StopPlaybackMode();
    EXPECT_FALSE(current.mnemo.InPlayback());
    EXPECT_FALSE(host.IsPlaybackMode());
}

TEST_F(HostTest, TrendsAreShownOnlyWithABoundViewer)
{
    const TPasspHead head = TPasspHead::make(1, 1, 2, 3);
    EXPECT_FALSE(host.CanShowTrend());
    // Without a viewer the request is dropped silently. With one, the single head is passed on as
    // an array of one element.
    host.ShowTrend(head, 1, 2, 3);
    EXPECT_TRUE(env.trends.isEmpty());
    env.trendViewer = true;
    host.ShowTrend(head, 1, 2, 3);
    ASSERT_EQ(env.trends.size(), 1);
    EXPECT_EQ(env.trends[0], TPasspHeadArray{head});
}

TEST_F(HostTest, ControlsOutsideALoadingMnemoGetNoLoadErrorOrGuid)
{
    // The parent is a plain widget, not a mnemo being loaded. It owns the control and deletes it
    // at the end of the test.
    QWidget mnemo;
    QWidget *control = new QWidget(&mnemo);
    EXPECT_FALSE(host.IsMnemoLoading(nullptr));
    EXPECT_FALSE(host.AddMnemoLoadError(control, QStringLiteral("x")));
    // Each id starts as a random GUID, so a null afterwards proves that the call cleared it rather
    // than left it alone.
    QUuid id = QUuid::createUuid();
    host.GetMnemoObjectGUID(nullptr, id);
    EXPECT_TRUE(id.isNull());
    id = QUuid::createUuid();
    host.ParentMnemoID(control, id);
    EXPECT_TRUE(id.isNull());
    id = QUuid::createUuid();
    host.GetCurrentMnemoID(id);
    EXPECT_TRUE(id.isNull());
}

TEST_F(HostTest, ProjectFolderAndAlarmColours)
{
    QString folder;
    host.GetProjectFolder(folder);
    EXPECT_EQ(folder, QString());
    // The folder keeps its trailing slash, so callers can append a file name directly. Without a
    // project file name it is an empty string.
    scopix::OpenProject().FileName = QStringLiteral("/work/projects/Plant.sxp");
    host.GetProjectFolder(folder);
    EXPECT_EQ(folder, QStringLiteral("/work/projects/"));
    scopix::OpenProject().Reset();

    scopix::TProjectOptions &o = scopix::OpenProject().Options;
    o.NormalColor = 10;
    o.PMIColor = 11;
    o.PMAColor = 12;
    o.AMIColor = 13;
    o.AMAColor = 14;
    // Statuses 1 to 4 map to the four alarm colours in the order set above. Status 0 and the
    // out-of-range 5 both give NormalColor, which is 10 here.
    const std::pair<int, TColor> table[] = {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 10}};
    for (auto [status, colour] : table)
        EXPECT_EQ(host.GetAlarmColor(std::uint8_t(status)), colour) << status;
}

TEST_F(HostTest, TransparencyAndTaskbarComeFromTheSettings)
{
    // The settings are global and TearDown does not restore them, so the test keeps a copy and
    // puts it back at the end.
    const scopix::TSettings saved = scopix::Settings();
    scopix::Settings().AlphaBlend = true;
    scopix::Settings().AlphaBlendValue = 180;
    scopix::Settings().PopUpFormHasTaskbarButton = true;
    EXPECT_TRUE(host.GetCurrentAlphaBlend());
    EXPECT_EQ(host.GetCurrentAlphaBlendValue(), 180);
    EXPECT_TRUE(host.FloatFormHasTaskbarButton());
    scopix::Settings() = saved;
}

TEST_F(HostTest, EventsAndRightsGoThroughTheHooks)
{
    EXPECT_EQ(host.AddEventToDisControlGroup(QStringLiteral("d")), 1);
    EXPECT_EQ(host.AddEventToAnalogControlGroupUsr(QStringLiteral("a"), QStringLiteral("u")), 1);
    // The returned number identifies the group in later calls, while the journal entry carries the
    // group's name, "Ext".
    const int group = host.OpenUserEventsGroup(QStringLiteral("Ext"), QStringLiteral("desc"));
    EXPECT_EQ(host.AddToUserEventsGroup(group, QStringLiteral("e")), 1);
    ASSERT_EQ(journal.entries.size(), 3);
    EXPECT_EQ(journal.entries[0].group, QStringLiteral("Tarnis_DControl"));
    EXPECT_EQ(journal.entries[1].group, QStringLiteral("Tarnis_AControl"));
    EXPECT_EQ(journal.entries[1].user, QStringLiteral("u"));
    EXPECT_EQ(journal.entries[2].group, QStringLiteral("Ext"));
    // The id starts non-null to show that AddAlarm resets it to null.
    QUuid id = QUuid::createUuid();
    host.AddAlarm(group, QStringLiteral("t"), QStringLiteral("u"), id, 1, 2);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(host.ClearUserEventsGroup(group));
    EXPECT_TRUE(host.SelectEventsGroup(group));

    // The check is recorded as right/mode whether it is granted or refused, so both calls appear
    // in the list.
    rights.refused << QStringLiteral("EngMnem");
    EXPECT_FALSE(host.GardexCheckAction(QStringLiteral("EngMnem"), -1));
    EXPECT_TRUE(host.GardexCheckAction(QStringLiteral("EditMode"), 0));
    EXPECT_EQ(rights.asked,
              (QStringList{QStringLiteral("EngMnem/-1"), QStringLiteral("EditMode/0")}));
    QString user;
    host.GardexGetUserName(user);
    EXPECT_EQ(user, QStringLiteral("оператор"));
}

TEST_F(HostTest, PasspInfoWindowFollowsAdjustModeAndTheHideSetting)
{
    const TPasspHead head = TPasspHead::make(0, 1, 7, 10);
    // The old window is closed before the new one is shown, so a successful call leaves two
    // entries: "close", then "show" with passport number 10 at position 5,6. The order of the two
    // is part of the check.
    const QStringList shown{QStringLiteral("close"), QStringLiteral("show 10 5,6")};
    // A null head wins over everything else and does not even close the window. After that,
    // HidePasspInfoForm counts only in run mode; adjust mode shows the window regardless.
    struct Case
    {
        const char *name;
        bool withHead, adjust, hide;
        QStringList expected;
    } cases[] = {
        {"no head", false, true, false, {}},
        {"run mode, hidden", true, false, true, {}},
        {"run mode, shown", true, false, false, shown},
        {"adjust mode ignores the setting", true, true, true, shown},
    };
    const scopix::TSettings saved = scopix::Settings();
    for (const Case &c : cases) {
        env.infoWindow.clear();
        scopix::OpenProject().AdjustMode = c.adjust;
        scopix::Settings().HidePasspInfoForm = c.hide;
        host.ShowPasspInfo(c.withHead ? &head : nullptr, 5, 6);
        EXPECT_EQ(env.infoWindow, c.expected) << c.name;
    }
    scopix::Settings() = saved;
    env.infoWindow.clear();
    host.ClosePasspInfo();
    EXPECT_EQ(env.infoWindow, QStringList{QStringLiteral("close")});
}

// The state is an output that callers may reuse, so each path has to write both fields. In
// playback the call returns true but reports no alarm, even though the environment holds an active
// record for 11.
TEST_F(HostTest, GetAlarmSetsTheStateOnEveryAnswer)
{
    env.alarms.insert(11, {true, false});
    struct Case
    {
        const char *name;
        bool provider, playback;
        int passp;
        bool result, active, checkedBack;
    } cases[] = {
        {"no provider", false, false, 11, false, false, false},
        {"provider, alarm", true, false, 11, true, true, false},
        {"provider, no record", true, false, 12, false, false, false},
        {"playback", true, true, 11, true, false, false},
    };
    for (const Case &c : cases) {
        env.alarmProvider = c.provider;
        scopix::SetPlaybackMode(c.playback);
        TAlarmState state{true, true}; // left over from an earlier call
        EXPECT_EQ(host.GetAlarm(TPasspHead::make(1, 1, 2, std::uint16_t(c.passp)), state), c.result)
            << c.name;
        EXPECT_EQ(state.Active, c.active) << c.name;
        EXPECT_EQ(state.CheckedBack, c.checkedBack) << c.name;
    }

    // The same active, unacknowledged alarm 11 makes the mnemo alarming in live mode and not in
    // playback, which matches the inactive state that GetAlarm reports there.
    ListedMnemo listed;
    const QUuid mnemo = listed.id;
    listed.ParamList().AddParamAddr(1, 1, 2, 11);
    env.alarmProvider = true;
    scopix::SetPlaybackMode(false);
    EXPECT_TRUE(host.IsMnemoAlarming(mnemo));
    scopix::SetPlaybackMode(true);
    EXPECT_FALSE(host.IsMnemoAlarming(mnemo));
}
