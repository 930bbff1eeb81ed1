/*
 * Converts a passport head to and from its fixed-width text. Writing pads each field with zeros,
 * so the "$" signs fall at positions 0, 3, 6 and 9, where the parser looks for them.
 */
#include "passprecords.h"

namespace {

QString hexField(unsigned value, int width)
{
    return QLatin1Char('$') +
           QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// One "$"-led hex field at a fixed position.
std::optional<unsigned> readField(const QString &text, int pos, int digits)
{
    // The caller has checked the length, so at() stays in range. A space-padded field such as "$
    // 5" reads as 5; a blank one fails.
    if (text.at(pos) != QLatin1Char('$'))
        return std::nullopt;
    bool ok = false;
    // A view: every stored object reads four heads, and a copy per field shows.
    const unsigned v = QStringView(text).mid(pos + 1, digits).trimmed().toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

QString PasspHeadStr(const TPasspHead &head)
{
    return hexField(head.StationID, 2) + hexField(head.PasspType, 2) + hexField(head.GroupID, 2) +
           hexField(head.passpID(), 4);
}

std::optional<TPasspHead> ParsePasspHeadStr(const QString &text)
{
    if (text.size() < PasspHeadStrLength)
        return std::nullopt;
    const auto st = readField(text, 0, 2);
    const auto ty = readField(text, 3, 2);
    const auto gr = readField(text, 6, 2);
    const auto id = readField(text, 9, 4);
    if (!st || !ty || !gr || !id)
        return std::nullopt;
    // The casts lose nothing: two hex digits give at most FF, four at most FFFF.
    return TPasspHead::make(static_cast<std::uint8_t>(*st), static_cast<std::uint8_t>(*ty),
                            static_cast<std::uint8_t>(*gr), static_cast<std::uint16_t>(*id));
}
