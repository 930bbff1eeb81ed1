/*
 * Converts between raw bytes and hex text for stored data. Writing goes through sx::BytesToHex;
 * both readers take the text in pairs through PairValue and differ in how they report a bad pair,
 * by -1 or by an exception.
 */
#include "hexstr.h"

#include "sxutils.h"

#include <stdexcept>

namespace scopix {

namespace {

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The caller makes sure that i + 1 is still inside the text.
int PairValue(const QString &text, qsizetype i)
{
    const int hi = HexValue(text.at(i));
    const int lo = HexValue(text.at(i + 1));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

QString BinToHexStr(const void *Data, int Count)
{
    if (!Data || Count <= 0)
        return QString();
    return sx::BytesToHex(QByteArray(static_cast<const char *>(Data), Count));
}

int HexStrToBin(const QString &Text, void *Buffer, int BufferSize)
{
    auto *out = static_cast<unsigned char *>(Buffer);
    int n = 0;
    // Bytes before a bad pair are already in the buffer when -1 is returned: "1FZZ" leaves 0x1F
    // there.
    for (qsizetype i = 0; i + 1 < Text.size() && n < BufferSize; i += 2) {
        const int v = PairValue(Text, i);
        if (v < 0)
            return -1;
        out[n++] = static_cast<unsigned char>(v);
    }
    return n;
}

QString StreamToHexStr(const QByteArray &Stream)
{
    return sx::BytesToHex(Stream);
}

QByteArray HexStrToStream(const QString &Text)
{
    // The division drops an odd last character unread: "ABC" gives the single byte 0xAB.
    QByteArray bytes(Text.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int v = PairValue(Text, i * 2);
        if (v < 0)
            throw std::invalid_argument("not a hex number");
        bytes[i] = static_cast<char>(v);
    }
    return bytes;
}

} // namespace scopix
