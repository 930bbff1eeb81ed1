/*
 * The rules for reading and writing settings are checked against a key held in memory. Values are
 * read in groups: a missing or ill-typed one ends its group, later groups are read regardless, and
 * fields not reached keep what they had. The store remembers which values were present but not
 * read, and write() leaves these alone unless their field has changed. For that, reading has to
 * come before writing on the same store. The log values have read and write calls of their own.
 */
#include "memorykey.h"
#include "qtgtest.h"
#include "settings.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace scopix;

using scopix::SettingsStore;
using scopix::TSettings;

namespace {

// The stored form of a double: eight bytes, lowest first whatever the byte order of the machine.
QByteArray DoubleBytes(double v)
{
    QByteArray raw(8, '\0');
    qToLittleEndian<double>(v, raw.data());
    return raw;
}

// Begins with default settings, so a field that was not read shows its default in the result.
// Without a store a local one is used, and what it learned about the key is lost on return.
TSettings ReadFrom(MemoryKey &key, SettingsStore *store = nullptr)
{
    SettingsStore local;
    SettingsStore &s = store ? *store : local;
    TSettings settings;
    s.read(settings, &key);
    s.readLog(settings, &key);
    return settings;
}

} // namespace

TEST(SettingsRead, EmptyOrUnopenedKeyKeepsDefaults)
{
    MemoryKey empty;
    EXPECT_EQ(ReadFrom(empty), TSettings());

    // A null key is accepted by both calls and changes nothing, just like an empty one.
    SettingsStore store;
    TSettings s;
    store.read(s, nullptr);
    store.readLog(s, nullptr);
    EXPECT_EQ(s, TSettings());
    EXPECT_TRUE(s.Splash);
    EXPECT_TRUE(s.MnemoDeleteConfirm);
    EXPECT_EQ(s.LogLimit, 102400);
    EXPECT_TRUE(s.LastLoadedMnemoID.isNull());
}

TEST(SettingsRead, StoredValuesOfEveryType)
{
    MemoryKey key;
    key.values = {{"OneCopy", 1u},
                  {"Splash", 0u},
                  {"Sound", 7u}, // any non-zero number is True
                  {"LastLoadedMnemoID", "{0A1B2C3D-0000-1111-2222-333344445555}"},
                  {"MagnifierStep", 20u},
                  {"MaxMnemoScale", DoubleBytes(4.0)},
                  {"BottomActivePage", 0xFFFFFFFFu},
                  {"BottomDockSiteHeight", 100u},
                  {"Log", 1u},
                  {"LogLimit", 4096u}};
    const TSettings s = ReadFrom(key);
    EXPECT_TRUE(s.OneCopy);
    EXPECT_FALSE(s.Splash);
    EXPECT_TRUE(s.Sound);
    // QUuid compares the value, not the text, so the letter case of the stored digits does not
    // matter.
    EXPECT_EQ(s.LastLoadedMnemoID, QUuid("{0a1b2c3d-0000-1111-2222-333344445555}"));
    EXPECT_EQ(s.MagnifierStep, 20);
    EXPECT_DOUBLE_EQ(s.MaxMnemoScale, 4.0);
    EXPECT_EQ(s.BottomActivePage, -1); // 32-bit numbers are signed integers
    EXPECT_TRUE(s.Log);
    EXPECT_EQ(s.LogLimit, 4096);
}

// One row of the table: the number stored under name and what the field must hold after the read.
// The pointer to member lets a single test body check any int field.
struct LimitCase
{
    const char *name;
    QVariant stored;
    int TSettings::*member;
    int expected;
};

class SettingsLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(SettingsLimits, AppliedOnRead)
{
    const LimitCase &c = GetParam();
    MemoryKey key;
    // The values before it in its group must be there, or the group ends early.
    key.values = {{"DisplayGrid", 1u},     {"GridSizeX", 8u},      {"AlphaBlend", 0u},
                  {"AutoMnemoChange", 0u}, {"MagnifierStep", 50u}, {"GridSizeY", 8u}};
    // For a name listed above, insert replaces the valid neighbour: a GridSizeX row overrides the
    // 8.
    key.values.insert(c.name, c.stored);
    EXPECT_EQ(ReadFrom(key).*c.member, c.expected) << c.name;
}

// Numbers out of range are replaced, not refused. UndoDepth 3 is raised to 5, while
// AlphaBlendValue gives 125 for 100 and for 300 alike. GridSizeX counts by its low byte: 264 is
// 0x108 and gives 8, 256 leaves 0 and is raised to 2. 0xFFFFFFFF is -1 as a signed number, which
// is why the interval becomes 1 and not 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLimits,
    ::testing::Values(LimitCase{"MaxLoadedMnemoQuan", 1u, &TSettings::MaxLoadedMnemoQuan, 2},
                      LimitCase{"MaxLoadedMnemoQuan", 100u, &TSettings::MaxLoadedMnemoQuan, 100},
                      LimitCase{"UndoDepth", 3u, &TSettings::UndoDepth, 5},
                      LimitCase{"UndoDepth", 10000u, &TSettings::UndoDepth, 10000},
                      LimitCase{"AlphaBlendValue", 100u, &TSettings::AlphaBlendValue, 125},
                      LimitCase{"AlphaBlendValue", 300u, &TSettings::AlphaBlendValue, 125},
                      LimitCase{"AlphaBlendValue", 250u, &TSettings::AlphaBlendValue, 250},
                      LimitCase{"GridSizeX", 264u, &TSettings::GridSizeX, 8},
                      LimitCase{"GridSizeX", 0u, &TSettings::GridSizeX, 2},
                      LimitCase{"GridSizeX", 256u, &TSettings::GridSizeX, 2},
                      LimitCase{"GridSizeY", 200u, &TSettings::GridSizeY, 32},
                      LimitCase{"MagnifierStep", 0u, &TSettings::MagnifierStep, 1},
                      LimitCase{"MagnifierStep", 500u, &TSettings::MagnifierStep, 100},
                      LimitCase{"AutoMnemoChangeIntervalSec", 0u,
                                &TSettings::AutoMnemoChangeIntervalSec, 1},
                      LimitCase{"AutoMnemoChangeIntervalSec", 0xFFFFFFFFu,
                                &TSettings::AutoMnemoChangeIntervalSec, 1},
                      LimitCase{"AutoMnemoChangeIntervalSec", 5000u,
                                &TSettings::AutoMnemoChangeIntervalSec, 1000},
                      LimitCase{"LogLimit", 0u, &TSettings::LogLimit, 1024},
                      LimitCase{"LogLimit", 0x7FFFFFFFu, &TSettings::LogLimit, 1073741824}));

TEST(SettingsRead, ScaleIsClampedAndNeedsEightBytes)
{
    struct Case
    {
        QVariant stored;
        double expected;
    };
    // Real numbers are held between 1.0 and 9.99. NaN compares false with any limit and cannot be
    // clamped that way; it leaves the default 2.5, as do a block of four bytes and a plain
    // integer.
    const Case cases[] = {{DoubleBytes(0.0), 1.0},
                          {DoubleBytes(50.0), 9.99},
                          {DoubleBytes(qQNaN()), 2.5},
                          {QByteArray(4, '\1'), 2.5},
                          {40u, 2.5}};
    for (const Case &c : cases) {
        MemoryKey key;
        key.values = {{"MagnifierStep", 30u}, {"MaxMnemoScale", c.stored}};
        const TSettings s = ReadFrom(key);
        EXPECT_DOUBLE_EQ(s.MaxMnemoScale, c.expected);
        EXPECT_EQ(s.MagnifierStep, 30); // read before the scale, kept
    }
}

TEST(SettingsRead, WrongTypeEndsItsGroupOnly)
{
    MemoryKey key;
    // The text in GridSizeX stops the group, and the well-formed values behind it are not taken:
    // GridSizeY stays 8 with 4 stored, SnapToGrid stays false with 1 stored.
    key.values = {{"DisplayGrid", 0u},     {"GridSizeX", "16"},       {"GridSizeY", 4u},
                  {"SnapToGrid", 1u},      {"MaxMnemoWidth", 100u},   {"CloseConfirm", 1u},
                  {"MODeleteConfirm", 1u}, {"MnemoDeleteConfirm", 0u}};
    const TSettings s = ReadFrom(key);
    EXPECT_FALSE(s.DisplayGrid); // read before the bad value
    EXPECT_EQ(s.GridSizeX, 8);
    EXPECT_EQ(s.GridSizeY, 8);
    EXPECT_FALSE(s.SnapToGrid);
    EXPECT_EQ(s.MaxMnemoWidth, 100); // the next group is read regardless
    EXPECT_TRUE(s.CloseConfirm);
    EXPECT_FALSE(s.MnemoDeleteConfirm);
}

TEST(SettingsRead, MissingValueEndsItsGroupToo)
{
    MemoryKey key;
    // CloseConfirm, the value ahead of these two in the group, is missing. Both stored values are
    // the opposite of the defaults, so reading either of them would show.
    key.values = {{"MODeleteConfirm", 1u}, {"MnemoDeleteConfirm", 0u}};
    const TSettings s = ReadFrom(key);
    EXPECT_FALSE(s.MODeleteConfirm);
    EXPECT_TRUE(s.MnemoDeleteConfirm);
}

TEST(SettingsRead, TextThatIsNoGuidKeepsThePreviousValue)
{
    const QUuid before("{11111111-2222-3333-4444-555555555555}");
    for (const QVariant &bad : {QVariant("not a guid"), QVariant(5u), QVariant("")}) {
        MemoryKey key;
        key.values = {{"LastLoadedMnemoID", bad}};
        TSettings s;
        // A GUID other than null is needed here: QUuid turns unreadable text into a null one, and
        // that must not replace the field.
        s.LastLoadedMnemoID = before;
        SettingsStore().read(s, &key);
        EXPECT_EQ(s.LastLoadedMnemoID, before);
    }
}

TEST(SettingsWrite, EmptyStoreGetsEveryValue)
{
    MemoryKey key;
    SettingsStore store;
    TSettings s;
    store.read(s, &key);
    store.readLog(s, &key);
    store.write(s, &key);
    // Counts write() alone, before writeLog() adds its values. A setting added to write() changes
    // this number.
    EXPECT_EQ(key.writes.size(), 29);
    // A GUID that was never set is written as zeros, not left out.
    EXPECT_EQ(key.values.value("LastLoadedMnemoID").toString(),
              "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(key.values.value("MaxMnemoScale").toByteArray(), DoubleBytes(2.5));
    EXPECT_EQ(key.values.value("Splash").toUInt(), 1u);
    EXPECT_FALSE(key.values.contains("Log")); // written by the log
    store.writeLog(s, &key);
    EXPECT_EQ(key.values.value("LogLimit").toUInt(), 102400u);
    EXPECT_EQ(key.values.value("Log").toUInt(), 0u);

    // What was written reads back the same.
    EXPECT_EQ(ReadFrom(key), s);
}

TEST(SettingsWrite, ValuesNotReadAreLeftAloneUnlessChanged)
{
    MemoryKey key;
    key.values = {{"DisplayGrid", 1u},
                  {"GridSizeX", "16"},
                  {"GridSizeY", 20u},
                  {"SnapToGrid", 1u},
                  {"LogLimit", "big"}};
    SettingsStore store;
    TSettings s;
    store.read(s, &key);
    store.readLog(s, &key);
    // Holds the ill-typed values and those present behind them in the same group. DisplayGrid was
    // read before the bad value and is not among them.
    EXPECT_EQ(store.leftAlone(),
              (QSet<QString>{"GridSizeX", "GridSizeY", "SnapToGrid", "LogLimit"}));

    s.SnapToGrid = true; // changed by the user: written although not read
    store.write(s, &key);
    store.writeLog(s, &key);
    EXPECT_EQ(key.values.value("GridSizeX").toString(), "16");
    EXPECT_EQ(key.values.value("GridSizeY").toUInt(), 20u);
    EXPECT_EQ(key.values.value("LogLimit").toString(), "big");
    EXPECT_EQ(key.values.value("SnapToGrid").toUInt(), 1u);
    // The key held 1 before as well, so only the list of writes proves that the value was written.
    EXPECT_TRUE(key.writes.contains("SnapToGrid"));
    EXPECT_FALSE(key.writes.contains("GridSizeY"));
    EXPECT_TRUE(key.writes.contains("Log")); // missing values get their defaults
}

TEST(SettingsWrite, FailedWriteSkipsTheRestOfItsGroup)
{
    MemoryKey key;
    // The failing value sits in the middle of its group: CloseConfirm before it is written,
    // MnemoDeleteConfirm after it is not, and DisplayGrid in another group is not affected.
    key.failWriteOf = "MODeleteConfirm";
    SettingsStore store;
    TSettings s;
    store.read(s, &key);
    store.write(s, &key);
    EXPECT_TRUE(key.values.contains("CloseConfirm"));
    EXPECT_FALSE(key.values.contains("MnemoDeleteConfirm"));
    EXPECT_TRUE(key.values.contains("DisplayGrid"));
}
