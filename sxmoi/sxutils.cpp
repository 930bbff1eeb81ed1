/*
 * Turns values into the text the system's files hold and reads that text back, and checks the
 * nesting of their XML. The parsers return nullopt on bad text instead of a default, so a caller
 * can tell damage from a real zero. Reals are written in the shortest form that reads back the
 * same, or through a small decimal-digit type when a fixed layout is wanted. The depth check tries
 * a cheap byte scan first and starts a real parser only when the scan cannot settle the matter.
 * The functions share no mutable state and need no order of calls.
 */
#include "sxutils.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace sx {

QString GuidToString(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

QString GuidToPlainString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> ParseGuid(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    QStringView body;
    if (t.size() == 38 && t.front() == QLatin1Char('{') && t.back() == QLatin1Char('}'))
        body = t.mid(1, 36);
    else if (t.size() == 36)
        body = t;
    else
        return std::nullopt;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Offsets count from the body without braces: groups of 8, 4, 4, 4 and 12 digits put the
        // dashes at 8, 13, 18 and 23.
        const bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash ? c != QLatin1Char('-') : !std::isxdigit(c.toLatin1()))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(body);
    // fromString reports failure as the null GUID, which is also a legal value, so a null result
    // is an error unless the text itself spells out all zeros.
    if (id.isNull() && body != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QString BytesToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

std::optional<QByteArray> HexToBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    // fromHex silently skips characters that are not hex digits, so they must be caught first.
    // Empty text passes and gives an empty array.
    for (const QChar c : text)
        if (c.unicode() > 127 || !std::isxdigit(c.toLatin1()))
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

namespace {

// to_chars without a precision gives the fewest digits that read back to the same T, so the type
// matters: 0.1f gives "0.1", while the same value widened to double would give
// "0.10000000149011612".
template <typename T> QString formatShortest(T value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Catches negative zero too, which to_chars would write as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buf[512];
    const T mag = std::fabs(value);
    // Plain notation from 0.00001 up to, but not including, 1E15; beyond either end the exponent
    // form keeps the text short.
    const auto fmt = (mag >= T(1e-5) && mag < T(1e15)) ? std::chars_format::fixed
                                                       : std::chars_format::scientific;
    const auto res = std::to_chars(buf, buf + sizeof buf, value, fmt);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (fmt == std::chars_format::scientific) {
        // "1e-07" -> "1E-7"
        const int e = s.indexOf(QLatin1Char('e'));
        // exp begins with the sign that to_chars writes. Leading zeros go but one digit stays, and
        // only a minus is put back: "1.5e+20" becomes "1.5E20".
        QString mant = s.left(e), exp = s.mid(e + 1);
        const QChar sign = exp.front();
        exp.remove(0, 1);
        while (exp.size() > 1 && exp.front() == QLatin1Char('0'))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + (sign == QLatin1Char('-') ? QStringLiteral("-") : QString()) +
            exp;
    }
    return s;
}

} // namespace

QString FormatReal(double value)
{
    return formatShortest(value);
}

QString FormatReal(float value)
{
    return formatShortest(value);
}

std::optional<double> ParseRealOrSpecial(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Read on the stack: stored objects carry many numbers. Anything but ASCII
    // becomes a character no number has.
    QVarLengthArray<char, 64> b(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        b[i] = c == u',' ? '.' : c < 0x80 ? char(c) : '?';
    }
    double v = 0;
    const char *first = b.constData();
    const char *end = first + b.size();
    // from_chars accepts a leading minus but no plus.
    if (*first == '+')
        ++first;
    const auto res = std::from_chars(first, end, v);
    // The whole text must be used up, so "1.5x" fails. A value beyond double sets ec and is
    // refused here, not turned into infinity.
    if (res.ec != std::errc() || res.ptr != end)
        return std::nullopt;
    return v;
}

std::optional<double> ParseReal(const QString &text)
{
    const auto v = ParseRealOrSpecial(text);
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

QString FormatBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<bool> ParseBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Whole numbers only: "-1" is true and "0" is false, but "1.5" or a number beyond long long
    // gives nullopt.
    const long long n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

namespace {

// The classic Windows system colours, by index (COLOR_*), in their default look.
constexpr quint32 kSystemColors[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xC8D0D4, 0xC8D0D4};

} // namespace

QColor ColorFromWin(quint32 value)
{
    // Any bit in the high byte marks a system colour, and only the low byte then counts:
    // 0x80000005 takes entry 5, which is white. An index past the table gives black.
    if (value & 0xFF000000u) {
        const quint32 index = value & 0xFFu;
        value = index < std::size(kSystemColors) ? kSystemColors[index] : 0;
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Alpha is dropped and the high byte stays zero, so ColorFromWin does not take the result for a
// system colour. Pure red gives 0x0000FF.
quint32 ColorToWin(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

int RoundHalfEven(double value)
{
    // Sizes and places from a damaged file may be far outside int; converting
    // those would be undefined, so they stop at the ends of the range.
    const double r = std::nearbyint(value);
    // NaN compares false with both limits and would reach the cast, so it leaves first.
    if (std::isnan(r))
        return 0;
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {

// The decimal digits of a magnitude: value = 0.digits x 10^point.
struct Decimal
{
    QByteArray digits;
    // Where the decimal point stands relative to the first digit: 123.456 has digits 123456 and
    // point 3, 0.05 has digit 5 and point -1.
    int point = 0;
};

// 18 significant digits, as many as the old library's extended type gave.
Decimal ToDecimal(double magnitude)
{
    const QString e = QString::number(magnitude, 'e', 17);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    Decimal d;
    d.digits = e.left(at).remove(QLatin1Char('.')).toLatin1();
    d.point = e.mid(at + 1).toInt() + 1;
    return d;
}

// Keeps the first keep digits, a half rounded away from zero.
Decimal RoundDigits(Decimal d, int keep)
{
    if (keep >= d.digits.size())
        return d;
    // The first digit lies below the place that decides the rounding, so nothing can round up:
    // 0.05 with no decimals has keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return d;
    }
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (!up)
        return d;
    qsizetype i = d.digits.size() - 1;
    for (; i >= 0 && d.digits.at(i) == '9'; --i)
        d.digits[i] = '0';
    if (i >= 0) {
        d.digits[i] = static_cast<char>(d.digits.at(i) + 1);
    } else {
        // The kept digits were all nines, or none were kept: 999.5 at three digits becomes 1000
        // with point 4, and 0.5 at none becomes 1 with point 1.
        d.digits.prepend('1');
        ++d.point;
    }
    return d;
}

char DigitAt(const Decimal &d, int i)
{
    return i >= 0 && i < d.digits.size() ? d.digits.at(i) : '0';
}

} // namespace

QString FormatFixed(double value, int precision, int digits)
{
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const Decimal exact = ToDecimal(std::fabs(value));
    // The choice of notation needs the rounded number, because rounding can add an integer digit:
    // 999.5 at precision 3 has point 4 afterwards and is written as 1.00E+03.
    const Decimal significant = RoundDigits(exact, precision);
    if (value != 0 && significant.point > precision) {
        // More integer digits than significant ones: the exponent form.
        QString text = sign + QLatin1Char(DigitAt(significant, 0));
        if (precision > 1)
            text += QLatin1Char('.');
        for (int i = 1; i < precision; ++i)
            text += QLatin1Char(DigitAt(significant, i));
        return text + QStringLiteral("E+%1").arg(significant.point - 1, 2, 10, QLatin1Char('0'));
    }
    // Rounds from exact again, not from significant, since rounding twice can go wrong: 2.449 at
    // precision 3 and one decimal would pass through 2.45 to 2.5 instead of 2.4. exact.point +
    // digits counts the digits down to the last decimal.
    const Decimal d =
        value == 0 ? Decimal{} : RoundDigits(exact, std::min(precision, exact.point + digits));
    QString text = d.point > 0 ? QString() : QStringLiteral("0");
    for (int i = 0; i < d.point; ++i)
        text += QLatin1Char(DigitAt(d, i));
    if (digits > 0) {
        text += QLatin1Char('.');
        // A negative point makes the first indexes negative, and DigitAt answers those with zeros:
        // 0.05 has point -1 and gives "0.05" at two decimals.
        for (int i = 0; i < digits; ++i)
            text += QLatin1Char(DigitAt(d, d.point + i));
    }
    // A value that rounds to zero shows no sign.
    const bool zero = text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size();
    return (zero ? QString() : sign) + text;
}

// QDom handles share their node, so appending to the by-value parent changes the caller's tree.
QDomElement AppendTextElement(QDomElement parent, const QString &name, const QString &text)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

QString ElementText(const QDomElement &element)
{
    const QDomNode first = element.firstChild();
    if (first.isText() && first.nextSibling().isNull())
        return first.nodeValue();
    return element.text();
}

// The directory is listed only when the exact name is missing, and the first match in the listing
// wins. The returned path is no proof that the entry exists.
QString EntryIgnoringCase(const QString &dir, const QString &name)
{
    const QString exact = QDir(dir).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).filePath(e);
    return exact;
}

namespace {

// Whether no element of content can lie deeper than maxDepth, by a byte scan
// many times quicker than a parser: tags counted, comments, CDATA sections,
// processing instructions and quoted attribute values skipped. A document
// type (whose entities may hold elements) or anything the scan cannot follow
// answers false, and the parser decides.
bool ShallowByScan(const QByteArray &content, int maxDepth)
{
    const char *p = content.constData();
    const char *const end = p + content.size();
    const auto skipPast = [&](const char *from, const char *mark) -> const char * {
        const qsizetype at = QByteArrayView(from, end - from).indexOf(QByteArrayView(mark));
        return at < 0 ? nullptr : from + at + qstrlen(mark);
    };
    int depth = 0;
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
        if (++p == end)
            return true;
        const bool endTag = *p == '/';
        if (endTag) {
            --depth;
        } else if (*p == '?') {
            // An unclosed construct swallows the rest of the content, so no further element can
            // start; the fault itself is left to the parser.
            if (!(p = skipPast(p, "?>")))
                return true;
            continue;
        } else if (*p == '!') {
            const QByteArrayView rest(p, end - p);
            if (rest.startsWith("!--"))
                p = skipPast(p + 3, "-->");
            else if (rest.startsWith("![CDATA["))
                p = skipPast(p + 8, "]]>");
            else
                return false;
            if (!p)
                return true;
            continue;
        } else if (++depth > maxDepth) {
            return false;
        }
        // To the tag's end, past quoted values; an empty element closes itself.
        char quote = 0;
        // A '>' inside a quoted value does not end the tag, and only the same kind of quote closes
        // the value.
        for (; p < end; ++p) {
            if (quote) {
                if (*p == quote)
                    quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '>') {
                break;
            }
        }
        if (p == end)
            return true;
        // p stands on the '>'. An empty element was counted on entry, and so tested against
        // maxDepth, and is taken off again here.
        if (!endTag && p[-1] == '/')
            --depth;
    }
    return true;
}

} // namespace

bool CheckXmlDepth(const QByteArray &content, QString *message, qint64 *line, qint64 *column,
                   int maxDepth)
{
    // False from the scan is no verdict, as a document type also causes it; the reader below then
    // counts again and decides.
    if (ShallowByScan(content, maxDepth))
        return true;
    // The parser's own count, with the place of the element.
    QXmlStreamReader reader(content);
    int depth = 0;
    // atEnd also turns true on a parse error, so a malformed document that was not too deep up to
    // there gives true.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                if (message)
                    *message = QStringLiteral("вложенность элементов больше %1").arg(maxDepth);
                if (line)
                    *line = reader.lineNumber();
                if (column)
                    *column = reader.columnNumber();
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace sx
