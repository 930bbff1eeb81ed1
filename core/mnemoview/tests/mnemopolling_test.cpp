// The polling part of a mnemo on its own: records registered for subscribers
// without any widget, polled from a store, handed out by the refresh.

#include "mnemopolling.h"

#include "passpstore.h"
#include "pollinggroups.h"

#include "qtgtest.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// A subscriber that is no control: it notes what each refresh hands it.
class FakeSubscriber : public TMnemoItem, public IMOPassp
{
public:
    // There is no control to query, so the item offers its own IMOPassp side through Intf().
    FakeSubscriber() { m_intf.Passp = this; }
    int QueryInterface(const QUuid &, void **) override { return -1; }
    void AddAllPasspsToGroups(const TAddPasspFunc &) override {}
    void PasspsChanged(TPasGroup group, const TGetPasspFunc &get,
                       const TGetPasspErrorTextFunc &text) override
    {
        // A missing record ends the test before get is called and is noted as state -1, the same
        // as a refused read. The text callback is asked in both cases, so it has to cope with a
        // null record.
        TPassp copy{};
        seen.push_back({group, record && get(record, copy) ? int(copy.State) : -1});
        lastText = text(record);
    }

    QWidget *Control() const override { return nullptr; }
    const TMOInterfaces &Intf() const override { return m_intf; }
    QUuid ID() const override { return {}; }
    QString Name() const override { return {}; }
    void SetName(const QString &) override {}
    QRectF Bounds() const override { return {}; }
    void SetBounds(const QRectF &) override {}
    void SetScale(double) override {}
    bool SaveToXML(QDomElement) override { return false; }
    void LoadFromXML(const QDomElement &, bool) override {}
    void SetID(const QUuid &) override {}

    TPassp *record = nullptr;
    std::vector<std::pair<int, int>> seen; // group, state read
    QString lastText;

private:
    TMOInterfaces m_intf;
};

class PollingPart : public ::testing::Test
{
protected:
    // One group, Id 1, with one analog parameter, ID 5, in the normal state: exactly what head
    // addresses. A change to either number here needs the same change in head, or the tests
    // register something the store does not hold.
    void SetUp() override
    {
        store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 1;
        auto a = std::make_unique<TAnalogParamInfo>();
        a->ID = 5;
        a->State = PasspStateNormal;
        a->Value = 12.5f;
        g->AnalogPassportsList.push_back(std::move(a));
        store.AddConnectInfo(std::move(g));
        list.create();
    }
    // Stands in for the polling itself, so a test decides which group has fresh data before a
    // Tick. A handle without a group is passed over silently.
    void Poll(bool fast)
    {
        if (TPollingGroup *g = list.group(part.Handle(fast)))
            g->Poll();
    }

    // The order of these members matters: list refers to store and part's callback refers to list,
    // so destruction in reverse order takes part down first and store last.
    TPasspStore store;
    TPollingGroupList list{store};
    TMnemoPolling part{[this]() -> TPollingGroupList & { return list; }, [] { return 500; }};
    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 1, 5);
};

// Two subscribers ask for the same passport in different groups. They share one record, yet a
// refresh must tell only the subscriber whose own group was polled.
TEST_F(PollingPart, RefreshHandsEachGroupsNewValuesToItsOwnSubscribers)
{
    FakeSubscriber normal, fast;
    part.SetBinding(&normal);
    // Register takes no subscriber argument: the binding set just before decides who is listed for
    // the record, so the two calls must stay in pairs.
    normal.record = part.Register(head, false).Record;
    part.SetBinding(&fast);
    fast.record = part.Register(head, true).Record;
    part.SetBinding(nullptr);
    ASSERT_EQ(normal.record, fast.record);
    EXPECT_EQ(part.RecordCount(), 1);
    EXPECT_EQ(part.Subscribers(false), std::vector<TMnemoItem *>{&normal});
    EXPECT_EQ(part.Subscribers(true), std::vector<TMnemoItem *>{&fast});

    part.Tick(); // no data yet: nobody is told
    EXPECT_TRUE(normal.seen.empty());
    EXPECT_TRUE(fast.seen.empty());

    Poll(false);
    EXPECT_TRUE(part.NewData(false));
    part.Tick();
    // Group 0 is the one registered with fast false; the state is read back through the get
    // callback, so it proves the polled value arrived as well as the notice.
    EXPECT_EQ(normal.seen, (std::vector<std::pair<int, int>>{{0, PasspStateNormal}}));
    EXPECT_TRUE(fast.seen.empty());

    Poll(true);
    part.Tick();
    EXPECT_EQ(fast.seen, (std::vector<std::pair<int, int>>{{1, PasspStateNormal}}));
    // Still one entry after a second Tick: data already handed out is not handed out again when
    // only the other group has news.
    EXPECT_EQ(normal.seen.size(), 1u);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// Clear stops the refresh and forgets records and subscribers, while the group handle survives
// until Release.
TEST_F(PollingPart, ClearingForAdjustModeDropsRecordsButKeepsTheGroups)
{
    FakeSubscriber s;
    part.SetBinding(&s);
    s.record = part.Register(head, false).Record;
    part.SetBinding(nullptr);
    part.Start();
    EXPECT_TRUE(part.RefreshActive());
    // Kept in a local because part answers -1 after Release, and the group is looked up once more
    // by its old handle.
    const int handle = part.Handle(false);

    part.Clear();
    EXPECT_FALSE(part.RefreshActive());
    EXPECT_EQ(part.Handle(false), handle);
    EXPECT_EQ(part.RecordCount(), 0);
    EXPECT_TRUE(part.Subscribers(false).empty());
    TPassp copy{};
    EXPECT_FALSE(part.GetValue(s.record, copy)); // a record of before is no longer answered
    EXPECT_EQ(part.ErrorText(s.record), QStringLiteral("Ошибка!"));

    part.Release();
    EXPECT_EQ(part.Handle(false), -1);
    // Either outcome counts as released: the list no longer knows the handle, or it keeps the
    // entry marked Free.
    const TPollingGroup *freed = list.group(handle);
    EXPECT_TRUE(!freed || freed->Free);
}

} // namespace
