#pragma once

// INI file with the semantics of the Windows private-profile routines: sections and
// keys match without regard to case, the first match wins, and every line the
// reader does not interpret (the header line of a project file, comments, lines
// before the first section) is kept as it was when the file is written back.
//
// Read as UTF-8, or as Windows-1251 when the bytes hold no valid multi-byte UTF-8
// sequence (a file of the old program); a UTF-8 file with some bad bytes stays
// UTF-8, the bad bytes replaced. CR LF or LF. Written as UTF-8 with LF,
// atomically. Changes stay in memory until save().

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace scopix {

class IniFile
{
public:
    enum class Encoding { Utf8, Windows1251 };

    IniFile() = default;
    explicit IniFile(const QString &fileName) : m_fileName(fileName) {}

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Reads the file. False when it cannot be read (then the contents are empty).
    bool load();
    // Takes the contents from bytes as load() would from the file.
    void setContents(const QByteArray &bytes);
    // Writes the contents (UTF-8, LF) atomically. False on failure, see errorString().
    bool save();
    QString errorString() const { return m_error; }

    // How the last loaded bytes were decoded.
    Encoding encoding() const { return m_encoding; }
    // Lines (from 1) of the last loaded UTF-8 bytes where bad bytes were replaced.
    QList<int> badByteLines() const { return m_badByteLines; }
    // The first line of the text (without line end), empty for an empty text.
    QString firstLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    QStringList lines() const { return m_lines; }
    QByteArray toUtf8() const;

    QStringList sections() const;
    bool sectionExists(const QString &section) const;
    // Keys of the section in file order (first spelling of each).
    QStringList keys(const QString &section) const;
    // Key-value pairs of the section in file order.
    QList<QPair<QString, QString>> values(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // A value enclosed in matching quotes loses them; surrounding blanks are dropped.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Decimal, or hex with "0x" or "$"; the default for anything else.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer, non-zero is True.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // C locale (a comma is accepted too).
    double readFloat(const QString &section, const QString &key, double defaultValue) const;

    // Updates the key in place, or appends it to its section (the section appended when
    // missing). Line breaks in the value become blanks: they would start new lines.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value);

    void deleteKey(const QString &section, const QString &key);
    // Removes the section header and every line up to the next section.
    void eraseSection(const QString &section);

private:
    // Index of the section header line, -1 when missing; end is one past its last line.
    qsizetype findSection(const QString &section, qsizetype *end = nullptr) const;
    qsizetype findKey(qsizetype begin, qsizetype end, const QString &key) const;
    bool rawValue(const QString &section, const QString &key, QString *value) const;

    QString m_fileName;
    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QList<int> m_badByteLines;
    QString m_error;
};

} // namespace scopix
