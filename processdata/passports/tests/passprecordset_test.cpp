/*
 * Registers passport heads with a record set and checks which record comes back, whether a polling
 * group takes it up and when the set lets it go. The fixture puts analog passport 10 of group 2
 * into a store and creates two polling groups on top of it. The tests then pass heads through
 * Register and read the outcome from the returned record, the set and the size of the group's
 * Records.
 */
#include "passprecordset.h"

#include "passpstore.h"
#include "pollinggroups.h"

#include <gtest/gtest.h>

using namespace scopix;

namespace {

class RecordSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 2;
        auto a = std::make_unique<TAnalogParamInfo>();
        a->ID = 10;
        g->AnalogPassportsList.push_back(std::move(a));
        store.AddConnectInfo(std::move(g));
        polling.create();
        normal = polling.CreatePollingGroup(500, 0, {}, {});
        fast = polling.CreatePollingGroup(20, 0, {}, {});
    }
    int params(int handle) const { return int(polling.group(handle)->Records.size()); }

    TPasspStore store;
    // Must stay below store: members are constructed in declaration order, and this one takes the
    // store.
    TPollingGroupList polling{store};
    TPasspRecordSet set;
    int normal = -1, fast = -1;
};

TEST_F(RecordSet, OneRecordPerHeadOfferedOncePerGroup)
{
    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 2, 10);
    const auto first = set.Register(polling, normal, head);
    const auto again = set.Register(polling, normal, head);
    const auto inFast = set.Register(polling, fast, head);
    EXPECT_EQ(first.Record, again.Record);
    EXPECT_EQ(first.Record, inFast.Record);
    EXPECT_TRUE(first.Polled);
    // The repeated call adds no second entry to normal, while fast gets its own entry for the
    // shared record.
    EXPECT_EQ(params(normal), 1);
    EXPECT_EQ(params(fast), 1);
    // The station byte counts: another head, another record.
    const auto other = set.Register(polling, normal, TPasspHead::make(1, PasspTypeAnalog, 2, 10));
    EXPECT_NE(other.Record, first.Record);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Records().front(), first.Record);
}

TEST_F(RecordSet, RefusedRecordsAreKeptButNotPolled)
{
    struct Case
    {
        const char *what;
        TPasspHead head;
    };
    // Only number 10 in group 2 exists, so each head misses on one part: number 99, group 0 or
    // group 7.
    const Case cases[] = {
        {"not in the store", TPasspHead::make(0, PasspTypeAnalog, 2, 99)},
        {"group 0", TPasspHead::make(0, PasspTypeAnalog, 0, 10)},
        {"unknown group", TPasspHead::make(0, PasspTypeAnalog, 7, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = set.Register(polling, normal, c.head);
        ASSERT_NE(r.Record, nullptr);
        EXPECT_FALSE(r.Polled);
        EXPECT_FALSE(set.Polled(r.Record));
        EXPECT_TRUE(set.Contains(r.Record));
        EXPECT_EQ(r.Record->State, PasspStateNoConnection);
    }
    EXPECT_EQ(params(normal), 0);
}

TEST_F(RecordSet, ClearFreesEveryRecord)
{
    const auto r = set.Register(polling, normal, TPasspHead::make(0, PasspTypeAnalog, 2, 10));
    set.SetStates(PasspStateNotPolled);
    EXPECT_EQ(r.Record->State, PasspStateNotPolled);
    // The polling group was given this record too, so it is emptied before the set frees it.
    // Afterwards r.Record serves only as an address to look up and must not be dereferenced.
    polling.ClearPollingGroup(normal);
    set.Clear();
    EXPECT_FALSE(set.Contains(r.Record));
    EXPECT_EQ(set.Count(), 0);
}

} // namespace
