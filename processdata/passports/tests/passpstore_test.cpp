/*
 * Exercises the passport store from its empty state through adding, searching, editing and
 * deleting groups and their analog and digital passports. Groups enter through an instance that
 * must be initialised first, while the calls that change passports inside a group are static and
 * work on a bare TConnectInfo. Many tests therefore build a group with makeGroup, change it and
 * compare the remaining numbers through ids. Some calls take a group number and others a position
 * in the list, so the test data keeps the two different where it matters.
 */
#include "passpstore.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace scopix;

namespace {

// Appends the numbers exactly as given, without sorting or dropping duplicates, so callers list
// them in ascending order to get a sorted group. The digital list comes last and may be left out.
std::unique_ptr<TConnectInfo> makeGroup(int id, std::initializer_list<int> analog = {},
                                        std::initializer_list<int> digit = {})
{
    auto g = std::make_unique<TConnectInfo>();
    g->Id = id;
    for (int a : analog) {
        auto p = std::make_unique<TAnalogParamInfo>();
        p->ID = std::uint16_t(a);
        g->AnalogPassportsList.push_back(std::move(p));
    }
    for (int d : digit) {
        auto p = std::make_unique<TDigitParamInfo>();
        p->ID = std::uint16_t(d);
        g->DigitPassportsList.push_back(std::move(p));
    }
    return g;
}

// Works for both passport lists and widens the numbers to int, so the result compares directly
// with a plain vector of expected numbers.
template <typename List> std::vector<int> ids(const List &list)
{
    std::vector<int> r;
    for (const auto &p : list)
        r.push_back(p->ID);
    return r;
}

TEST(PasspStore, EmptyStoreAnswersNothing)
{
    TPasspStore store;
    // The first pass asks a store that was never initialised, the second an initialised one
    // without groups. Both must give the same answers, so callers need not tell the two states
    // apart.
    for (bool init : {false, true}) {
        if (init)
            store.InitPasspStore();
        EXPECT_EQ(store.ConnectInfoCount(), 0);
        EXPECT_EQ(store.NextFreeGroupID(), 1);
        EXPECT_EQ(store.GetConnectInfo(0), nullptr);
        EXPECT_EQ(store.GetConnectInfoByID(1), nullptr);
        EXPECT_EQ(store.IndexOfConnectInfo(1), -1);
        EXPECT_EQ(store.GetAnalogPassp(1, 1), nullptr);
        EXPECT_EQ(store.GetDigitPasspByIndex(1, 0), nullptr);
        EXPECT_FALSE(store.PasspExists(1, 1, PasspKindAnalog));
        EXPECT_EQ(store.IndexOfPassp(0, 1, PasspKindAnalog), -1);
        EXPECT_FALSE(store.NextFreePasspID(1, 0, PasspKindAnalog).has_value());
        EXPECT_FALSE(store.FindFreePasspID(1, 1, PasspKindAnalog, TFindDirection::Up));
    }
}

TEST(PasspStore, GroupNumbersStayAddressableByHeads)
{
    TPasspStore store;
    EXPECT_EQ(store.AddConnectInfo(makeGroup(1)), -1) << "no store yet";
    store.InitPasspStore();
    struct Case
    {
        int id;
        int index;
    };
    // The cases share one store and depend on their order. Numbers 1, 2 and 4 take positions 0 to
    // 2; then 0, -3, 256 and the second 2 are refused without using up a position, so 255 lands at
    // 3.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{0, -1}, Case{-3, -1},
                         Case{256, -1}, Case{2, -1}, Case{255, 3}})
        EXPECT_EQ(store.AddConnectInfo(makeGroup(c.id)), c.index) << "Id " << c.id;
    EXPECT_EQ(store.AddConnectInfo(nullptr), -1);
    EXPECT_EQ(store.ConnectInfoCount(), 4);
    // The lowest gap wins: 1 and 2 are taken and 4 is the next one used, which leaves 3, not 5 or
    // 256.
    EXPECT_EQ(store.NextFreeGroupID(), 3);
    EXPECT_EQ(store.IndexOfConnectInfo(255), 3);
    EXPECT_EQ(store.GetConnectInfoByID(4), store.GetConnectInfo(2));
}

TEST(PasspStore, AllGroupNumbersUsedRefusesTheNext)
{
    TPasspStore store;
    store.InitPasspStore();
    for (int id = 1; id <= MaxGroupID; ++id)
        ASSERT_GE(store.AddConnectInfo(makeGroup(id)), 0);
    // With 1 to 255 taken the search does not report failure but returns one past the range. The
    // refusal comes from AddConnectInfo, so callers must check its result.
    EXPECT_EQ(store.NextFreeGroupID(), 256);
    EXPECT_EQ(store.AddConnectInfo(makeGroup(store.NextFreeGroupID())), -1);
}

TEST(PasspStore, DeleteConnectInfoRemovesOnlyThatGroup)
{
    TPasspStore store;
    store.InitPasspStore();
    store.AddConnectInfo(makeGroup(1, {1}));
    store.AddConnectInfo(makeGroup(2, {1, 2}));
    store.AddConnectInfo(makeGroup(3));
    // The argument is a position, not a group number. Position 3 is past the end although a group
    // numbered 3 exists, and position 1 removes the group numbered 2.
    EXPECT_FALSE(store.DeleteConnectInfo(3));
    EXPECT_FALSE(store.DeleteConnectInfo(-1));
    EXPECT_TRUE(store.DeleteConnectInfo(1));
    ASSERT_EQ(store.ConnectInfoCount(), 2);
    EXPECT_EQ(store.GetConnectInfo(0)->Id, 1);
    EXPECT_EQ(store.GetConnectInfo(1)->Id, 3);
    EXPECT_EQ(store.GetAnalogPassp(2, 1), nullptr);
    // The number of the deleted group is free again at once.
    EXPECT_EQ(store.NextFreeGroupID(), 2);

    store.FreePasspStore();
    EXPECT_FALSE(store.exists());
    EXPECT_EQ(store.ConnectInfoCount(), 0);
}

TEST(PasspStore, FreeNumberSearches)
{
    TPasspStore store;
    store.InitPasspStore();
    store.AddConnectInfo(makeGroup(1, {1, 2, 3, 5}, {7}));
    store.AddConnectInfo(makeGroup(2, {4, 5}));
    store.AddConnectInfo(makeGroup(3));
    const auto Up = TFindDirection::Up;
    const auto Down = TFindDirection::Down;
    struct Case
    {
        int group;
        int current;
        int kind;
        TFindDirection dir;
        int expected;
    };
    // The search starts next to current and steps over used numbers. In group 2, which uses 4 and
    // 5, going down from 5 passes 4 and gives 3. Going down from 1 returns 1 itself, because 0 is
    // not offered as a free number.
    for (const Case c : {
             Case{1, 5, PasspKindAnalog, Up, 6},
             Case{1, 5, PasspKindAnalog, Down, 4},
             Case{1, 3, PasspKindAnalog, Down, 3}, // 1 and 2 used: stays
             Case{1, 1, PasspKindAnalog, Up, 4},
             Case{1, 1, PasspKindAnalog, Down, 1},
             Case{1, 4, PasspKindAnalog, Up, 6}, // current unused, 5 used
             Case{2, 5, PasspKindAnalog, Down, 3},
             Case{2, 9, PasspKindAnalog, Down, 8},
             Case{1, 7, PasspKindDigit, Up, 8},
             Case{1, 7, PasspKindDigit, Down, 6},
             Case{1, 5, PasspKindDigit, Up, 6}, // digit number space is separate
             Case{3, 1, PasspKindAnalog, Up, 2},
         })
        EXPECT_EQ(store.FindFreePasspID(c.group, c.current, c.kind, c.dir), c.expected)
            << "group " << c.group << " current " << c.current << " kind " << c.kind
            << (c.dir == Up ? " up" : " down");

    // Looks for the first free number above the second argument, so 0 means from the start. In
    // group 1, starting after 4 meets the used 5 and gives 6. An unknown group yields an empty
    // optional instead of a number.
    EXPECT_EQ(store.NextFreePasspID(1, 0, PasspKindAnalog), 4);
    EXPECT_EQ(store.NextFreePasspID(1, 4, PasspKindAnalog), 6);
    EXPECT_EQ(store.NextFreePasspID(2, 0, PasspKindAnalog), 1);
    EXPECT_EQ(store.NextFreePasspID(1, 0, PasspKindDigit), 1);
    EXPECT_FALSE(store.NextFreePasspID(9, 0, PasspKindAnalog).has_value());
    EXPECT_FALSE(store.FindFreePasspID(9, 1, PasspKindAnalog, Up).has_value());
}

TEST(PasspStore, AnalogAndDigitalAreSeparatePassports)
{
    TPasspStore store;
    store.InitPasspStore();
    store.AddConnectInfo(makeGroup(4, {5, 8}, {5}));
    EXPECT_TRUE(store.PasspExists(4, 5, PasspKindAnalog));
    EXPECT_TRUE(store.PasspExists(4, 5, PasspKindDigit));
    EXPECT_FALSE(store.PasspExists(4, 5, 3));
    EXPECT_FALSE(store.PasspExists(4, 8, PasspKindDigit));
    EXPECT_FALSE(store.PasspExists(5, 5, PasspKindAnalog));
    // The two getters return different pointer types, so both are cast to the common base to
    // compare addresses.
    EXPECT_NE(static_cast<TParentPassp *>(store.GetAnalogPassp(4, 5)),
              static_cast<TParentPassp *>(store.GetDigitPassp(4, 5)));
    // The first argument here is the position of the group, so 0 means group 4 and 1 is past the
    // end. GetAnalogPasspByIndex below takes the group number and then the position of the
    // passport.
    EXPECT_EQ(store.IndexOfPassp(0, 8, PasspKindAnalog), 1);
    EXPECT_EQ(store.IndexOfPassp(0, 5, PasspKindDigit), 0);
    EXPECT_EQ(store.IndexOfPassp(0, 6, PasspKindAnalog), -1);
    EXPECT_EQ(store.IndexOfPassp(0, 5, 0), -1);
    EXPECT_EQ(store.IndexOfPassp(1, 5, PasspKindAnalog), -1);
    EXPECT_EQ(store.GetAnalogPasspByIndex(4, 1)->ID, 8);
    EXPECT_EQ(store.GetAnalogPasspByIndex(4, 2), nullptr);
}

TEST(PasspStore, ResortMovesToSortedPlace)
{
    struct Case
    {
        int index;
        int newID;
        std::vector<int> expected;
    };
    // In the first case the passport numbered 2 leaves position 1 of 1, 2, 5, 9, becomes 7 and
    // goes in between 5 and 9. The others cover a move down, a move to the front, a move to the
    // end and a change that keeps the position.
    for (const Case &c : {
             Case{1, 7, {1, 5, 7, 9}}, Case{3, 3, {1, 2, 3, 5}}, Case{2, 0, {0, 1, 2, 9}},
             Case{0, 10, {2, 5, 9, 10}}, Case{2, 6, {1, 2, 6, 9}}, // no move needed
         }) {
        auto g = makeGroup(1, {1, 2, 5, 9}, {1, 2, 5, 9});
        TAnalogParamInfo *a = g->AnalogPassportsList[c.index].get();
        const int oldID = a->ID;
        // The passport still has its old number when the call is made; the call itself writes the
        // new one. The object keeps its address while its list entry moves, so the pointer can be
        // read afterwards.
        EXPECT_TRUE(TPasspStore::ResortAnalogPassp(g.get(), c.index, oldID, a, c.newID));
        EXPECT_EQ(ids(g->AnalogPassportsList), c.expected) << "index " << c.index;
        EXPECT_EQ(a->ID, c.newID);
        TDigitParamInfo *d = g->DigitPassportsList[c.index].get();
        EXPECT_TRUE(TPasspStore::ResortDigitPassp(g.get(), c.index, oldID, d, c.newID));
        EXPECT_EQ(ids(g->DigitPassportsList), c.expected) << "index " << c.index;
    }
    auto g = makeGroup(1, {1, 2});
    // The index and the passport must belong together: position 0 holds number 1, but the pointer
    // is the passport at position 1. A position past the end is refused as well, and neither call
    // changes the list.
    EXPECT_FALSE(TPasspStore::ResortAnalogPassp(g.get(), 0, 1, g->AnalogPassportsList[1].get(), 3));
    EXPECT_FALSE(TPasspStore::ResortAnalogPassp(g.get(), 2, 1, nullptr, 3));
    EXPECT_EQ(ids(g->AnalogPassportsList), (std::vector<int>{1, 2}));
}

TEST(PasspStore, InsertAndDeleteKeepOrderAndMoveTheGeneration)
{
    auto g = makeGroup(1, {1, 2, 5}, {1});
    // The generation is static and shared by all groups, so the test compares it with a saved
    // value and never with a fixed number.
    auto gen = TPasspStore::Generation();
    auto p = std::make_unique<TAnalogParamInfo>();
    p->ID = 3;
    // The result is the position taken: 3 goes between 2 and 5, at index 2.
    EXPECT_EQ(TPasspStore::InsertAnalogPassp(g.get(), std::move(p)), 2);
    EXPECT_EQ(ids(g->AnalogPassportsList), (std::vector<int>{1, 2, 3, 5}));
    // Polling records that named ID 3 must find the new passport.
    EXPECT_NE(TPasspStore::Generation(), gen);
    auto dup = std::make_unique<TDigitParamInfo>();
    dup->ID = 1;
    EXPECT_EQ(TPasspStore::InsertDigitPassp(g.get(), std::move(dup)), -1);
    EXPECT_EQ(g->DigitPassportsList.size(), 1u);

    gen = TPasspStore::Generation();
    // Deletes by number, not by position: from 1, 2, 3, 5 it takes out 2, whereas position 2 would
    // have taken 3. Repeating the call finds nothing and returns false.
    EXPECT_TRUE(TPasspStore::DeleteAnalogPassp(g.get(), 2));
    EXPECT_NE(TPasspStore::Generation(), gen);
    EXPECT_FALSE(TPasspStore::DeleteAnalogPassp(g.get(), 2));
    EXPECT_FALSE(TPasspStore::DeleteDigitPassp(nullptr, 1));
    EXPECT_TRUE(TPasspStore::DeleteDigitPassp(g.get(), 1));
    EXPECT_EQ(ids(g->AnalogPassportsList), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(g->DigitPassportsList.empty());
}

TEST(PasspStore, SetByIndexKeepsTheStoredObject)
{
    TPasspStore store;
    store.InitPasspStore();
    store.AddConnectInfo(makeGroup(1, {1, 2}, {3}));
    TConnectInfo *g = store.GetConnectInfo(0);
    TAnalogParamInfo *stored = store.GetAnalogPassp(1, 2);
    TAnalogParamInfo edited = *stored;
    edited.PasspName = QStringLiteral("Давление");
    edited.UpBorder = 16;
    EXPECT_TRUE(TPasspStore::SetAnalogPasspByIndex(g, 1, edited));
    // The edit is written into the existing object, so pointers obtained earlier stay valid and
    // see the new values.
    EXPECT_EQ(store.GetAnalogPassp(1, 2), stored);
    EXPECT_EQ(stored->PasspName, QStringLiteral("Давление"));
    EXPECT_EQ(stored->UpBorder, 16.0f);
    // Source and target are the same object here, so the call has to cope with self-assignment.
    EXPECT_TRUE(TPasspStore::SetAnalogPasspByIndex(g, 1, *stored)) << "edited in place";
    EXPECT_FALSE(TPasspStore::SetAnalogPasspByIndex(g, 2, edited));
    EXPECT_FALSE(TPasspStore::SetAnalogPasspByIndex(nullptr, 0, edited));
    TDigitParamInfo d;
    // The number matches the passport already at position 0, so this edit changes only its other
    // fields.
    d.ID = 3;
    d.InvertsOuts = true;
    EXPECT_TRUE(TPasspStore::SetDigitPasspByIndex(g, 0, d));
    EXPECT_TRUE(store.GetDigitPassp(1, 3)->InvertsOuts);
    EXPECT_FALSE(TPasspStore::SetDigitPasspByIndex(g, 1, d));
}

TEST(PasspStore, MeasureListHoldsEachUnitOnce)
{
    TPasspStore store;
    store.InitPasspStore();
    for (const char *m : {"кПа", "°C", "кПа", ""})
        store.AddMeasure(QString::fromUtf8(m));
    // Four additions leave three entries in order of first appearance, since the repeated unit is
    // dropped.
    EXPECT_EQ(store.MeasureList(),
              (QStringList{QStringLiteral("кПа"), QStringLiteral("°C"), QString()}));
    // Initialising a store already in use starts over with no units.
    store.InitPasspStore();
    EXPECT_TRUE(store.MeasureList().isEmpty());
}

} // namespace
