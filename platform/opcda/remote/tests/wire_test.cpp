/*
 * Checks that WireReader decodes what WireWriter encodes to the same values, that the byte layout
 * stays fixed and that bad frames are refused. The frames carry no field tags, so a reader must
 * ask for the fields in exactly the order they were written. The variant test adds a layer on top:
 * ToWire and WriteValue on the way out, ReadValue and FromWire on the way back.
 */
#include "variantwire.h"
#include "wire.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace scopix;

using namespace scopix::opcda::remote;

namespace {
// One field of every kind, with the given text and ID.
QByteArray EveryField(const QString &text, const QUuid &id)
{
    // The order of this chain is the order on the wire. The round-trip reads and the expected hex
    // dump below both follow it field by field, so a field added or moved here must change in both
    // places.
    WireWriter w;
    w.u8(7)
        .u16(0xBEEF)
        .u32(0xC0040007u)
        .i32(-5)
        .u64(0x0123456789ABCDEFull)
        .i64(-9)
        .f32(1.5f)
        .f64(-0.25)
        .boolean(true)
        .str(text)
        .bytes(QByteArray("\x00\x01", 2))
        .uuid(id);
    return w.take();
}
} // namespace

TEST(Wire, RoundTripOfEveryField)
{
    const QUuid id = QUuid::createUuid();
    const QByteArray data = EveryField(QStringLiteral("Тег.1"), id);
    WireReader r(data, WireLimits{});
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.u16(), 0xBEEF);
    EXPECT_EQ(r.u32(), 0xC0040007u);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.u64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(r.i64(), -9);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.25);
    EXPECT_TRUE(r.boolean());
    EXPECT_EQ(r.str(), QStringLiteral("Тег.1"));
    EXPECT_EQ(r.bytes(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(r.uuid(), id);
    // Holds only if no read has failed and no byte is left, so it also catches a reader that takes
    // fewer bytes than the writer produced for a field.
    EXPECT_TRUE(r.atEnd());
}

// The layout a daemon or client of another build reads: numbers big-endian,
// texts as their count and UTF-16 code units in the host's order.
TEST(Wire, BytesOnTheWireKeepTheirLayout)
{
    // The ID is fixed here, unlike in the round trip, because the expected dump spells out its
    // bytes.
    const QByteArray data = EveryField(
        QStringLiteral("Aя"), QUuid(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}")));
    // Text units go out in the host's byte order, so the expected bytes come from the memory of a
    // char16_t array instead of a hex literal that would suit only one byte order.
    const char16_t text[] = u"Aя";
    // Negative numbers appear in two's complement: -5 is FFFFFFFB and -9 ends in F7. Floats appear
    // as their IEEE bits, 1.5f being 3FC00000. The text's count is 2 code units though 4 bytes
    // follow it, while the count before 0001 is in bytes.
    const QByteArray expected = QByteArray::fromHex("07"
                                                    "BEEF"
                                                    "C0040007"
                                                    "FFFFFFFB"
                                                    "0123456789ABCDEF"
                                                    "FFFFFFFFFFFFFFF7"
                                                    "3FC00000"
                                                    "BFD0000000000000"
                                                    "01"
                                                    "00000002") +
                                QByteArray(reinterpret_cast<const char *>(text), 4) +
                                QByteArray::fromHex("00000002"
                                                    "0001"
                                                    "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(data.toHex(), expected.toHex());
}

// Hostile frames: each must fail the reader without allocating what it claims.
TEST(Wire, RejectsOverLimitAndShortData)
{
    WireLimits limits;
    // Low enough that a text of 9 characters breaks the limit, while the claimed length of 4 stays
    // within it and has to be caught by the check against the data left.
    limits.maxStringChars = 8;
    struct Case
    {
        const char *name;
        std::function<void(WireWriter &)> write;
        std::function<void(WireReader &)> read;
    };
    // Each case trips a different check. The count of 50, for example, is below the maximum of
    // 100, but 50 elements of 4 bytes need 200 bytes and only 4 follow, so it fails on the data
    // left.
    const Case cases[] = {
        {"string longer than the limit", [](WireWriter &w) { w.str(QString(9, QChar('x'))); },
         [](WireReader &r) { r.str(); }},
        {"string length beyond the data", [](WireWriter &w) { w.u32(4); },
         [](WireReader &r) { r.str(); }},
        {"huge count", [](WireWriter &w) { w.u32(0xFFFFFFFFu); },
         [](WireReader &r) { r.count(100); }},
        {"count the data cannot hold", [](WireWriter &w) { w.u32(50).u32(1); },
         [](WireReader &r) { r.count(100, 4); }},
        {"truncated number", [](WireWriter &w) { w.u16(1); }, [](WireReader &r) { r.u32(); }},
        {"boolean not 0 or 1", [](WireWriter &w) { w.u8(2); }, [](WireReader &r) { r.boolean(); }},
    };
    for (const Case &c : cases) {
        WireWriter w;
        c.write(w);
        // Kept in a named variable because the reader holds a reference to the array, not a copy.
        const QByteArray data = w.take();
        WireReader r(data, limits);
        c.read(r);
        EXPECT_FALSE(r.ok()) << c.name;
        // Once failed, later reads give zero and keep failing.
        EXPECT_EQ(r.u32(), 0u) << c.name;
        // The boolean case has consumed its single byte, so the position is at the end there;
        // atEnd() is still false because it also demands that no read failed.
        EXPECT_FALSE(r.atEnd()) << c.name;
    }
}

TEST(Wire, FrameOverTheByteLimitIsRefusedWhole)
{
    WireLimits limits;
    limits.maxFrameBytes = 16;
    // One byte above the limit of 16. The constructor alone must mark the reader as failed, before
    // any field is read.
    const QByteArray data(17, '\0');
    WireReader r(data, limits);
    EXPECT_FALSE(r.ok());
}

// Every value kind the client may write or the server may send comes back
// as the same type and value after the wire.
TEST(Wire, VariantValuesRoundTrip)
{
    using namespace scopix::opcda;
    // Edges of the ranges are chosen on purpose: 4000000000 does not fit a signed 32-bit number,
    // and the I8 values need more than 32 bits. The typeOnly entries take the default branches of
    // ToWire and FromWire, where the type is carried without a value.
    const OpcVariant values[] = {
        OpcVariant(),
        OpcVariant::fromI1(-7),
        OpcVariant::fromI2(-32768),
        OpcVariant::fromI4(-123456),
        OpcVariant::fromI8(-(std::int64_t(1) << 40)),
        OpcVariant::fromUI1(255),
        OpcVariant::fromUI2(65535),
        OpcVariant::fromUI4(4000000000u),
        *OpcVariant::fromI4(-5).changeType(VT_INT),
        *OpcVariant::fromUI4(5).changeType(VT_UINT),
        *OpcVariant::fromI8(std::int64_t(1) << 62).changeType(VT_UI8),
        OpcVariant::fromR4(0.1f),
        OpcVariant::fromR8(std::numeric_limits<double>::quiet_NaN()),
        OpcVariant::fromR8(-1e300),
        OpcVariant::fromBool(true),
        OpcVariant::fromBool(false),
        OpcVariant::fromString(QStringLiteral("Насос 1")),
        OpcVariant::fromDate(45000.25),
        OpcVariant::fromError(OPC_E_BADRIGHTS),
        OpcVariant::typeOnly(VT_CY),
        OpcVariant::typeOnly(VT_NULL),
        OpcVariant::typeOnly(VT_ARRAY | VT_R8),
    };
    for (const OpcVariant &v : values) {
        SCOPED_TRACE(v.describe().toStdString());
        WireWriter w;
        WriteValue(w, ToWire(v));
        const QByteArray data = w.take();
        WireReader r(data, WireLimits{});
        const OpcVariant back = FromWire(ReadValue(r));
        // Shows that ReadValue consumes exactly the bytes WriteValue produced; a mismatch would
        // shift whatever field came next in a real message.
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(back.vt(), v.vt());
        // For the NaN entry this passes only if OpcVariant's own equality treats two NaNs as
        // equal, which plain double comparison does not.
        EXPECT_EQ(back, v);
    }
}
