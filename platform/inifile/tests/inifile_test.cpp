/*
 * Checks IniFile through its public methods, mostly on texts given as bytes, so that only the last
 * two tests need real files. Decoding and lookup are driven by tables of cases, each traced by
 * name so that a failure shows its row. The write test applies a chain of edits to one object and
 * compares the whole resulting text, which also shows that untouched lines survive. The file tests
 * take their folder from the SCOPIX_TEST_WORK environment variable, which must be set before they
 * run.
 */
#include "inifile.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

IniFile fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.setContents(bytes);
    return ini;
}

QString workFile(const char *name)
{
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
    // A leftover of an earlier run would break the test that expects its file to be missing.
    QFile::remove(path);
    return path;
}

TEST(IniFileDecoding, LineEndsAndEncodings)
{
    // The last two members have defaults, so only the damaged inputs need to spell out another
    // name or bad lines.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        IniFile::Encoding encoding;
        QString name = QStringLiteral("Проект");
        QList<int> badLines = {};
    };
    const Case cases[] = {
        {"utf-8 LF", "ScopixOPC project file\n[Info]\nProjectName=Проект\n",
         IniFile::Encoding::Utf8},
        {"utf-8 CR LF", "ScopixOPC project file\r\n[Info]\r\nProjectName=Проект\r\n",
         IniFile::Encoding::Utf8},
        {"utf-8 no final line end", "ScopixOPC project file\n[Info]\nProjectName=Проект",
         IniFile::Encoding::Utf8},
        {"utf-8 with BOM", "\xef\xbb\xbfScopixOPC project file\n[Info]\nProjectName=Проект\n",
         IniFile::Encoding::Utf8},
        {"windows-1251 CR LF",
         "ScopixOPC project file\r\n[Info]\r\nProjectName=\xcf\xf0\xee\xe5\xea\xf2\r\n",
         IniFile::Encoding::Windows1251},
        // Bad bytes in a UTF-8 file do not make every letter a Windows-1251 pair.
        {"utf-8 with a stray byte",
         "ScopixOPC project file\n[Info]\nProjectName=Проект\xff\n",
         IniFile::Encoding::Utf8,
         QStringLiteral("Проект\ufffd"),
         {3}},
        {"utf-8 cut inside a letter",
         "ScopixOPC project file\n[Info]\nProjectName=Проект\xd0\n",
         IniFile::Encoding::Utf8,
         QStringLiteral("Проект\ufffd"),
         {3}},
        {"utf-8 with bad bytes on two lines",
         "ScopixOPC\x80 project file\n[Info]\nProjectName=Про\xc0\xafект\n",
         IniFile::Encoding::Utf8,
         QStringLiteral("Про\ufffd\ufffdект"),
         {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = fromBytes(c.bytes);
        EXPECT_EQ(ini.encoding(), c.encoding);
        // One of the damaged inputs has its bad byte in the first line, so this comparison is left
        // to the intact ones.
        if (c.badLines.isEmpty()) {
            EXPECT_EQ(ini.firstLine(), QStringLiteral("ScopixOPC project file"));
        }
        EXPECT_EQ(ini.readString("Info", "ProjectName"), c.name);
        // Three lines come out with or without a final line end, since the empty piece behind it
        // is removed.
        EXPECT_EQ(ini.lines().size(), 3);
        EXPECT_EQ(ini.badByteLines(), c.badLines);
    }
}

TEST(IniFileLookup, PrivateProfileRules)
{
    // Each line stands for one rule: a key before any section, blanks around names and values, a
    // comment, a line without '=', matched and unmatched quotes, an empty value, a repeated key
    // and a repeated section.
    const IniFile ini = fromBytes("Header line\n"
                                  "Orphan=before any section\n"
                                  "[Info]\n"
                                  "  ProjectName  =  Demo  \n"
                                  "; Commented=1\n"
                                  "not a key line\n"
                                  "Quoted=\"  spaced  \"\n"
                                  "Single='x'\n"
                                  "Half=\"open\n"
                                  "Empty=\n"
                                  "projectname=second\n"
                                  "Eq=a=b\n"
                                  "[ Options ]\n"
                                  "Grid=1\n"
                                  "[INFO]\n"
                                  "Late=1\n");
    struct Case
    {
        const char *section, *key, *expected;
    };
    // "Half" keeps its quote because the last character does not match it. "Commented" and
    // "Orphan" fall to the default: one line is a comment, the other lies outside the section
    // searched.
    const Case cases[] = {
        {"Info", "ProjectName", "Demo"},
        {"info", "PROJECTNAME", "Demo"}, // first match wins
        {"Info", "Quoted", "  spaced  "},
        {"Info", "Single", "x"},
        {"Info", "Half", "\"open"},
        {"Info", "Empty", ""},
        {"Info", "Eq", "a=b"},
        {"options", "grid", "1"},
        {"Info", "Commented", "dflt"},
        {"Info", "Late", "dflt"}, // only the first [Info] counts
        {"Info", "Orphan", "dflt"},
        {"Missing", "X", "dflt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A default that occurs nowhere in the text tells a missing key from "Empty", which is
        // present and yields an empty string.
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected));
    }
    // "[ Options ]" is listed without its inner blanks, and "[INFO]" adds no second entry.
    EXPECT_EQ(ini.sections(), (QStringList{"Info", "Options"}));
    // The repeated "projectname" is left out and the first spelling stays.
    EXPECT_EQ(ini.keys("INFO"),
              (QStringList{"ProjectName", "Quoted", "Single", "Half", "Empty", "Eq"}));
    EXPECT_TRUE(ini.valueExists("info", "empty"));
    EXPECT_FALSE(ini.valueExists("Info", "Commented"));
    EXPECT_TRUE(ini.sectionExists("OPTIONS"));
}

TEST(IniFileLookup, TypedReads)
{
    const IniFile ini = fromBytes("[S]\nDec=-42\nHex=0x1F\nDollar=$ff\nBad=12abc\nBlank=\n"
                                  "Real=2.5\nComma=0,25\nOne=1\nZero=0\nSeven=7\n");
    struct Case
    {
        const char *key;
        int asInt;
        bool asBool;
    };
    // 99 is stored nowhere, so it marks a fallback to the default. Hex 1F is 1 * 16 + 15 = 31, and
    // $ff is 15 * 16 + 15 = 255. With true as the default for the Boolean read, only a stored 0
    // can give false.
    const Case cases[] = {
        {"Dec", -42, true}, {"Hex", 31, true},   {"Dollar", 255, true},
        {"Bad", 99, true},  {"Blank", 99, true}, {"One", 1, true},
        {"Zero", 0, false}, {"Seven", 7, true},  {"Missing", 99, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger("S", c.key, 99), c.asInt);
        EXPECT_EQ(ini.readBool("S", c.key, true), c.asBool);
    }
    // Together with the "Missing" row above, this shows that the caller's default is passed
    // through in both directions.
    EXPECT_FALSE(ini.readBool("S", "Missing", false));
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "Real", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "Comma", 0), 0.25);
    // "12abc" is rejected as a whole; its leading digits are not used.
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "Bad", 1.5), 1.5);
}

TEST(IniFileWrite, UpdatesInPlaceAppendsAndKeepsUnknownLines)
{
    // The input has CR LF line ends while the expected texts have LF, so the change of line ends
    // is checked along with the edits.
    IniFile ini = fromBytes("ScopixOPC project file\r\n"
                            "; kept comment\r\n"
                            "[Info]\r\n"
                            "ProjectName=Old\r\n"
                            "odd line\r\n"
                            "\r\n"
                            "[Options]\r\n"
                            "A=1\r\n");
    ini.writeString("INFO", "projectname", "New"); // in place, stored spelling kept
    ini.writeString("Info", "Author", "Иванов");   // appended before the blank line
    ini.writeInteger("Options", "B", 2);           // appended at the end of the last section
    ini.writeBool("View", "Grid", true);           // new section at the end
    ini.writeFloat("View", "Scale", 1.25);
    ini.writeString("View", "Evil", "x\r\n[Info]\nProjectName=Injected"); // stays one line
    // The blank line before [View] was added with the new section, because "B=2" was the last line
    // then. In "Evil" the CR LF became one blank and the lone LF another.
    EXPECT_EQ(QString::fromUtf8(ini.toUtf8()),
              QStringLiteral("ScopixOPC project file\n"
                             "; kept comment\n"
                             "[Info]\n"
                             "ProjectName=New\n"
                             "odd line\n"
                             "Author=Иванов\n"
                             "\n"
                             "[Options]\n"
                             "A=1\n"
                             "B=2\n"
                             "\n"
                             "[View]\n"
                             "Grid=1\n"
                             "Scale=1.25\n"
                             "Evil=x [Info] ProjectName=Injected\n"));
    EXPECT_EQ(ini.readString("Info", "ProjectName"), QStringLiteral("New"));

    // Lower case names still find "[Options]" and "A".
    ini.deleteKey("options", "a");
    // Five lines go: the header, its three text lines and the blank line before [Options], which
    // therefore follows the comment directly.
    ini.eraseSection("INFO");
    // Erasing an unknown section must leave the text as it is.
    ini.eraseSection("Nowhere");
    EXPECT_EQ(QString::fromUtf8(ini.toUtf8()),
              QStringLiteral("ScopixOPC project file\n"
                             "; kept comment\n"
                             "[Options]\n"
                             "B=2\n"
                             "\n"
                             "[View]\n"
                             "Grid=1\n"
                             "Scale=1.25\n"
                             "Evil=x [Info] ProjectName=Injected\n"));
}

TEST(IniFileWrite, EmptyFileGetsSectionWithoutLeadingBlank)
{
    IniFile ini;
    // With no lines yet, the section is created without the blank separator line.
    ini.writeString("Info", "ProjectName", "P");
    // An empty section or key name is refused, so these two calls leave no trace in the text.
    ini.writeString("", "Key", "ignored");
    ini.writeString("Info", "", "ignored");
    EXPECT_EQ(ini.toUtf8(), QByteArray("[Info]\nProjectName=P\n"));
}

TEST(IniFileIo, SaveWritesUtf8AndLoadReadsBack)
{
    const QString path = workFile("cp1251.ini");
    {
        // The inner block ends the life of the file object, which closes it, so the bytes are on
        // disk before load() reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ScopixOPC project file\r\n[Info]\r\nProjectName=\xcf\xf0\xee\xe5\xea\xf2\r\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Windows1251);
    ini.writeString("Info", "Version", "2");
    ASSERT_TRUE(ini.save());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The Windows-1251 name comes back as UTF-8, and the new key stands under the existing one.
    EXPECT_EQ(f.readAll(),
              QByteArray("ScopixOPC project file\n[Info]\nProjectName=Проект\nVersion=2\n"));
    IniFile again(path);
    ASSERT_TRUE(again.load());
    // The saved bytes are valid UTF-8, so the second load no longer takes the Windows-1251 path.
    EXPECT_EQ(again.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(again.readString("info", "projectname"), QStringLiteral("Проект"));
}

TEST(IniFileIo, MissingFileAndUnwritablePath)
{
    IniFile missing(workFile("missing.ini"));
    // A failed load leaves both empty contents and an error text.
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.lines().isEmpty());
    EXPECT_FALSE(missing.errorString().isEmpty());

    const QString plain = workFile("plain");
    {
        // Opening for writing is enough to create the empty file that serves as the false parent
        // folder.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    IniFile bad(plain + QStringLiteral("/x.ini")); // parent is a file
    // Editing needs no earlier load(), so the failure can come only from save().
    bad.writeString("S", "K", "V");
    EXPECT_FALSE(bad.save());
    EXPECT_FALSE(bad.errorString().isEmpty());
}

} // namespace
