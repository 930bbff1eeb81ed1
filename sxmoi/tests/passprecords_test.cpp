/*
 * Checks the head and the record of a passp both as values and as raw bytes. The head tests turn
 * TPasspHead into fixed-width hex text and back, then compare heads and test the undefined state.
 * The record test fills a TPassp through its setters and reads the same memory byte by byte, which
 * pins the layout.
 */
#include "passprecords.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

TEST(PasspHeadText, BothDirections)
{
    struct Case
    {
        TPasspHead head;
        const char *text;
    };
    // The third number of each head takes two hex digits and the last takes four: 15 gives 0F, and
    // 300 = 1 * 256 + 44 gives 012C. The default head must read as all zeros.
    const Case cases[] = {
        {TPasspHead::make(0, 1, 2, 10), "$00$01$02$000A"},
        {TPasspHead::make(0, 2, 15, 300), "$00$02$0F$012C"},
        {TPasspHead::make(255, 2, 255, 65535), "$FF$02$FF$FFFF"},
        {TPasspHead{}, "$00$00$00$0000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PasspHeadStr(c.head), QString::fromLatin1(c.text));
        const auto parsed = ParsePasspHeadStr(QString::fromLatin1(c.text));
        // ASSERT ends the test here, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_TRUE(*parsed == c.head) << c.text;
        EXPECT_EQ(PasspHeadStr(c.head).size(), PasspHeadStrLength);
    }
}

TEST(PasspHeadText, RejectsMalformed)
{
    // The third text has the right length but every dollar sign is one place off, so length alone
    // does not make a text valid.
    for (const char *bad : {"", "$00$01$02", "00$01$02$000A$", "$00$01$0G$000A", "#00$01$02$000A"})
        EXPECT_FALSE(ParsePasspHeadStr(QString::fromLatin1(bad)).has_value()) << bad;
    // Lower-case digits and the group-suffixed form are read by position.
    EXPECT_TRUE(ParsePasspHeadStr(QStringLiteral("$00$01$02$000a")).has_value());
    EXPECT_TRUE(ParsePasspHeadStr(QStringLiteral("$00$01$02$000A$01")).has_value());
}

TEST(PasspHead, EqualityUsesAllFiveBytes)
{
    const auto a = TPasspHead::make(0, 1, 2, 10);
    EXPECT_TRUE(a == TPasspHead::make(0, 1, 2, 10));
    EXPECT_FALSE(a == TPasspHead::make(0, 1, 3, 10));
    EXPECT_FALSE(a == TPasspHead::make(1, 1, 2, 10));
    EXPECT_TRUE(TPasspHead{}.isUndefined());
    // A zero in the first field does not make a head undefined.
    EXPECT_FALSE(a.isUndefined());
}

TEST(PasspRecord, FieldsLandAtTheirOffsets)
{
    TPassp p{};
    p.Head = TPasspHead::make(1, 1, 2, 0x0304);
    p.setTimestamp(0x1122334455667788ULL);
    p.State = PasspStatePreAlarmMax;
    p.ValueKind = PasspTypeAnalog;
    p.setAnalogValue(1.5f);
    const auto *raw = reinterpret_cast<const unsigned char *>(&p);
    // The two-byte ID is stored low byte first: 0x0304 puts 04 at offset 3 and 03 at offset 4. The
    // timestamp follows the same order over offsets 9 to 16.
    EXPECT_EQ(raw[3], 0x04);
    EXPECT_EQ(raw[4], 0x03);
    EXPECT_EQ(raw[9], 0x88);
    EXPECT_EQ(raw[16], 0x11);
    EXPECT_EQ(raw[18], PasspStatePreAlarmMax);
    EXPECT_EQ(raw[19], PasspTypeAnalog);
    float f;
    // Copying the bytes avoids reading a float through a pointer of another type.
    std::memcpy(&f, raw + 20, 4);
    EXPECT_FLOAT_EQ(f, 1.5f);
    // The digit value shares its byte with the start of the analog value at offset 20, so setting
    // one overwrites part of the other. A byte of 255 counts as true, not just 1.
    p.setDigitByte(255);
    EXPECT_TRUE(p.digitValue());
    EXPECT_EQ(raw[20], 255);
}
