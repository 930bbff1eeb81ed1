/*
 * Checks both directions between bytes and hex text: writing gives upper-case digits, reading
 * takes either case, and a bad digit gives -1 from the buffer form but an exception from the
 * stream form.
 */
#include "hexstr.h"
#include "qtgtest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace scopix;

TEST(HexStr, BlocksAndStreams)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0xFF};
    EXPECT_EQ(BinToHexStr(bytes, 4), "00AB7FFF");
    EXPECT_EQ(BinToHexStr(nullptr, 4), "");
    EXPECT_EQ(StreamToHexStr(QByteArray("\x01\xfe", 2)), "01FE");

    unsigned char buf[3] = {};
    EXPECT_EQ(HexStrToBin("00ab7f", buf, 3), 3);
    EXPECT_EQ(buf[1], 0xAB);
    EXPECT_EQ(HexStrToBin("0102030405", buf, 3), 3); // buffer full first
    EXPECT_EQ(HexStrToBin("01zz", buf, 3), -1);

    // Lengths are given explicitly, since a zero byte would end the text early.
    const struct
    {
        const char *text;
        QByteArray bytes;
    } streams[] = {
        {"", QByteArray()},
        {"00aB", QByteArray("\x00\xab", 2)},
        {"0102F", QByteArray("\x01\x02", 2)}, // last odd character ignored
    };
    for (const auto &s : streams)
        EXPECT_EQ(HexStrToStream(QString::fromLatin1(s.text)), s.bytes) << s.text;
    EXPECT_THROW(HexStrToStream("01G2"), std::invalid_argument);
}
