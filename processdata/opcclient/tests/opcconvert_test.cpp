// Conversion rules as tables: qualities, value types, scales and their
// inverses, the alarm zones and the discrete values.

#include "opcconvert.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scopix::opcclient {
namespace {

using namespace scopix::opcda;

// As a float this fits the value columns of the zone and analog tables. NaN equals nothing, itself
// included, so those rows check the state, and a stored number where there is one, but never
// expect NaN back.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Only the two top bits of the low byte count, and both must be set: 0x00DB & 0xC0 is 0xC0 and
// passes, while 0x0080 has just one of them and fails. The lower bits change nothing, so 0x00C3 is
// good and 0x0043 is not. The high byte is ignored, which the 0x01C0 row pins down.
TEST(OpcConvertTest, QualitiesWithGoodStatusBitsAreGood)
{
    const struct
    {
        OPCQUALITY q;
        bool good;
    } cases[] = {
        {0x00C0, true},  {0x00C1, true},  {0x00C2, true},  {0x00C3, true},
        {0x00D8, true},  {0x00DB, true},  {0x0040, false}, {0x0043, false},
        {0x0000, false}, {0x0018, false}, {0x0080, false}, {0x01C0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsGoodQuality(c.q), c.good) << std::hex << c.q;
}

TEST(OpcConvertTest, StorableValueTypes)
{
    for (VARTYPE vt :
         std::initializer_list<VARTYPE>{VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR, VT_BOOL, VT_I1, VT_UI1,
                                        VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT})
        EXPECT_TRUE(IsStorableVarType(vt)) << vt;
    // Dates and currency are refused although they hold numbers. The array flag also refuses a
    // value whose element type, VT_R4, is accepted alone, so the check must look at the whole type
    // word and not at a masked one.
    for (VARTYPE vt : std::initializer_list<VARTYPE>{VT_EMPTY, VT_NULL, VT_CY, VT_DATE, VT_DISPATCH,
                                                     VT_ERROR, VT_VARIANT, VT_UNKNOWN, VT_DECIMAL,
                                                     VARTYPE(VT_ARRAY | VT_R4)})
        EXPECT_FALSE(IsStorableVarType(vt)) << vt;
}

// The second member of the range is a distance, not the upper border: 20 - 4 gives 16, and 10 -
// (-10) gives 20.
TEST(OpcConvertTest, RawRangeComesFromTheServerOnlyWhenItGaveOne)
{
    TAnalogParamInfo p;
    p.RequestServer.TagDownBorder = 4;
    p.RequestServer.TagUpBorder = 20;
    // Filled in before the flag is set, so the first pair of checks shows that limits lying in the
    // structure are ignored until ServerRangeValid is true.
    p.ServerEULow = -10;
    p.ServerEUHigh = 10;
    EXPECT_EQ(AnalogRawRange(p).low, 4);
    EXPECT_EQ(AnalogRawRange(p).span, 16);
    p.ServerRangeValid = true;
    EXPECT_EQ(AnalogRawRange(p).low, -10);
    EXPECT_EQ(AnalogRawRange(p).span, 20);
}

TEST(OpcConvertTest, ScalesAndTheirInverses)
{
    const TRawRange r420{4, 16};
    // Linear rows follow down + (raw - low) / span * (up - down): raw 12 gives 8 / 16, so 50, and
    // raw 24 gives 125 because nothing is clamped to the scale. Quadratic rows take the root of
    // that fraction: raw 8 gives sqrt(4 / 16), so 50. A raw value below the low border has no root
    // and fails. Zero span and NaN fail in both laws, each with its own state, and 1e300 fails
    // because the result doesn't fit a float.
    const struct
    {
        std::uint8_t type;
        double raw;
        TRawRange range;
        double down, up;
        float value;
        std::uint8_t failState;
    } cases[] = {
        {ProcessTypeNone, 12.5, r420, 0, 100, 12.5f, 0},
        {ProcessTypeLinear, 12, r420, 0, 100, 50, 0},
        {ProcessTypeLinear, 4, r420, 0, 100, 0, 0},
        {ProcessTypeLinear, 20, r420, 0, 100, 100, 0},
        {ProcessTypeLinear, 24, r420, 0, 100, 125, 0},
        {ProcessTypeLinear, 12, {4, 0}, 0, 100, 0, PasspStateBadValue},
        {ProcessTypeLinear, std::nan(""), r420, 0, 100, 0, PasspStateBadValue},
        {ProcessTypeLinear, 1e300, r420, 0, 100, 0, PasspStateBadValue},
        {ProcessTypeQuadratic, 4, r420, 0, 100, 0, 0},
        {ProcessTypeQuadratic, 8, r420, 0, 100, 50, 0},
        {ProcessTypeQuadratic, 20, r420, 0, 100, 100, 0},
        {ProcessTypeQuadratic, 3, r420, 0, 100, 0, PasspStateQuadraticError},
        {ProcessTypeQuadratic, 8, {4, 0}, 0, 100, 0, PasspStateQuadraticError},
        {ProcessTypeQuadratic, std::nan(""), r420, 0, 100, 0, PasspStateQuadraticError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.type) << " raw " << c.raw);
        const TScaled s = ScaleRaw(c.type, c.raw, c.range, c.down, c.up);
        EXPECT_EQ(s.failState, c.failState);
        // A failed row has no value to invert, and its value column is only a filler that is not
        // checked.
        if (c.failState != 0)
            continue;
        EXPECT_FLOAT_EQ(s.value, c.value);
        // The write path sends back the raw value that reads as this value.
        const auto back = UnscaleValue(c.type, s.value, c.range, c.down, c.up);
        // Must be an ASSERT: dereferencing an empty optional on the next line would be undefined
        // behaviour.
        ASSERT_TRUE(back.has_value());
        // The tolerance is in raw units and absorbs the rounding of the trip through float.
        EXPECT_NEAR(*back, c.raw, 1e-4);
    }
}

// An empty optional is the refusal. Callers must test it before use, since no special number marks
// the failure.
TEST(OpcConvertTest, InverseScaleRefusesWhatHasNoRawValue)
{
    const TRawRange r420{4, 16};
    // With both scale ends at 10 every raw value reads as 10, so there is nothing to solve for,
    // under either law.
    EXPECT_FALSE(UnscaleValue(ProcessTypeLinear, 50, r420, 10, 10));
    EXPECT_FALSE(UnscaleValue(ProcessTypeQuadratic, 50, r420, 10, 10));
    EXPECT_FALSE(UnscaleValue(ProcessTypeQuadratic, 50, {4, 0}, 0, 100));
    // Below the bottom of a square law no raw value reads back as the value.
    EXPECT_FALSE(UnscaleValue(ProcessTypeQuadratic, -1, r420, 0, 100));
    // Even without a conversion the value has to be within float range.
    EXPECT_FALSE(UnscaleValue(ProcessTypeNone, 1e300, r420, 0, 100));
    // 7 is no known conversion type and is refused here, whereas ScaleAnalogValue accepts an
    // unknown type and keeps the old value.
    EXPECT_FALSE(UnscaleValue(7, 1, r420, 0, 100));
    EXPECT_FLOAT_EQ(*UnscaleValue(ProcessTypeLinear, 50, r420, 0, 100), 12);
    // Values above the scale are still inverted: (150 / 100) squared is 2.25, so the raw value is
    // 4 + 16 * 2.25 = 40, well past the upper border of 20.
    EXPECT_FLOAT_EQ(*UnscaleValue(ProcessTypeQuadratic, 150, r420, 0, 100), 4 + 16 * 2.25f);
}

// Each border triple is switch, upper, lower. The limits are filled in even when a switch is off,
// so a test with a false switch proves that the switch and not a zero limit disables the zone.
TAnalogParamInfo Zoned(bool crash, bool preCrash)
{
    TAnalogParamInfo p;
    p.DownBorder = 0;
    p.UpBorder = 100;
    p.CrashBorder = {crash, 90, 10};
    p.PreCrashBorder = {preCrash, 80, 20};
    return p;
}

TEST(OpcConvertTest, AlarmZones)
{
    // State 4 is above the upper alarm border, 3 below the lower one, 2 and 1 the upper and lower
    // pre-alarm zones, 0 none. Comparisons are strict, so 90 and 10 themselves give 0, even with
    // pre-alarms on. The pre-alarm borders differ from each other: 80 gives 0 but 20 already gives
    // 1. Changing a < to <= shows up in exactly these rows.
    const struct
    {
        bool crash, preCrash;
        float v;
        std::uint8_t state;
    } cases[] = {
        // Alarm borders only.
        {true, false, 95, 4},
        {true, false, 90, 0},
        {true, false, 100, 4},
        {true, false, 100.5f, 4}, // above the scale: alarm maximum
        {true, false, 5, 3},
        {true, false, 0, 3}, // at the bottom: alarm minimum
        {true, false, -7, 3},
        {true, false, 10, 0},
        {true, false, 50, 0},
        {true, false, 85, 0},
        // With pre-alarm borders.
        {true, true, 85, 2},
        {true, true, 80, 0},
        {true, true, 20, 1},
        {true, true, 15, 1},
        {true, true, 10, 0},
        {true, true, 90, 0},
        {true, true, 95, 4},
        {true, true, 5, 3},
        {true, true, 150, 4},
        {true, true, 0, 3},
        {true, true, 50, 0},
        // No alarm borders: no zones, whatever the pre-alarm switch says.
        {false, true, 85, 0},
        {false, true, 150, 0},
        {false, false, -5, 0},
        // A value that is no number is a bad value.
        {true, true, NaN, PasspStateBadValue},
        {false, false, NaN, PasspStateBadValue},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlarmZoneState(Zoned(c.crash, c.preCrash), c.v), c.state)
            << c.crash << c.preCrash << " v " << c.v;
}

// One passport is reused throughout, so each step starts from the value and borders the previous
// one left.
TEST(OpcConvertTest, ScaleAnalogValueSetsValueAndState)
{
    TAnalogParamInfo p = Zoned(true, false);
    p.RequestServer.TagDownBorder = 4;
    p.RequestServer.TagUpBorder = 20;
    p.Value = 33;
    // (19.2 - 4) / 16 is 0.95, so the value is 95, above the alarm border of 90. The return value
    // is the zone state when scaling succeeds and the scaling failure otherwise.
    EXPECT_EQ(ScaleAnalogValue(p, 19.2, ProcessTypeLinear), 4);
    EXPECT_FLOAT_EQ(p.Value, 95);
    EXPECT_EQ(ScaleAnalogValue(p, 3, ProcessTypeQuadratic), PasspStateQuadraticError);
    // A failed scaling overwrites the value with 0, and its state wins over the low alarm zone
    // that 0 would fall in.
    EXPECT_EQ(p.Value, 0);
    // The effective type, not the configured one, decides.
    p.ProcessType = ProcessTypeLinear;
    // Linear scaling of 50 would give 287.5 and state 4, so a result of 50 with state 0 shows that
    // the argument was used.
    EXPECT_EQ(ScaleAnalogValue(p, 50, ProcessTypeNone), 0);
    EXPECT_FLOAT_EQ(p.Value, 50);
    // An unknown conversion keeps the value; the zones still apply.
    p.Value = 95;
    EXPECT_EQ(ScaleAnalogValue(p, 1, 9), 4);
    EXPECT_FLOAT_EQ(p.Value, 95);
    // Equal raw borders: every good value is bad.
    p.RequestServer.TagUpBorder = 4;
    EXPECT_EQ(ScaleAnalogValue(p, 12, ProcessTypeLinear), PasspStateBadValue);
    EXPECT_EQ(p.Value, 0);
}

// Failures come in two kinds. Bad quality or text that is no number stops before scaling and keeps
// the old value, while NaN reaches the scaling and leaves 0. The timestamp is stored in every
// case.
TEST(OpcConvertTest, AnalogItems)
{
    const struct
    {
        OpcVariant value;
        OPCQUALITY quality;
        float expectValue;
        std::uint8_t state;
    } cases[] = {
        {OpcVariant::fromR4(12), 0xC0, 50, 0},
        {OpcVariant::fromI4(12), 0xC1, 50, 0},
        {OpcVariant::fromString("12"), 0xD8, 50, 0},
        {OpcVariant::fromR8(12), 0x40, 7, PasspStateBadValue}, // value kept
        {OpcVariant::fromR8(12), 0x00, 7, PasspStateBadValue}, // value kept
        {OpcVariant::fromString("abc"), 0xC0, 7, PasspStateBadValue},
        {OpcVariant::fromR4(NaN), 0xC0, 0, PasspStateBadValue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.describe().toStdString());
        TAnalogParamInfo p;
        p.UpBorder = 100;
        p.RequestServer.TagDownBorder = 4;
        p.RequestServer.TagUpBorder = 20;
        // A starting value no good row produces, so a kept value can be told from a written one.
        p.Value = 7;
        StoreAnalogItem(p, c.value, c.quality, 1234, ProcessTypeLinear);
        EXPECT_EQ(p.Timestamp, 1234u);
        EXPECT_EQ(p.State, c.state);
        EXPECT_FLOAT_EQ(p.Value, c.expectValue);
    }
}

// A good value is first reduced to 0 or 1, where any non-zero number such as 0.5 counts as 1, and
// only then inverted. For bad quality or unreadable text ValueInError picks the outcome: 0 stores
// 0 with the bad state, 1 stores 0 with state 0, 2 stores 255 with state 0. Inversion does not
// touch the 255.
TEST(OpcConvertTest, DigitItems)
{
    const struct
    {
        OpcVariant value;
        OPCQUALITY quality;
        bool invert;
        std::uint8_t valueInError;
        std::uint8_t expectValue;
        std::uint8_t state;
    } cases[] = {
        {OpcVariant::fromBool(true), 0xC0, false, 0, 1, 0},
        {OpcVariant::fromBool(true), 0xC0, true, 0, 0, 0},
        {OpcVariant::fromI4(1), 0xC0, true, 0, 0, 0},
        {OpcVariant::fromI4(0), 0xC0, true, 0, 1, 0},
        {OpcVariant::fromR8(0.5), 0xC2, false, 0, 1, 0},
        {OpcVariant::fromString("false"), 0xD8, false, 0, 0, 0},
        // Bad values by ValueInError.
        {OpcVariant::fromBool(true), 0x40, false, 0, 0, PasspStateBadValue},
        {OpcVariant::fromBool(true), 0x40, false, 1, 0, 0},
        {OpcVariant::fromBool(false), 0x40, false, 2, 255, 0},
        {OpcVariant::fromBool(false), 0x40, true, 2, 255, 0},
        {OpcVariant::fromString("maybe"), 0xC0, false, 0, 0, PasspStateBadValue},
        {OpcVariant::fromString("maybe"), 0xC0, false, 2, 255, 0},
    };
    for (const auto &c : cases) {
        // The cast matters: a std::uint8_t would be streamed as a character, not a number.
        SCOPED_TRACE(::testing::Message() << qPrintable(c.value.describe()) << " q " << c.quality
                                          << " inv " << c.invert << " vie " << int(c.valueInError));
        TDigitParamInfo p;
        p.InvertsOuts = c.invert;
        p.ValueInError = c.valueInError;
        // No row expects 77, so unlike an analog item a discrete one is overwritten even when its
        // value is bad.
        p.Value = 77;
        StoreDigitItem(p, c.value, c.quality, 99);
        EXPECT_EQ(p.Timestamp, 99u);
        EXPECT_EQ(p.Value, c.expectValue);
        EXPECT_EQ(p.State, c.state);
    }
}

} // namespace
} // namespace scopix::opcclient
