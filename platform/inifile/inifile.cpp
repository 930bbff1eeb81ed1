/*
 * Keeps an INI text as a plain list of lines and interprets it afresh on each lookup, so there is
 * no parsed copy to keep in step with edits. Loading goes through setContents(), which picks the
 * decoding and splits the text into m_lines. A key lookup finds the section header first and then
 * searches only up to the next header. Writers edit single lines of m_lines, and nothing reaches
 * the disk until save() joins them again. The helpers report "no header" and "no key" with a null
 * string, which differs from an empty one.
 */
#include "inifile.h"

#include "savefile.h"
#include "sxutils.h"

#include <QFile>
#include <QStringDecoder>

namespace scopix {

namespace {

// Qt folds Unicode letters here, so Cyrillic names match without regard to case too.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Section name of a header line, or a null string when the line is no header.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    // Text after the first ']' is ignored, and a missing ']' is tolerated: "[Info] x" and "[Info"
    // both name "Info".
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    // "[]" is still a header, with an empty name. A null result would make the callers read it as
    // no header and run the previous section on past it.
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    // Only ';' marks a comment: "#a=1" is read as the key "#a".
    return t.startsWith(QLatin1Char(';'));
}

// Key of a "key=value" line, or a null string.
QString keyOf(const QString &line, QString *value = nullptr)
{
    if (isComment(line))
        return QString();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Covers both no '=' (-1) and nothing before it (0). Only the first '=' splits, so "Eq=a=b"
    // has the value "a=b".
    if (eq <= 0)
        return QString();
    const QString key = line.left(eq).trimmed();
    // Keeps a header such as "[a=b]" from being taken for a key "[a".
    if (key.isEmpty() || key.startsWith(QLatin1Char('[')))
        return QString();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return key;
}

QString unquote(const QString &v)
{
    // The size test stops a lone quote from matching itself as both ends. One pair is removed, and
    // blanks inside it survive because trimming came earlier.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

QString oneLine(QString s)
{
    // The pair goes first so that "a\r\nb" becomes "a b" with one blank, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Length of the valid UTF-8 sequence at i, 0 when there is none.
qsizetype utf8SequenceAt(const QByteArray &d, qsizetype i)
{
    const auto b = [&](qsizetype k) { return quint8(d[k]); };
    // The bound is tested before the byte is read, so a sequence cut off by the end of the data
    // counts as invalid.
    const auto cont = [&](qsizetype k) { return k < d.size() && (b(k) & 0xc0) == 0x80; };
    const quint8 c = b(i);
    if (c < 0x80)
        return 1;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xc2 && c <= 0xdf)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (!cont(i + 1) || !cont(i + 2))
            return 0;
        const quint8 c1 = b(i + 1);
        if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f))
            return 0; // overlong or a surrogate
        return 3;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        const quint8 c1 = b(i + 1);
        // The first test rejects overlong forms, the second code points above U+10FFFF.
        if ((c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 > 0x8f))
            return 0;
        return 4;
    }
    return 0;
}

// True when data holds at least one valid UTF-8 sequence of two or more bytes.
bool HasMultiByteUtf8(const QByteArray &data)
{
    // The main Cyrillic letters of Windows-1251 lie at 0xc0 to 0xff, above the continuation bytes
    // (0x80 to 0xbf), so a run of them forms no valid sequence.
    for (qsizetype i = 0; i < data.size(); ++i) {
        const qsizetype n = utf8SequenceAt(data, i);
        if (n > 1)
            return true;
    }
    return false;
}

// Lines (from 1) that hold bytes which are no valid UTF-8, each line once.
QList<int> Utf8ErrorLines(const QByteArray &data)
{
    QList<int> lines;
    int line = 1;
    for (qsizetype i = 0; i < data.size();) {
        const qsizetype n = utf8SequenceAt(data, i);
        // The line number only grows, so comparing with the last entry is enough to avoid
        // duplicates.
        if (n == 0 && (lines.isEmpty() || lines.last() != line))
            lines << line;
        if (data[i] == '\n')
            ++line;
        // A bad byte is skipped alone, so in "\xd0\n" the line feed behind it is still seen and
        // counted.
        i += n ? n : 1;
    }
    return lines;
}

} // namespace

bool IniFile::load()
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        // Also resets the encoding and the bad line list, so nothing of an earlier load remains.
        setContents(QByteArray());
        return false;
    }
    setContents(f.readAll());
    return true;
}

void IniFile::setContents(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // The byte order mark is itself a valid three-byte sequence: left in, it would make
    // HasMultiByteUtf8() true and rule out Windows-1251. toUtf8() does not write it back.
    if (data.startsWith("\xef\xbb\xbf"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy object. Storing it in a QString runs the decoding, which must
    // happen before hasError() is asked.
    QString text = utf8(data);
    m_encoding = Encoding::Utf8;
    m_badByteLines.clear();
    if (utf8.hasError()) {
        // A file of the old program holds no multi-byte UTF-8 at all; one with
        // some is UTF-8 with a few damaged bytes, which must not turn every
        // Cyrillic letter into two Windows-1251 ones.
        QStringDecoder cp1251("windows-1251");
        // Qt may lack this codec; then the UTF-8 text with its replacement characters stays and
        // the damaged lines are listed.
        if (!HasMultiByteUtf8(data) && cp1251.isValid()) {
            text = cp1251(data);
            m_encoding = Encoding::Windows1251;
        } else {
            m_badByteLines = Utf8ErrorLines(data);
        }
    }
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line end leaves one empty piece behind.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QByteArray IniFile::toUtf8() const
{
    QByteArray out;
    for (const QString &l : m_lines) {
        out += l.toUtf8();
        out += '\n';
    }
    return out;
}

bool IniFile::save()
{
    return SaveFileAtomically(m_fileName, toUtf8(), &m_error);
}

// end is written only when the section is found, so callers test for -1 before they use it.
qsizetype IniFile::findSection(const QString &section, qsizetype *end) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i]);
        if (name.isNull() || !sameName(name, section.trimmed()))
            continue;
        if (end) {
            qsizetype j = i + 1;
            while (j < m_lines.size() && sectionName(m_lines[j]).isNull())
                ++j;
            *end = j;
        }
        return i;
    }
    return -1;
}

// Searches begin up to but not including end, and returns an index into m_lines, not one relative
// to begin.
qsizetype IniFile::findKey(qsizetype begin, qsizetype end, const QString &key) const
{
    const QString k = key.trimmed();
    for (qsizetype i = begin; i < end; ++i) {
        const QString name = keyOf(m_lines[i]);
        if (!name.isNull() && sameName(name, k))
            return i;
    }
    return -1;
}

// On success value holds the trimmed text with its quotes still on; otherwise it is left
// untouched. It may be null when only the presence matters.
bool IniFile::rawValue(const QString &section, const QString &key, QString *value) const
{
    qsizetype end = 0;
    const qsizetype s = findSection(section, &end);
    if (s < 0)
        return false;
    const qsizetype k = findKey(s + 1, end, key);
    if (k < 0)
        return false;
    keyOf(m_lines[k], value);
    return true;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const QString &l : m_lines) {
        const QString name = sectionName(l);
        if (name.isNull())
            continue;
        bool seen = false;
        for (const QString &o : out)
            seen = seen || sameName(o, name);
        if (!seen)
            out << name;
    }
    return out;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

QList<QPair<QString, QString>> IniFile::values(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    qsizetype end = 0;
    const qsizetype s = findSection(section, &end);
    if (s < 0)
        return out;
    for (qsizetype i = s + 1; i < end; ++i) {
        QString value;
        const QString key = keyOf(m_lines[i], &value);
        if (key.isNull())
            continue;
        // Later duplicates are dropped so that the list agrees with what readString() returns for
        // the same key.
        bool seen = false;
        for (const auto &p : out)
            seen = seen || sameName(p.first, key);
        if (!seen)
            out.append({key, unquote(value)});
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const auto &p : values(section))
        out << p.first;
    return out;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return rawValue(section, key, nullptr);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    QString v;
    // The default stands in for a missing key only: "Empty=" yields an empty string.
    if (!rawValue(section, key, &v))
        return defaultValue;
    return unquote(v);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key reads as an empty string here, which fails the conversion and so ends at the
    // default just as "12abc" does.
    QString s = readString(section, key).trimmed();
    bool ok = false;
    int v = 0;
    // Hex goes through an unsigned conversion so that all 32 bits fit: "0xFFFFFFFF" gives -1. A
    // bare "0x" falls through to the decimal branch and fails there.
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && s.size() > 2)
        v = int(s.mid(2).toUInt(&ok, 16));
    else if (s.startsWith(QLatin1Char('$')) && s.size() > 1)
        v = int(s.mid(1).toUInt(&ok, 16));
    else
        v = s.toInt(&ok, 10);
    return ok ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    const auto v = sx::ParseReal(readString(section, key).trimmed());
    return v ? *v : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = oneLine(section).trimmed();
    const QString k = oneLine(key).trimmed();
    // Such a call changes nothing. A key with '=' could not be found again, since "a=b" would be
    // read back as the key "a".
    if (sec.isEmpty() || k.isEmpty() || k.contains(QLatin1Char('=')))
        return;
    const QString line = k + QLatin1Char('=') + oneLine(value);
    qsizetype end = 0;
    const qsizetype s = findSection(sec, &end);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + sec + QLatin1Char(']') << line;
        return;
    }
    const qsizetype at = findKey(s + 1, end, k);
    if (at >= 0) {
        // Keep the stored spelling of the key.
        m_lines[at] = keyOf(m_lines[at]) + QLatin1Char('=') + oneLine(value);
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay last.
    qsizetype insertAt = end;
    // With "[A]", "x=1", "" and "[B]", s is 0 and end is 3, so the new line goes in at 2. The
    // bound s + 1 keeps it below the header when the section holds only blank lines.
    while (insertAt > s + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, sx::FormatReal(value));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    qsizetype end = 0;
    const qsizetype s = findSection(section, &end);
    if (s < 0)
        return;
    const qsizetype k = findKey(s + 1, end, key);
    // Only the first match goes; a later line with the same key then becomes the one that is read.
    if (k >= 0)
        m_lines.removeAt(k);
}

void IniFile::eraseSection(const QString &section)
{
    qsizetype end = 0;
    const qsizetype s = findSection(section, &end);
    if (s >= 0)
        m_lines.remove(s, end - s);
}

} // namespace scopix
