/*
 * Drives the passport services of T_SXControl against the real passport store and polling groups,
 * while fakes stand in for the environment, the journal and the rights provider. The fixture
 * builds two connection groups with one passport in each, and a test then adds records to the
 * host's polling group, looks up a passport, opens a selection or writes a value, and reads back
 * what the fakes recorded. The open project, playback mode, journal and rights hooks are
 * process-wide, so a test that changes them affects the others unless they are put back.
 */
#include "hostfixture.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "qtgtest.h"

#include "sxcontrolhost.h"
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

using namespace scopix;

namespace {

// Heads in these tests are built as station, type, group, number. TPasspHead::make(0, 1, 7, 10) is
// therefore the analog passport T1 in group 7, and make(0, 2, 1, 3) is the discrete passport K3 in
// group 1. Changing an ID in SetUp means changing the heads in the tests as well.
class PasspServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PollingGroups().create();
        PasspStore().InitPasspStore();
        // Both groups must exist before the passports are built, because the GetConnectInfoByID
        // results below are dereferenced directly.
        addGroup(1, QStringLiteral("Котельная  [1000 ms]"));
        addGroup(7, QStringLiteral("Насосная  [500 ms]")); // Id above the group count
        auto a = std::make_unique<TAnalogParamInfo>();
        a->ID = 10;
        a->PasspCipher = QStringLiteral("T1");
        a->PasspName = QStringLiteral("Температура");
        a->Measure = QStringLiteral("°C");
        a->UpBorder = 100;
        a->CrashBorder.UpBorder = 95;
        PasspStore().GetConnectInfoByID(7)->AnalogPassportsList.push_back(std::move(a));
        auto d = std::make_unique<TDigitParamInfo>();
        d->ID = 3;
        d->PasspCipher = QStringLiteral("K3");
        d->PasspName = QStringLiteral("Клапан");
        PasspStore().GetConnectInfoByID(1)->DigitPassportsList.push_back(std::move(d));

        // The environment belongs to this host alone, but the journal and rights providers are
        // hooked in globally. Event groups are registered after the journal provider is set, and
        // again in TearDown after it is cleared, so the registration follows the provider in
        // force.
        host.SetEnvironment(&env);
        scopix::SetJournalProvider(&journal);
        scopix::SetRightsProvider(&rights);
        scopix::RegisterEventGroups();
        scopix::SetPlaybackMode(false);
    }
    void TearDown() override
    {
        scopix::SetPlaybackMode(false);
        // Here the host lets go of its polling group before the passports are freed. The tests
        // that close a project themselves free the passports first, so ProjectClosed has to work
        // in both orders, and also when it is called twice.
        host.ProjectClosed();
        FreePassports();
        // The providers are members of this fixture, so the global hooks must be cleared before
        // the fixture is destroyed.
        scopix::SetJournalProvider(nullptr);
        scopix::SetRightsProvider(nullptr);
        scopix::RegisterEventGroups();
    }
    // Returns void because the gtest ASSERT_ macros only compile in functions without a return
    // value. A negative index from AddConnectInfo counts as failure.
    static void addGroup(int id, const QString &name)
    {
        auto g = std::make_unique<TConnectInfo>();
        g->Id = id;
        g->Name = name;
        g->OPCServer = QStringLiteral("Нет");
        ASSERT_GE(PasspStore().AddConnectInfo(std::move(g)), 0);
    }

    // Members are destroyed in reverse order, so host goes first, while the environment, journal
    // and rights objects it was given still exist. Keep host last.
    FreshProject project;
    FakeEnvironment env;
    RecordingJournal journal;
    RecordingRights rights;
    T_SXControl host{QStringLiteral("/nonexistent/AlertLink.so")};
};

// Builds a bare record that belongs to no group. The kind follows the type in the head: 1 for
// analog and 2 for discrete. Callers add the value or State that their case needs.
TPassp valueRecord(TPasspHead head, std::uint8_t kind)
{
    TPassp p{};
    p.Head = head;
    p.ValueKind = kind;
    return p;
}

} // namespace

TEST_F(PasspServicesTest, HostGroupSharesRecordsPerFullHead)
{
    const TPasspHead head = TPasspHead::make(0, 1, 7, 10);
    // The first request creates the host's polling group as well as the record. A second request
    // with an equal head must return the same pointer rather than add a record, so the count below
    // is 2 after three calls.
    TPassp *first = host.AddPasspToGroup(head);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State, PasspStateNoConnection); // set by the polling group
    EXPECT_EQ(host.AddPasspToGroup(head), first);
    // Same station, type and number in another group: another passport.
    TPassp *other = host.AddPasspToGroup(TPasspHead::make(0, 1, 1, 10));
    EXPECT_NE(other, first);
    EXPECT_EQ(host.RecordCount(), 2);
    ASSERT_GE(host.PollHandle(), 0);
    // Group 1 has no analog passport 10: that record is kept but not polled.
    EXPECT_EQ(PollingGroups().group(host.PollHandle())->Records.size(), 1u);
    EXPECT_EQ(other->State, PasspStateNoConnection);

    // A record is recognised by its address in the host group, not by its content, so a local
    // TPassp is refused.
    TPassp copy{};
    EXPECT_TRUE(host.GetPasspState(first, copy));
    EXPECT_EQ(copy.Head, head);
    TPassp foreign{};
    EXPECT_FALSE(host.GetPasspState(&foreign, copy));
}

TEST_F(PasspServicesTest, AdjustModeAnswersNilAndEmptiesTheGroupKeepingItsHandle)
{
    ASSERT_NE(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    const int handle = host.PollHandle();
    // Setting the flag changes nothing in the group by itself; ModeChanged makes the host act on
    // it. The records go but the handle stays, and the same handle serves again once adjust mode
    // ends.
    scopix::OpenProject().AdjustMode = true;
    host.ModeChanged();
    EXPECT_EQ(host.PollHandle(), handle);
    EXPECT_EQ(host.RecordCount(), 0);
    EXPECT_TRUE(PollingGroups().group(handle)->Records.empty());
    EXPECT_EQ(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    EXPECT_EQ(host.RecordCount(), 0);
    TPassp copy{};
    EXPECT_FALSE(host.GetPasspState(nullptr, copy));

    scopix::OpenProject().AdjustMode = false;
    host.ModeChanged();
    EXPECT_NE(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    EXPECT_EQ(host.PollHandle(), handle);
}

// Handles can be given out again after a project closes. A host that remembered its old handle
// would then stop or clear a group belonging to somebody else, so ProjectClosed must reset the
// handle to -1 and forget the records.
TEST_F(PasspServicesTest, ProjectCloseDropsTheHostGroupSoTheNextProjectsGroupsAreSafe)
{
    ASSERT_NE(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    FreePassports();
    host.ProjectClosed();
    EXPECT_EQ(host.PollHandle(), -1);
    EXPECT_EQ(host.RecordCount(), 0);

    // Next project: a mnemo's group takes the first handle.
    PasspStore().InitPasspStore();
    addGroup(7, QStringLiteral("Насосная  [500 ms]"));
    auto a = std::make_unique<TAnalogParamInfo>();
    a->ID = 10;
    PasspStore().GetConnectInfoByID(7)->AnalogPassportsList.push_back(std::move(a));
    const int mnemoGroup = CreatePollingGroup(1000, 0, nullptr, nullptr);
    TPassp mnemoRecord = valueRecord(TPasspHead::make(0, 1, 7, 10), 1);
    AddParamToPollingGroup(mnemoGroup, &mnemoRecord);

    // Turning adjust mode on empties the host's own group. The host has none at this point, so the
    // mnemo's single record has to survive the switch.
    scopix::OpenProject().AdjustMode = true;
    host.ModeChanged(); // must not stop or clear the mnemo's group
    EXPECT_EQ(PollingGroups().group(mnemoGroup)->Records.size(), 1u);
    scopix::OpenProject().AdjustMode = false;
    host.ModeChanged();
    ASSERT_NE(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    // The host must get a new group of its own instead of joining the one that holds the first
    // handle.
    EXPECT_NE(host.PollHandle(), mnemoGroup);
    EXPECT_EQ(PollingGroups().group(mnemoGroup)->Records.size(), 1u);
}

TEST_F(PasspServicesTest, NewDataNotifiesExtensionsOutsideAdjustMode)
{
    TPassp *p = host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10));
    ASSERT_NE(p, nullptr);
    // Poll is called by hand because a QTimer fires only from a running event loop, and this test
    // never enters one.
    PollingGroups().group(host.PollHandle())->Poll();
    EXPECT_TRUE(host.NewData());
    // The tick consumes the new-data flag and sends one notification. The second tick has no poll
    // before it, so the list stays at one entry.
    host.PollTimerTick();
    EXPECT_FALSE(host.NewData());
    EXPECT_EQ(env.notified, QList<int>{7});
    host.PollTimerTick();
    EXPECT_EQ(env.notified.size(), 1);

    // In adjust mode the tick still clears the flag but notifies nobody, so old data does not
    // cause a notification later.
    PollingGroups().group(host.PollHandle())->Poll();
    scopix::OpenProject().AdjustMode = true;
    host.PollTimerTick();
    EXPECT_FALSE(host.NewData());
    EXPECT_EQ(env.notified.size(), 1);
}

// The result depends on the group, not on the passport. With a known group and a missing passport
// the call returns true, fills in the group name and leaves the caller's Cipher alone. With an
// unknown group it returns false and overwrites the texts, StationOSName included, with its
// "unknown" defaults.
TEST_F(PasspServicesTest, PasspInfoTable)
{
    struct Case
    {
        const char *name;
        TPasspHead head;
        bool result;
        QString typeName, cipher, group;
    } cases[] = {
        {"analog in a group with a large Id", TPasspHead::make(0, 1, 7, 10), true,
         QStringLiteral("аналоговый"), QStringLiteral("T1"), QStringLiteral("Насосная  [500 ms]")},
        {"discrete", TPasspHead::make(0, 2, 1, 3), true, QStringLiteral("дискретный"),
         QStringLiteral("K3"), QStringLiteral("Котельная  [1000 ms]")},
        {"missing passport", TPasspHead::make(0, 1, 1, 99), true,
         QStringLiteral("Тип параметра не известен"), QStringLiteral("caller's"),
         QStringLiteral("Котельная  [1000 ms]")},
        {"unknown group", TPasspHead::make(0, 1, 5, 10), false,
         QStringLiteral("Название типа паспорта неизвестно"),
         QStringLiteral("Шифр параметра неизвестен"), QStringLiteral("Имя группы неизвестно")},
        {"group 0", TPasspHead::make(0, 1, 0, 10), false,
         QStringLiteral("Название типа паспорта неизвестно"),
         QStringLiteral("Шифр параметра неизвестен"), QStringLiteral("Имя группы неизвестно")},
    };
    for (const Case &c : cases) {
        TPasspInfo info;
        // These two fields are filled beforehand to tell "left untouched" from "overwritten". For
        // number 99 in group 1 the cipher stays "caller's", while for group 5 it becomes the
        // default text.
        info.Cipher = QStringLiteral("caller's");
        info.StationOSName = QStringLiteral("os");
        EXPECT_EQ(host.GetPasspInfo(c.head, &info), c.result) << c.name;
        EXPECT_EQ(info.StationName, QStringLiteral("Имя станции неизвестно")) << c.name;
        EXPECT_EQ(info.PasspTypeName, c.typeName) << c.name;
        EXPECT_EQ(info.Cipher, c.cipher) << c.name;
        EXPECT_EQ(info.GroupName, c.group) << c.name;
        EXPECT_EQ(info.StationOSName,
                  c.result ? QStringLiteral("os") : QStringLiteral("Имя ОС станции неизвестно"))
            << c.name;
    }
    TPasspInfo info;
    host.GetPasspInfo(TPasspHead::make(0, 1, 7, 10), &info);
    EXPECT_EQ(info.Measure, QStringLiteral("°C"));
    EXPECT_EQ(info.UpBorder, 100.0f);
    EXPECT_EQ(info.CrashUp, 95.0f);
    EXPECT_FALSE(host.GetPasspInfo(TPasspHead::make(0, 1, 7, 10), nullptr));
}

// The requested kind is kept as the filter when there is no current passport, when its head is
// empty or when its kind agrees. A current passport of another kind widens the filter to 0: asking
// for 1 with the discrete K3 selected gives 0, so that K3 can still appear in the list.
TEST_F(PasspServicesTest, SelectPasspKeepsTheKindFilter)
{
    const TPasspHead analog = TPasspHead::make(0, 1, 7, 10);
    const TPasspHead digit = TPasspHead::make(0, 2, 1, 3);
    const TPasspHead empty;
    struct Case
    {
        const char *name;
        std::uint8_t valueType;
        const TPasspHead *current;
        std::uint8_t filter;
    } cases[] = {
        {"no current", 1, nullptr, 1}, {"empty current", 1, &empty, 1}, {"same kind", 2, &digit, 2},
        {"other kind", 1, &digit, 0},  {"any kind", 0, &analog, 0},
    };
    for (const Case &c : cases) {
        host.SelectPassp(c.valueType, c.current, true, 0);
        EXPECT_EQ(env.selectionFilter, c.filter) << c.name;
        EXPECT_EQ(env.selectionCurrent, c.current ? *c.current : empty) << c.name;
        EXPECT_TRUE(env.selectionMulti);
    }

    env.chosenHeads = {analog};
    env.confirmSelection = true;
    TPasspHeadPtrList *list = host.SelectPassp(1, nullptr, false, 0);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(*list->GetItem(0), analog);
    // The chosen head is still set in the fake, so the empty list comes from the cancelled dialog
    // alone. The caller gets an empty list to count, not a null pointer.
    env.confirmSelection = false;
    EXPECT_EQ(host.SelectPassports(1, &analog, false, 0)->Count(), 0); // cancelled
}

TEST_F(PasspServicesTest, WriteVariantsAskTheRightWithTheirModeAndPump)
{
    using Write = std::function<bool(T_SXControl &, TPassp *, QString &)>;
    // The expected right is written as name/mode: AC for analog records and DC for discrete ones,
    // with mode 0 when the extra flag is true and -1 otherwise. WriteP with both flags true asks
    // for no right at all. The WOPM variants are the ones that write without pumping messages.
    struct Case
    {
        const char *name;
        Write write;
        std::uint8_t kind;
        bool pump;
        QString asked; // empty: no rights check
    } cases[] = {
        {"WritePassport",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WritePassport(p, e); }, 1, true,
         QStringLiteral("AC/-1")},
        {"WritePasspWOPM",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WritePasspWOPM(p, e); }, 2, false,
         QStringLiteral("DC/-1")},
        {"WritePas mode",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WritePas(p, e, true); }, 1, true,
         QStringLiteral("AC/0")},
        {"WritePasWOPM mode",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WritePasWOPM(p, e, true); }, 2, false,
         QStringLiteral("DC/0")},
        {"WriteP skip",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WriteP(p, e, true, true); }, 1, true,
         QString()},
        {"WritePWOPM no skip",
         [](T_SXControl &h, TPassp *p, QString &e) { return h.WritePWOPM(p, e, false, false); }, 2,
         false, QStringLiteral("DC/-1")},
    };
    for (const Case &c : cases) {
        // The fakes append to their lists, so both are emptied for each case; otherwise the size
        // checks would count earlier writes.
        rights.asked.clear();
        env.writes.clear();
        // Kind 1 gives the head (0, 1, 7, 10) and kind 2 gives (0, 2, 1, 3), which are the two
        // passports from SetUp.
        TPassp p = valueRecord(
            TPasspHead::make(0, c.kind, c.kind == 1 ? 7 : 1, c.kind == 1 ? 10 : 3), c.kind);
        // A leftover State must not travel with the write: the environment has to receive 0. In
        // the same way, the old error text must be replaced by "OK".
        p.State = 40;
        QString err = QStringLiteral("stale");
        EXPECT_TRUE(c.write(host, &p, err)) << c.name;
        EXPECT_EQ(err, QStringLiteral("OK")) << c.name;
        EXPECT_EQ(rights.asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked}) << c.name;
        ASSERT_EQ(env.writes.size(), 1) << c.name;
        EXPECT_EQ(env.writes[0].State, 0) << c.name;
        EXPECT_EQ(env.writePumped, c.pump) << c.name;
        EXPECT_EQ(env.writeTimeout, 3000) << c.name;
    }
}

TEST_F(PasspServicesTest, WriteRefusalsAndJournalTexts)
{
    TPassp digit = valueRecord(TPasspHead::make(0, 2, 1, 3), 2);
    digit.setDigitByte(5); // any non-zero byte is True
    TPassp analog = valueRecord(TPasspHead::make(0, 1, 7, 10), 1);
    analog.setAnalogValue(12.5f);
    // Neither group 9 nor passport 300 exists, so the journal text has to fall back to the raw
    // numbers from the head: station 4, type 1, identifier 300.
    TPassp unknown = valueRecord(TPasspHead::make(4, 1, 9, 300), 1);
    unknown.setAnalogValue(-0.25f);

    struct Case
    {
        const char *name;
        TPassp *record;
        QString result;
        QString group, text;
    } cases[] = {
        {"discrete ok", &digit, QStringLiteral("OK"), QStringLiteral("Tarnis_Control"),
         QStringLiteral("В паспорт \"K3\" записано значение \"1\" (Имя станции неизвестно/"
                        "дискретный/3)")},
        {"analog ok", &analog, QStringLiteral("OK"), QStringLiteral("Tarnis_Control"),
         QStringLiteral("В паспорт \"T1\" записано значение 12.5 (Имя станции неизвестно/"
                        "аналоговый/10)")},
        {"analog failed", &analog, QStringLiteral("01h - Ошибка записи"),
         QStringLiteral("Tarnis_Debug"),
         QStringLiteral("В паспорт \"T1\" (Имя станции неизвестно/аналоговый/10) не удалось "
                        "записать 12.5 (01h - Ошибка записи)")},
        {"unknown passport failed", &unknown, QStringLiteral("Не выбран паспорт"),
         QStringLiteral("Tarnis_Debug"),
         QStringLiteral("В паспорт (Станция 4/Тип 1/Идентификатор 300) не удалось записать "
                        "-0.25 (Не выбран паспорт)")},
    };
    // The environment's answer is both the error text and the verdict: only "OK" counts as
    // success. A success is journalled under Tarnis_Control and a failure under Tarnis_Debug, with
    // exactly one entry either way.
    for (const Case &c : cases) {
        journal.entries.clear();
        env.writeResult = c.result;
        QString err;
        EXPECT_EQ(host.WritePassport(c.record, err), c.result == QLatin1String("OK")) << c.name;
        EXPECT_EQ(err, c.result) << c.name;
        ASSERT_EQ(journal.entries.size(), 1) << c.name;
        EXPECT_EQ(journal.entries[0].group, c.group) << c.name;
        EXPECT_EQ(journal.entries[0].text, c.text) << c.name;
        EXPECT_EQ(journal.entries[0].user, QStringLiteral("оператор")) << c.name;
        EXPECT_FALSE(scopix::PasspWriteInProgress());
    }

    journal.entries.clear();
    env.writes.clear();
    // Only the analog right is refused, so the same call fails for the analog record and passes
    // for the discrete one.
    rights.refused << QStringLiteral("AC");
    env.writeResult = QStringLiteral("OK");
    QString err;
    EXPECT_FALSE(host.WritePas(&analog, err, false));
    EXPECT_EQ(err, QStringLiteral("Аутентификация - Управление запрещено"));
    EXPECT_TRUE(host.WritePas(&digit, err, false)); // DC is still granted

    // The discrete write just above was recorded, so the list is emptied here; the two isEmpty
    // checks below rely on it.
    env.writes.clear();
    scopix::SetPlaybackMode(true);
    err = QStringLiteral("stale");
    EXPECT_FALSE(host.WriteP(&digit, err, false, true));
    EXPECT_EQ(err, QStringLiteral("В режиме просмотра истории управление запрещено"));
    EXPECT_TRUE(env.writes.isEmpty());
    scopix::SetPlaybackMode(false);

    // A null record returns false with an empty error text, so the old text is cleared rather than
    // left to be mistaken for a reason.
    err = QStringLiteral("stale");
    EXPECT_FALSE(host.WritePassport(nullptr, err));
    EXPECT_TRUE(err.isEmpty());
    EXPECT_FALSE(host.WritePassportFromThread(&digit));
    EXPECT_FALSE(host.WritePasFromThread(&digit));
    EXPECT_FALSE(host.WritePFromThread(&digit, 1));
    EXPECT_TRUE(env.writes.isEmpty()); // the thread variants write nothing
}

// The flag can only be seen from inside the write, so the environment samples it there and then
// throws. The host must turn the exception into a "03h" error text and still lower the flag, or
// later code would believe that a write is running.
TEST_F(PasspServicesTest, WriteFlagIsSetOnlyWhileTheWriteWaits)
{
    struct WatchingEnv : FakeEnvironment
    {
        QString WritePasspValue(TPassp &, int, const std::function<void()> &) override
        {
            seen = scopix::PasspWriteInProgress();
            throw std::runtime_error("lost");
        }
        bool seen = false;
    } watching;
    host.SetEnvironment(&watching);
    TPassp p = valueRecord(TPasspHead::make(0, 1, 7, 10), 1);
    QString err;
    EXPECT_FALSE(host.WritePassport(&p, err));
    EXPECT_TRUE(watching.seen);
    EXPECT_FALSE(scopix::PasspWriteInProgress());
    EXPECT_EQ(err, QStringLiteral("03h - Ошибка записи !"));
}

TEST_F(PasspServicesTest, ProjectCloseEndsPlaybackSoTheNextProjectCanWrite)
{
    // StartPlaybackMode does nothing without a current mnemo, so this object must exist before the
    // call.
    CurrentMnemo current;
    host.StartPlaybackMode();
    ASSERT_TRUE(scopix::PlaybackMode());
    FreePassports();
    host.ProjectClosed();
    EXPECT_FALSE(scopix::PlaybackMode());
    EXPECT_FALSE(host.IsPlaybackMode());

    // A playback flag left over from the closed project would refuse this write.
    TPassp p = valueRecord(TPasspHead::make(0, 1, 7, 10), 1);
    QString err;
    EXPECT_TRUE(host.WritePassport(&p, err));
    EXPECT_EQ(err, QStringLiteral("OK"));
}

// AddPasspToGroup reads the adjust flag itself, without a ModeChanged call, and returns before
// creating a group. The handle is therefore still -1, unlike when adjust mode is switched on later
// and an existing handle is kept.
TEST_F(PasspServicesTest, AdjustModeFromTheStartCreatesNoHostGroup)
{
    scopix::OpenProject().AdjustMode = true;
    EXPECT_EQ(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    EXPECT_EQ(host.PollHandle(), -1);
    EXPECT_EQ(host.RecordCount(), 0);
}

TEST_F(PasspServicesTest, HostGroupFollowsTheProjectsPollingPeriod)
{
    host.PollPeriodChanged(); // no group yet: nothing to change
    EXPECT_EQ(host.PollHandle(), -1);
    ASSERT_NE(host.AddPasspToGroup(TPasspHead::make(0, 1, 7, 10)), nullptr);
    // The pointer is kept across the change to show that the running group's timer is adjusted in
    // place. The interval is the project's polling period, 250 and then 700, not the 500 ms in the
    // name of group 7.
    TPollingGroup *group = PollingGroups().group(host.PollHandle());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Timer->interval(), 250);
    EXPECT_TRUE(group->Timer->isActive());
    scopix::OpenProject().Options.PollingPeriod = 700;
    host.PollPeriodChanged();
    EXPECT_EQ(group->Timer->interval(), 700);
}

// Playback is checked before anything else happens: no right is asked, nothing is journalled, and
// State keeps its 40, whereas an accepted write reaches the environment with State 0.
TEST_F(PasspServicesTest, PlaybackRefusesBeforeTheRightIsAskedOrAnythingIsJournalled)
{
    TPassp p = valueRecord(TPasspHead::make(0, 1, 7, 10), 1);
    p.State = 40;
    scopix::SetPlaybackMode(true);
    QString err;
    EXPECT_FALSE(host.WritePassport(&p, err));
    EXPECT_EQ(err, QStringLiteral("В режиме просмотра истории управление запрещено"));
    EXPECT_TRUE(rights.asked.isEmpty());
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_TRUE(env.writes.isEmpty());
    EXPECT_EQ(p.State, 40);
}
