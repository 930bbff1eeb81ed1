/*
 * Checks which mnemos the limiter unloads, how ages grow and are capped, how the history moves,
 * and how the load time is written. The limiter cases come from a table: each row becomes a list
 * of fake mnemos, one pass is run over them, and the names still loaded are compared. The history
 * tests drive the class directly with numbered IDs, so no window or project is needed.
 */
#include "loadedmnemolimiter.h"
#include "mnemohistory.h"
#include "projecttreeform.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

// The loaded-mnemo limit and the back/forward history as plain classes.

using namespace scopix;

namespace {

struct FakeMnemo : TLimitedMnemo
{
    char name;
    int age;
    bool neverUnload = false;
    bool popUp = false;
    bool openInWindow = false;
    bool throws = false;
    int LoadAge() const override { return age; }
    void SetLoadAge(int a) override { age = a; }
    bool NeverUnload() const override { return neverUnload; }
    bool PopUp() const override { return popUp; }
    bool OpenInPopUpWindow() const override { return openInWindow; }
    // The age drops before the throw, so a fake that fails to unload already counts as unloaded
    // when the limiter goes on.
    void Unload() override
    {
        age = -1;
        if (throws)
            throw std::runtime_error("unload");
    }
};

struct LimitCase
{
    const char *what;
    // Per mnemo: name, age, flags ('N' never unload, 'P' pop-up open in a window, 'T' throws).
    std::vector<std::pair<const char *, int>> mnemos;
    // A 0 here or in previous matches no name, so the limiter gets a null pointer for it.
    char current;
    char previous;
    int max;
    bool writing;
    const char *loadedAfter; // names still loaded, list order
};

class Limiter : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(Limiter, UnloadsTheOldestCandidates)
{
    const LimitCase &c = GetParam();
    std::vector<FakeMnemo> store;
    for (const auto &[spec, age] : c.mnemos) {
        FakeMnemo m;
        m.name = spec[0];
        m.age = age;
        // The first character is the name and the rest are flags: "AN" is mnemo A, never to be
        // unloaded.
        const QString flags = QString::fromLatin1(spec + 1);
        m.neverUnload = flags.contains('N');
        m.popUp = m.openInWindow = flags.contains('P');
        m.throws = flags.contains('T');
        store.push_back(m);
    }
    std::vector<TLimitedMnemo *> all;
    const TLimitedMnemo *current = nullptr, *previous = nullptr;
    for (FakeMnemo &m : store) {
        all.push_back(&m);
        if (m.name == c.current)
            current = &m;
        if (m.name == c.previous)
            previous = &m;
    }
    LoadedMnemoLimiter::Run(all, current, previous, c.max, c.writing);
    QString loaded;
    for (const FakeMnemo &m : store)
        if (m.age > 0)
            loaded += m.name;
    EXPECT_EQ(loaded, QString::fromLatin1(c.loadedAfter)) << c.what;
}

// In the first row three are loaded and two allowed, so A, the oldest at 3, goes. In the pop-up
// row A is left out of the count, B, C and D exceed 2 by one, and B goes as C and D are the
// previous and the current one. Where the previous mnemo is itself the oldest, the pass ends
// there: B at 5 stays, and A at 2 is not taken in its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limiter,
    ::testing::Values(LimitCase{"A, B, C shown in turn: A goes, the previous B stays",
                                {{"A", 3}, {"B", 2}, {"C", 1}},
                                'C',
                                'B',
                                2,
                                false,
                                "BC"},
                      LimitCase{"A pinned: the only candidate is the previous mnemo",
                                {{"AN", 1}, {"B", 2}, {"C", 1}},
                                'C',
                                'B',
                                2,
                                false,
                                "ABC"},
                      LimitCase{"three pinned and the current one: nothing goes",
                                {{"AN", 1}, {"BN", 1}, {"DN", 1}, {"C", 1}},
                                'C',
                                0,
                                2,
                                false,
                                "ABDC"},
                      LimitCase{"a pop-up open in a window is neither counted nor unloaded",
                                {{"AP", 9}, {"B", 3}, {"C", 2}, {"D", 1}},
                                'D',
                                'C',
                                2,
                                false,
                                "ACD"},
                      LimitCase{"nothing is unloaded while a passport write runs",
                                {{"A", 4}, {"B", 3}, {"C", 2}, {"D", 1}},
                                'D',
                                'C',
                                2,
                                true,
                                "ABCD"},
                      LimitCase{"equal ages: the first in list order goes first",
                                {{"A", 3}, {"B", 3}, {"C", 2}, {"D", 1}},
                                'D',
                                'C',
                                3,
                                false,
                                "BCD"},
                      LimitCase{"a failing unload does not stop the pass",
                                {{"AT", 5}, {"B", 4}, {"C", 2}, {"D", 1}},
                                'D',
                                'C',
                                2,
                                false,
                                "CD"},
                      LimitCase{"the previous mnemo the oldest: nothing else goes either",
                                {{"A", 2}, {"B", 5}, {"C", 1}},
                                'C',
                                'B',
                                2,
                                false,
                                "ABC"},
                      LimitCase{"unloaded mnemos are not counted",
                                {{"A", -1}, {"B", 2}, {"C", 1}},
                                'C',
                                'B',
                                2,
                                false,
                                "BC"}));

// Only a moves, from 1 to 2. The unloaded b keeps -1, the pinned c keeps 3, and d, which starts at
// the cap, is still there after both calls.
TEST(LimiterAges, AgeingSkipsPinnedAndUnloadedAndStopsAtTheCap)
{
    FakeMnemo a, b, c, d;
    a.age = 1;
    b.age = -1;
    c.age = 3;
    c.neverUnload = true;
    d.age = LoadedMnemoLimiter::MaxAge;
    std::vector<TLimitedMnemo *> all{&a, &b, &c, &d};
    LoadedMnemoLimiter::Age(all);
    LoadedMnemoLimiter::CapAges(all);
    EXPECT_EQ(a.age, 2);
    EXPECT_EQ(b.age, -1);
    EXPECT_EQ(c.age, 3);
    EXPECT_EQ(d.age, 2147483637);
    // The largest int is ten above the cap, and CapAges alone must bring it down.
    d.age = 2147483647;
    LoadedMnemoLimiter::CapAges(all);
    EXPECT_EQ(d.age, 2147483637);
}

QUuid Id(int n)
{
    // The number is padded to twelve decimal digits, which are also valid hex digits, so Id(26)
    // ends in 000000000026.
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

QString Text(int n)
{
    return TMnemoHistory::GuidText(Id(n));
}

TEST(History, TwentySixShowsKeepTheLastTwentyFive)
{
    TMnemoHistory h;
    EXPECT_EQ(h.MnemoHistoryIndex(), -1);
    EXPECT_FALSE(h.CanBack());
    EXPECT_FALSE(h.CanForward());
    for (int i = 1; i <= 26; ++i)
        h.Record(Id(i));
    // The 26th entry pushes out the first, so the list runs from 2 to 26 and the position is the
    // last index, 24.
    ASSERT_EQ(h.MnemoHistory().size(), 25);
    EXPECT_EQ(h.MnemoHistory().first(), Text(2));
    EXPECT_EQ(h.MnemoHistory().last(), Text(26));
    EXPECT_EQ(h.MnemoHistoryIndex(), 24);
    EXPECT_TRUE(h.CanBack());
    EXPECT_FALSE(h.CanForward());
    EXPECT_TRUE(Text(1).startsWith('{'));
    EXPECT_EQ(Text(1), Text(1).toUpper());
}

TEST(History, BackTwiceThenAShowDropsTheForwardEntries)
{
    TMnemoHistory h;
    for (int i = 1; i <= 4; ++i)
        h.Record(Id(i));
    // Four entries leave the position at index 3. Two steps back bring it to index 1, so the new
    // show cuts off 3 and 4 and puts 9 at index 2.
    EXPECT_EQ(h.StepBack(), Id(3));
    EXPECT_EQ(h.StepBack(), Id(2));
    EXPECT_TRUE(h.CanForward());
    h.Record(Id(9));
    EXPECT_EQ(h.MnemoHistory(), QStringList({Text(1), Text(2), Text(9)}));
    EXPECT_EQ(h.MnemoHistoryIndex(), 2);
    EXPECT_FALSE(h.CanForward());
}

TEST(History, StepsStopAtTheEndsAndNavigatingRecordsNothing)
{
    TMnemoHistory h;
    h.Record(Id(1));
    h.Record(Id(2));
    EXPECT_EQ(h.StepBack(), Id(1));
    EXPECT_EQ(h.StepBack(), std::nullopt);
    EXPECT_EQ(h.MnemoHistoryIndex(), 0);
    {
        // While this guard lives, Record is ignored: 7 never enters the list, and the step forward
        // afterwards still finds 2.
        TMnemoHistory::Navigating n(h);
        EXPECT_TRUE(h.HistoryNavigating());
        h.Record(Id(7));
    }
    EXPECT_FALSE(h.HistoryNavigating());
    EXPECT_EQ(h.MnemoHistory().size(), 2);
    EXPECT_EQ(h.StepForward(), Id(2));
    EXPECT_EQ(h.StepForward(), std::nullopt);
    // Two entries make 0 and 1 the valid indexes; one past either end gives a null ID.
    EXPECT_TRUE(h.EntryAt(2).isNull());
    EXPECT_TRUE(h.EntryAt(-1).isNull());
}

TEST(History, NavigatingIsClearedWhenTheShowThrows)
{
    TMnemoHistory h;
    try {
        // Leaving the block by the exception destroys the guard, which must clear the flag, or
        // later shows would go unrecorded.
        TMnemoHistory::Navigating n(h);
        throw std::runtime_error("show");
    } catch (const std::exception &) {
    }
    EXPECT_FALSE(h.HistoryNavigating());
}

TEST(History, ResetKeepsOnlyTheCurrentMnemoAndClearEmpties)
{
    TMnemoHistory h;
    h.Record(Id(1));
    h.Record(Id(2));
    h.Reset(Id(5));
    EXPECT_EQ(h.MnemoHistory(), QStringList({Text(5)}));
    EXPECT_EQ(h.MnemoHistoryIndex(), 0);
    // A null ID stands for no current mnemo, so the reset leaves no entry and the position returns
    // to -1.
    h.Reset(QUuid());
    EXPECT_TRUE(h.MnemoHistory().isEmpty());
    EXPECT_EQ(h.MnemoHistoryIndex(), -1);
    h.Record(Id(1));
    h.Clear();
    EXPECT_EQ(h.MnemoHistoryIndex(), -1);
    EXPECT_FALSE(h.CanForward());
}

// Milliseconds are divided by 1000 and trailing zeros dropped: 20 gives 0.02, and 61000 gives 61
// with no point.
TEST(LoadTime, SecondsInTheGeneralFormWithAPoint)
{
    EXPECT_EQ(TProjectTreeForm::LoadTimeText(1234), " Мнемосхема загружена за 1.234 сек");
    EXPECT_EQ(TProjectTreeForm::LoadTimeText(0), " Мнемосхема загружена за 0 сек");
    EXPECT_EQ(TProjectTreeForm::LoadTimeText(20), " Мнемосхема загружена за 0.02 сек");
    EXPECT_EQ(TProjectTreeForm::LoadTimeText(61000), " Мнемосхема загружена за 61 сек");
}

} // namespace
