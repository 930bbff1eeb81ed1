/*
 * Checks the rules behind the passport editors against a small in-memory store: which ID texts and
 * border sets are refused, which message goes with a refusal, and where a spin button lands. IDs
 * are compared within one group and one kind, so the store holds analog and discrete passports in
 * the same group. The tables of cases run through one loop, and a trace names the failing row.
 */
#include "passpcheck.h"

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Group 1: analog passports 1, 2, 3, 5 and the discrete passport 7.
struct Store
{
    TPasspStore store;
    // The analog IDs can be replaced, which lets a test fill the whole range; the discrete
    // passport 7 is added either way.
    explicit Store(const QList<int> &analog = {1, 2, 3, 5})
    {
        store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 1;
        for (int id : analog) {
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = static_cast<std::uint16_t>(id);
            g->AnalogPassportsList.push_back(std::move(p));
        }
        auto d = std::make_unique<TDigitParamInfo>();
        d->ID = 7;
        g->DigitPassportsList.push_back(std::move(d));
        // The group is handed over last, because g is empty after the move.
        store.AddConnectInfo(std::move(g));
    }
};

// A border set whose zones keep their defaults. RequestServer is set so that the tag range stays
// out of the check and a case fails for its own reason.
TAnalogEditBorders Scale(double down, double up)
{
    TAnalogEditBorders b;
    b.Down = down;
    b.Up = up;
    b.RequestServer = true;
    return b;
}

TEST(PasspCheckTest, FirstFailureInOrder)
{
    Store s;
    const TAnalogEditBorders fine = Scale(0, 100);
    // The upper alarm border 105 lies over the scale's 100, while the lower one, 5, is inside.
    TAnalogEditBorders alarmAbove = Scale(0, 100);
    alarmAbove.CrashUse = true;
    alarmAbove.CrashDown = 5;
    alarmAbove.CrashUp = 105;
    // Here the alarm zone 10 to 90 is valid, and the pre-alarm's lower border 5 falls outside it.
    TAnalogEditBorders preBelowAlarm = Scale(0, 100);
    preBelowAlarm.CrashUse = preBelowAlarm.PreCrashUse = true;
    preBelowAlarm.CrashDown = 10;
    preBelowAlarm.CrashUp = 90;
    preBelowAlarm.PreCrashDown = 5;
    preBelowAlarm.PreCrashUp = 80;
    // The lower border is now inside at 20, so the upper one, 95 against 90, is what fails.
    TAnalogEditBorders preAboveAlarm = preBelowAlarm;
    preAboveAlarm.PreCrashDown = 20;
    preAboveAlarm.PreCrashUp = 95;
    TAnalogEditBorders alarmBelowScale = alarmAbove;
    alarmBelowScale.CrashUp = 90;
    alarmBelowScale.CrashDown = -1;
    // Both borders lie within 0 to 100, so just their order, 60 below 40, is wrong.
    TAnalogEditBorders alarmTurned = alarmAbove;
    alarmTurned.CrashDown = 60;
    alarmTurned.CrashUp = 40;
    // 70 and 30 both fit in the alarm zone 10 to 90; again the order alone is wrong.
    TAnalogEditBorders preTurned = preBelowAlarm;
    preTurned.PreCrashDown = 70;
    preTurned.PreCrashUp = 30;
    // Equal borders are allowed throughout: the comparisons must be strict, or this set would be
    // refused.
    TAnalogEditBorders allEqual;
    allEqual.Up = allEqual.Down = 50;
    allEqual.CrashUse = allEqual.PreCrashUse = true;
    allEqual.CrashUp = allEqual.CrashDown = allEqual.PreCrashUp = allEqual.PreCrashDown = 50;
    allEqual.TagUp = allEqual.TagDown = 50;
    TAnalogEditBorders manualRangeTurned = Scale(0, 100);
    manualRangeTurned.RequestServer = false;
    manualRangeTurned.TagDown = 10;
    manualRangeTurned.TagUp = 5;
    // The same turned range, 10 to 5, passes once the server supplies it.
    TAnalogEditBorders serverRangeTurned = manualRangeTurned;
    serverRangeTurned.RequestServer = true;
    // An unused zone is not checked.
    TAnalogEditBorders unusedZones = Scale(0, 100);
    unusedZones.CrashDown = 500;
    unusedZones.PreCrashDown = 500;

    using F = TPasspEditFault;
    struct Case
    {
        const char *what;
        QString id;
        TAnalogEditBorders borders;
        F fault;
    };
    // 32768 is one past the highest ID. 70000 would become 4464 if cut to 16 bits, a free ID, so
    // the range has to be checked before any narrowing. "12a" with bad borders shows that the ID
    // fault is reported first.
    const Case cases[] = {
        {"own ID", "3", fine, F::None},
        {"free ID", " 4 ", fine, F::None},
        {"letters", "12a", fine, F::BadID},
        {"empty", "", fine, F::BadID},
        {"zero", "0", fine, F::BadID},
        {"above 32767", "32768", fine, F::BadID},
        {"above a word", "70000", fine, F::BadID},
        {"negative", "-3", fine, F::BadID},
        {"ID check first", "12a", alarmAbove, F::BadID},
        {"another analog", "5", fine, F::DuplicateID},
        {"only a discrete one", "7", fine, F::None},
        {"scale turned", "3", Scale(10, 5), F::Borders},
        {"alarm above the scale", "3", alarmAbove, F::Borders},
        {"alarm below the scale", "3", alarmBelowScale, F::Borders},
        {"alarm turned", "3", alarmTurned, F::Borders},
        {"pre-alarm below the alarm", "3", preBelowAlarm, F::Borders},
        {"pre-alarm above the alarm", "3", preAboveAlarm, F::Borders},
        {"pre-alarm turned", "3", preTurned, F::Borders},
        {"manual range turned", "3", manualRangeTurned, F::Borders},
        {"server range not checked", "3", serverRangeTurned, F::None},
        {"unused zones", "3", unusedZones, F::None},
        {"all borders equal", "3", allEqual, F::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The passport being edited is 3, which is why typing "3" is not a duplicate although the
        // store holds it.
        const TPasspEditCheck check = CheckAnalogPassp(s.store, 1, 3, c.id, c.borders);
        EXPECT_EQ(check.fault, c.fault);
        if (c.fault != F::None) {
            EXPECT_EQ(check.caption, QStringLiteral("Внимание"));
        }
    }
}

TEST(PasspCheckTest, MessagesAndIcons)
{
    Store s;
    const TPasspEditCheck bad = CheckPasspID(s.store, 1, PasspKindAnalog, 3, QStringLiteral("12a"));
    EXPECT_EQ(bad.text, QStringLiteral("Неправильно указан идентификатор паспорта. Выставлено "
                                       "предыдущее значение идентификатора"));
    EXPECT_EQ(bad.icon, QMessageBox::Critical);
    // The discrete passport being edited is 1, so 7 belongs to another one of its kind. The ID 5
    // further down is held by an analog passport and is therefore free here.
    const TPasspEditCheck dup = CheckPasspID(s.store, 1, PasspKindDigit, 1, QStringLiteral("7"));
    EXPECT_EQ(dup.fault, TPasspEditFault::DuplicateID);
    EXPECT_EQ(dup.text, QStringLiteral("Паспорт с идентификатром 7 уже существует!"));
    EXPECT_EQ(dup.icon, QMessageBox::Critical);
    EXPECT_TRUE(CheckPasspID(s.store, 1, PasspKindDigit, 1, QStringLiteral("5")).ok());
    TAnalogEditBorders turned;
    turned.Down = 1;
    const TPasspEditCheck borders = CheckAnalogPassp(s.store, 1, 3, QStringLiteral("3"), turned);
    EXPECT_EQ(borders.text, QStringLiteral("Проверьте пределы границ"));
    EXPECT_EQ(borders.icon, QMessageBox::Warning);
}

TEST(PasspCheckTest, SpinButtonsJumpToFreeIDs)
{
    Store s;
    QList<int> full;
    for (int id = 1; id <= MaxPasspID; ++id)
        full << id;
    // With all IDs from 1 to MaxPasspID taken, a search finds nothing in either direction and must
    // end by returning its start.
    Store fullStore(full);
    const auto up = TFindDirection::Up;
    const auto down = TFindDirection::Down;
    struct Case
    {
        const TPasspStore *store;
        int from;
        TFindDirection direction;
        int to;
    };
    // From 1 upwards 2 and 3 are taken, giving 4. From 3 downwards 2 and 1 are taken, so the
    // number stays 3. Starting at MaxPasspID upwards must not run past the range.
    const Case cases[] = {
        {&s.store, 3, up, 4},
        {&s.store, 5, up, 6},
        {&s.store, 1, up, 4},
        {&s.store, 5, down, 4},
        {&s.store, 3, down, 3},
        {&s.store, 1, down, 1},
        {&fullStore.store, 100, up, 100},
        {&fullStore.store, MaxPasspID, up, MaxPasspID},
        {&fullStore.store, MaxPasspID, down, MaxPasspID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.direction == up ? " up" : " down"));
        EXPECT_EQ(StepPasspID(*c.store, 1, PasspKindAnalog, c.from, c.direction), c.to);
    }
}

} // namespace
