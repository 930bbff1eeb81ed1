/*
 * Exercises Registry and RegKey through the public calls and through the text of the .reg file
 * behind them. Each test gets a freshly emptied folder named after itself, with m_file as the path
 * of a file that does not exist until the test or a Registry writes it. Writes are expected to
 * reach the file at once, so tests compare three views: the key in use, a second Registry built on
 * the same path, and the raw text. The later tests cover damaged input, failing writes, and
 * several instances, threads and processes sharing one file. SCOPIX_TEST_WORK and
 * REGISTRY_TEST_WRITER must be set by whoever runs them.
 */
#include "registry.h"

#include "fulldisk.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace scopix;

namespace {

// Carries no hive name: the hive is a separate argument of openKey, and its name shows up only in
// path() and in the file's headings.
const QString kKey = QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix");

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name becomes the folder name, so tests do not see each other's files. The
        // folder is emptied here and not afterwards, which means the files of a finished run stay
        // until the same test starts again.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = qEnvironmentVariable("SCOPIX_TEST_WORK") + QStringLiteral("/") +
                QString::fromLatin1(info->name());
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_file = m_dir + QStringLiteral("/registry.reg");
    }

    // Puts exact bytes in place of the registry file, past the Registry class. The ASSERT leaves
    // only this helper when it fails; the calling test goes on with the failure recorded.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Returns the file decoded as UTF-8 with line ends untouched, so a stray carriage return stays
    // visible to the caller.
    QString readFile()
    {
        QFile f(m_file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    QString m_dir;
    QString m_file;
};

TEST_F(RegistryTest, RoundTripKeepsTypesAndEscapes)
{
    // As comma-separated hex, 70 bytes take 209 characters, against five for the value "Two", so
    // this one also covers long binary lines.
    const QByteArray longBlob(70, '\xab');
    {
        // This instance lives only inside the block. The reads further down use a new one, so they
        // can only get their values from the file.
        Registry reg(m_file);
        RegKey k = reg.openKey(kKey, RegOpen::Create);
        ASSERT_TRUE(k.isOpen());
        // Holds both characters that need escaping: the value C:\dir\"q" has to be stored as
        // C:\\dir\\\"q\" between its quotes.
        EXPECT_TRUE(k.writeString(QStringLiteral("Path"), QStringLiteral("C:\\dir\\\"q\"")));
        EXPECT_TRUE(k.writeString(QStringLiteral("Имя \"x\""), QStringLiteral("Проект")));
        // A value may contain line breaks although the file is read line by line. The carriage
        // return has to come back on reading and yet must not stand raw in the text, which is
        // checked below.
        EXPECT_TRUE(k.writeString(QStringLiteral("Lines"), QStringLiteral("a\nb\r\nc")));
        // An empty name addresses the key's default value. The file spells it @, and valueNames()
        // lists it as an empty string.
        EXPECT_TRUE(k.writeString(QString(), QStringLiteral("default")));
        // A null string is stored as an empty value, not skipped: reading it back gives Ok, not
        // Missing.
        EXPECT_TRUE(k.writeString(QStringLiteral("Empty"), QString()));
        EXPECT_TRUE(k.writeInteger(QStringLiteral("Ten"), 10));
        EXPECT_TRUE(k.writeInteger(QStringLiteral("Max"), 0xffffffffu));
        EXPECT_TRUE(k.writeBinary(QStringLiteral("Two"), QByteArray("\x01\x02", 2)));
        EXPECT_TRUE(k.writeBinary(QStringLiteral("Long"), longBlob));
        EXPECT_TRUE(k.writeBinary(QStringLiteral("None"), QByteArray()));
    }
    const QString text = readFile();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Path\"=\"C:\\\\dir\\\\\\\"q\\\"\"\n")));
    // Integers are written as eight lower-case hex digits, so 10 becomes 0000000a.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Ten\"=dword:0000000a\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Two\"=hex:01,02\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("@=\"default\"\n")));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));

    Registry reg(m_file);
    RegKey k = reg.openKey(kKey);
    ASSERT_TRUE(k.isOpen());
    EXPECT_EQ(k.readString(QStringLiteral("Path")).value, QStringLiteral("C:\\dir\\\"q\""));
    EXPECT_EQ(k.readString(QStringLiteral("Имя \"x\"")).value, QStringLiteral("Проект"));
    EXPECT_EQ(k.readString(QStringLiteral("Lines")).value, QStringLiteral("a\nb\r\nc"));
    EXPECT_EQ(k.readString(QString()).value, QStringLiteral("default"));
    const auto empty = k.readString(QStringLiteral("Empty"));
    EXPECT_EQ(empty.status, RegStatus::Ok);
    EXPECT_TRUE(empty.value.isEmpty());
    EXPECT_EQ(k.readInteger(QStringLiteral("Ten")).value, 10u);
    EXPECT_EQ(k.readInteger(QStringLiteral("Max")).value, 0xffffffffu);
    EXPECT_EQ(k.readBinary(QStringLiteral("Two")).value, QByteArray("\x01\x02", 2));
    EXPECT_EQ(k.readBinary(QStringLiteral("Long")).value, longBlob);
    const auto none = k.readBinary(QStringLiteral("None"));
    EXPECT_EQ(none.status, RegStatus::Ok);
    EXPECT_TRUE(none.value.isEmpty());
    // Names come back in the order they were written, across a save and a reload, and are not
    // sorted.
    EXPECT_EQ(k.valueNames(), (QStringList{"Path", "Имя \"x\"", "Lines", "", "Empty", "Ten", "Max",
                                           "Two", "Long", "None"}));
}

// A caller can tell "not there" from "there, but of another type". No read converts: the string
// "1" is WrongType when asked for as an integer.
TEST_F(RegistryTest, ReadResultTellsWrongTypeFromMissing)
{
    Registry reg(m_file);
    RegKey k = reg.openKey(kKey, RegOpen::Create);
    ASSERT_TRUE(k.writeInteger(QStringLiteral("I"), 1));
    ASSERT_TRUE(k.writeString(QStringLiteral("S"), QStringLiteral("1")));
    ASSERT_TRUE(k.writeBinary(QStringLiteral("B"), QByteArray(8, '\0')));

    // One row per stored value, with the status expected from each of the three readers. Only the
    // reader of the stored type may say Ok, and a name that was never written is Missing for all
    // three.
    struct Case
    {
        const char *name;
        RegStatus asInteger, asString, asBinary;
        RegType type;
    };
    const Case cases[] = {
        {"I", RegStatus::Ok, RegStatus::WrongType, RegStatus::WrongType, RegType::Integer},
        {"S", RegStatus::WrongType, RegStatus::Ok, RegStatus::WrongType, RegType::String},
        {"B", RegStatus::WrongType, RegStatus::WrongType, RegStatus::Ok, RegType::Binary},
        {"Nope", RegStatus::Missing, RegStatus::Missing, RegStatus::Missing, RegType::None},
    };
    for (const Case &c : cases) {
        const QString n = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.readInteger(n).status, c.asInteger);
        EXPECT_EQ(k.readString(n).status, c.asString);
        EXPECT_EQ(k.readBinary(n).status, c.asBinary);
        EXPECT_EQ(k.valueType(n), c.type);
    }
}

TEST_F(RegistryTest, MissingFileAndMissingKeys)
{
    // SetUp has emptied the folder, so the registry file does not exist here. That reads as an
    // empty registry, not as an error.
    Registry reg(m_file);
    EXPECT_FALSE(reg.keyExists(kKey));
    EXPECT_FALSE(reg.openKey(kKey, RegOpen::ReadOnly).isOpen());
    // ReadWrite opens existing keys only. Create is the one mode that adds a key, and the same
    // ReadWrite call succeeds below once Create has run.
    EXPECT_FALSE(reg.openKey(kKey, RegOpen::ReadWrite).isOpen());
    EXPECT_FALSE(QFile::exists(m_file)); // looking writes nothing
    // A RegKey that was never opened can still be called: reads answer Missing and writes return
    // false.
    RegKey none;
    EXPECT_EQ(none.readInteger(QStringLiteral("X")).status, RegStatus::Missing);
    EXPECT_FALSE(none.writeInteger(QStringLiteral("X"), 1));

    RegKey k = reg.openKey(kKey, RegOpen::Create);
    ASSERT_TRUE(k.isOpen());
    EXPECT_TRUE(reg.keyExists(QStringLiteral("Software\\QRM"))); // parents created too
    EXPECT_TRUE(reg.openKey(kKey, RegOpen::ReadWrite).isOpen());
    EXPECT_TRUE(k.valueNames().isEmpty());
    EXPECT_EQ(k.readString(QStringLiteral("X")).status, RegStatus::Missing);
}

TEST_F(RegistryTest, PathsAndNamesMatchWithoutCase)
{
    Registry reg(m_file);
    RegKey k = reg.openKey(kKey, RegOpen::Create);
    ASSERT_TRUE(k.writeInteger(QStringLiteral("GridSizeX"), 8));

    // Differs from the stored path in case and has a backslash at each end; both differences are
    // ignored in the lookup.
    RegKey other = reg.openKey(QStringLiteral("\\SOFTWARE\\qrm\\scopixopc\\SCOPIX\\"));
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(other.path(), QStringLiteral("HKEY_CURRENT_USER\\") + kKey); // first spelling kept
    EXPECT_EQ(other.readInteger(QStringLiteral("gridsizex")).value, 8u);

    // Create with another spelling has to find the existing key, not add a twin beside it.
    RegKey rw = reg.openKey(QStringLiteral("software\\QRM\\ScopixOPC\\scopix"), RegOpen::Create);
    ASSERT_TRUE(rw.writeInteger(QStringLiteral("GRIDSIZEX"), 16));
    // The write replaced the value 8 under its first spelling. A second entry named GRIDSIZEX
    // would show up here.
    EXPECT_EQ(rw.valueNames(), QStringList{QStringLiteral("GridSizeX")});
    EXPECT_EQ(rw.readInteger(QStringLiteral("GridSizeX")).value, 16u);
    // This search does respect case, so it would catch a heading rewritten with the lower-case
    // "software" of the last openKey call.
    EXPECT_FALSE(readFile().contains(QStringLiteral("software\\QRM")));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    Registry reg(m_file);
    ASSERT_TRUE(reg.openKey(kKey, RegOpen::Create).writeInteger(QStringLiteral("A"), 1));
    // With no mode given, openKey returns a read-only key.
    RegKey ro = reg.openKey(kKey);
    ASSERT_TRUE(ro.isReadOnly());
    EXPECT_FALSE(ro.writeInteger(QStringLiteral("A"), 2));
    EXPECT_FALSE(ro.deleteValue(QStringLiteral("A")));
    // Read through a new instance, so the 1 shows that neither refused call changed the file.
    EXPECT_EQ(Registry(m_file).openKey(kKey).readInteger(QStringLiteral("A")).value, 1u);
}

TEST_F(RegistryTest, ListsAndDeletes)
{
    Registry reg(m_file);
    RegKey root = reg.openKey(QStringLiteral("Software\\QRM\\ScopixOPC"), RegOpen::Create);
    ASSERT_TRUE(root.writeString(QStringLiteral("Project0"), QStringLiteral("a.sop")));
    ASSERT_TRUE(root.writeString(QStringLiteral("Project1"), QStringLiteral("b.sop")));
    ASSERT_TRUE(reg.openKey(kKey, RegOpen::Create).writeInteger(QStringLiteral("X"), 1));
    // Three neighbours of kKey matter for the deletion below: Deep lies under it, Toolbars is a
    // sibling, and ScopixOld is a sibling whose name begins with the same letters.
    ASSERT_TRUE(reg.openKey(kKey + QStringLiteral("\\Deep"), RegOpen::Create).isOpen());
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\QRM\\ScopixOPC\\Toolbars"), RegOpen::Create)
                    .isOpen());
    ASSERT_TRUE(reg.openKey(kKey + QStringLiteral("Old"), RegOpen::Create).isOpen());

    // Direct children only, so Deep is absent. They come in name order, not in the order of
    // creation: ScopixOld was made last but stands before Toolbars.
    EXPECT_EQ(root.subKeyNames(), (QStringList{"Scopix", "ScopixOld", "Toolbars"}));
    EXPECT_TRUE(root.deleteValue(QStringLiteral("PROJECT0")));
    // Deleting a value that is not there counts as success, as it does for a key further down;
    // false is left for calls that could not be carried out.
    EXPECT_TRUE(root.deleteValue(QStringLiteral("NotThere")));
    EXPECT_EQ(root.valueNames(), QStringList{QStringLiteral("Project1")});

    // Takes the whole subtree. The match must stop at a path separator, or ScopixOld would go with
    // it.
    EXPECT_TRUE(reg.deleteKey(kKey));
    EXPECT_FALSE(reg.keyExists(kKey));
    EXPECT_FALSE(reg.keyExists(kKey + QStringLiteral("\\Deep")));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("Software\\QRM\\ScopixOPC\\Toolbars")));
    EXPECT_TRUE(reg.keyExists(kKey + QStringLiteral("Old"))); // a name that only starts alike
    EXPECT_TRUE(reg.deleteKey(kKey));                         // already gone
    EXPECT_FALSE(reg.deleteKey(QString()));                   // never the whole hive
    // The new instance shows that the deletion reached the file and not just the memory of reg.
    EXPECT_EQ(Registry(m_file).openKey(QStringLiteral("Software\\QRM\\ScopixOPC")).subKeyNames(),
              (QStringList{"ScopixOld", "Toolbars"}));
}

TEST_F(RegistryTest, ClassesRootIsASeparateHive)
{
    Registry reg(m_file);
    RegKey ext = reg.openKey(QStringLiteral("\\.sop"), RegOpen::Create, RegHive::ClassesRoot);
    ASSERT_TRUE(ext.writeString(QString(), QStringLiteral("ScopixOPC")));
    // Without a hive argument the search is in HKEY_CURRENT_USER, where this path was never
    // created.
    EXPECT_FALSE(reg.keyExists(QStringLiteral(".sop")));
    EXPECT_TRUE(reg.keyExists(QStringLiteral(".sop"), RegHive::ClassesRoot));
    // The leading backslash given to openKey does not reach the heading, and the default value
    // follows its heading directly.
    EXPECT_TRUE(
        readFile().contains(QStringLiteral("[HKEY_CLASSES_ROOT\\.sop]\n@=\"ScopixOPC\"\n")));
}

TEST_F(RegistryTest, HandWrittenFileWithFaultsStillReads)
{
    // Starts with a UTF-8 byte order mark and uses CRLF line ends, unlike the files Registry
    // writes itself; both must be accepted. Good lines stand between faulty ones to show that one
    // bad line costs only itself: TooLong has nine hex digits where a dword holds eight, and
    // BadHex has a digit outside 0-f. Wrapped continues after a backslash, and Name has spaces
    // around its equals sign; these two are valid.
    writeFile("\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "\"Orphan\"=dword:00000001\r\n"
              "[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]\r\n"
              "; a comment\r\n"
              "garbage line\r\n"
              "\"Unterminated=\"x\r\n"
              "\"BadDword\"=dword:xyz\r\n"
              "\"TooLong\"=dword:123456789\r\n"
              "\"BadHex\"=hex:1g,02\r\n"
              "\"NoEquals\" \"x\"\r\n"
              "\"Expand\"=hex(2):41,00,00,00\r\n"
              "\"Wrapped\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "\"Log\"=dword:00000001\r\n"
              "\"Name\" = \"Проект\"\r\n"
              "\"Gone\"=-\r\n"
              "[HKEY_CURRENT_USER\\Broken\r\n"
              "\"AfterBroken\"=dword:00000002\r\n"
              "[-HKEY_CURRENT_USER\\Removed]\r\n"
              "\"InRemoved\"=dword:00000003\r\n");
    Registry reg(m_file);
    RegKey k = reg.openKey(kKey);
    ASSERT_TRUE(k.isOpen());
    EXPECT_EQ(k.readInteger(QStringLiteral("Log")).value, 1u);
    EXPECT_EQ(k.readString(QStringLiteral("Name")).value, QStringLiteral("Проект"));
    EXPECT_EQ(k.readBinary(QStringLiteral("Wrapped")).value, QByteArray("\x01\x02\x03\x04", 4));
    // A typed hex(2) value is listed and kept, but not decoded. It has type Other, so even
    // readString refuses it.
    EXPECT_EQ(k.valueType(QStringLiteral("Expand")), RegType::Other);
    EXPECT_EQ(k.readString(QStringLiteral("Expand")).status, RegStatus::WrongType);
    // The complete list, so it also proves what was left out. AfterBroken and InRemoved are
    // missing because a heading that is not taken still ends the key before it; otherwise their
    // values would land in this key.
    EXPECT_EQ(k.valueNames(), (QStringList{"Expand", "Wrapped", "Log", "Name"}));
    // A heading with a minus sign is the .reg notation for deleting a key. It is not carried out
    // and does not create the key either.
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Removed")));

    // A rewrite keeps what could be read, including the uninterpreted value.
    ASSERT_TRUE(reg.openKey(kKey, RegOpen::ReadWrite).writeInteger(QStringLiteral("New"), 5));
    const QString text = readFile();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Expand\"=hex(2):41,00,00,00\n")));
    // Wrapped was read from two lines. A new instance must get the same four bytes from the
    // rewritten file, whatever line layout the rewrite chose.
    Registry again(m_file);
    EXPECT_EQ(again.openKey(kKey).readBinary(QStringLiteral("Wrapped")).value,
              QByteArray("\x01\x02\x03\x04", 4));
}

// Warnings of the registry category while a capture lives.
class WarningCapture
{
public:
    // Must be built before the Registry whose messages are wanted. While it lives, messages of
    // other categories are swallowed, not passed on to the previous handler, and the level of a
    // message is not checked.
    WarningCapture()
    {
        s_lines.clear();
        m_old =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &text) {
                if (qstrcmp(c.category, "scopix.registry") == 0)
                    s_lines << text;
            });
    }
    // Puts the previous handler back, so captures must end in the reverse order of their start.
    ~WarningCapture() { qInstallMessageHandler(m_old); }
    static QStringList lines() { return s_lines; }

private:
    // Static because the handler is a plain function pointer: its lambda cannot capture an object.
    // All captures therefore share this list, and a new one clears it.
    static inline QStringList s_lines;
    QtMessageHandler m_old = nullptr;
};

// Lines the reader does not take stay verbatim where they were across
// rewrites, and each is logged once with its line number.
TEST_F(RegistryTest, LinesNotTakenAreKeptInPlaceAndLoggedOnce)
{
    const QByteArray file = "Windows Registry Editor Version 5.00\n"
                            "\n"
                            "\"Orphan\"=dword:00000001\n"
                            "[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]\n"
                            "; a comment\n"
                            "\"Log\"=dword:00000001\n"
                            "garbage line\n"
                            "\"BadDword\"=dword:xyz\n"
                            "\"BadHex\"=hex:01,\\\n"
                            "  zz\n"
                            "\"Gone\"=-\n"
                            "\"Name\"=\"Проект\"\n"
                            "[HKEY_CURRENT_USER\\Broken\n"
                            "\"AfterBroken\"=dword:00000002\n"
                            "[-HKEY_CURRENT_USER\\Removed]\n"
                            "\"InRemoved\"=dword:00000003\n"
                            "[HKEY_CURRENT_USER\\Software\\Other]\n"
                            "\"X\"=dword:00000004\n";
    writeFile(file);
    // In place before the Registry exists, so that the first reading of the file is captured too.
    WarningCapture warnings;
    Registry reg(m_file);
    RegKey k = reg.openKey(kKey, RegOpen::ReadWrite);
    ASSERT_TRUE(k.isOpen());
    EXPECT_EQ(k.valueNames(), (QStringList{"Log", "Name"}));
    // Three changes, each rewriting the file: a value added, a value replaced, and a key removed.
    // The lines that were not taken have to survive all of them.
    ASSERT_TRUE(k.writeInteger(QStringLiteral("New"), 5));
    ASSERT_TRUE(k.writeInteger(QStringLiteral("Log"), 7));
    ASSERT_TRUE(reg.deleteKey(QStringLiteral("Software\\Other")));

    // Compared as a whole, so order counts. Log changes where it stands. New goes after the last
    // value but before the Broken heading, since below that heading it would no longer belong to
    // this key. Orphan comes straight after the header, and the blank line now separates it from
    // the first key.
    EXPECT_EQ(readFile(), QStringLiteral("Windows Registry Editor Version 5.00\n"
                                         "\"Orphan\"=dword:00000001\n"
                                         "\n"
                                         "[HKEY_CURRENT_USER\\Software\\QRM\\ScopixOPC\\Scopix]\n"
                                         "; a comment\n"
                                         "\"Log\"=dword:00000007\n"
                                         "garbage line\n"
                                         "\"BadDword\"=dword:xyz\n"
                                         "\"BadHex\"=hex:01,\\\n"
                                         "  zz\n"
                                         "\"Gone\"=-\n"
                                         "\"Name\"=\"Проект\"\n"
                                         "\"New\"=dword:00000005\n"
                                         "[HKEY_CURRENT_USER\\Broken\n"
                                         "\"AfterBroken\"=dword:00000002\n"
                                         "[-HKEY_CURRENT_USER\\Removed]\n"
                                         "\"InRemoved\"=dword:00000003\n"));
    // Read many times, logged once each, with the line of the first reading.
    const QStringList logged = warnings.lines();
    const std::pair<int, const char *> expected[] = {
        {3, "\"Orphan\""},   {7, "garbage line"},         {8, "BadDword"},
        {9, "BadHex"},       {11, "\"Gone\"=-"},          {13, "[HKEY_CURRENT_USER\\Broken"},
        {14, "AfterBroken"}, {15, "[-HKEY_CURRENT_USER"}, {16, "InRemoved"}};
    EXPECT_EQ(logged.size(), std::size(expected)) << logged.join('\n').toStdString();
    for (const auto &[line, text] : expected) {
        const QString l = QStringLiteral("line %1 ").arg(line);
        EXPECT_EQ(logged.filter(l).filter(QString::fromUtf8(text)).size(), 1) << text;
    }
    // Comments are kept like the other lines but are not worth a warning.
    EXPECT_TRUE(logged.filter("comment").isEmpty());
}

TEST_F(RegistryTest, KeysDeeperThanTheLimitAreNotTaken)
{
    // Builds a path of the given number of parts: path(3) is k0\k1\k2.
    auto path = [](int depth) {
        QStringList parts;
        for (int i = 0; i < depth; ++i)
            parts << QStringLiteral("k%1").arg(i);
        return parts.join(QLatin1Char('\\'));
    };
    // The limit itself is still allowed; one part more is refused, both when reading the file and
    // when creating a key.
    const QString deepest = path(Registry::MaxKeyDepth);
    const QString tooDeep = path(Registry::MaxKeyDepth + 1);
    writeFile(("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + deepest +
               "]\n\"A\"=dword:00000001\n[HKEY_CURRENT_USER\\" + tooDeep +
               "]\n\"B\"=dword:00000002\n")
                  .toUtf8());
    WarningCapture warnings;
    Registry reg(m_file);
    EXPECT_EQ(reg.openKey(deepest).readInteger(QStringLiteral("A")).value, 1u);
    EXPECT_FALSE(reg.keyExists(tooDeep));
    EXPECT_FALSE(reg.openKey(tooDeep, RegOpen::Create).isOpen());
    EXPECT_EQ(warnings.lines().size(), 2);
    // The deep key itself stays in the file, with only its own path written.
    ASSERT_TRUE(reg.openKey(QStringLiteral("k0"), RegOpen::ReadWrite).writeInteger("C", 3));
    const QString text = readFile();
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\" + tooDeep + "]\n\"B\"=dword:00000002\n"));
    // One heading each for k0, which now has a value, for the deepest key and for the one that was
    // not taken. The parents in between hold no values and get no heading.
    EXPECT_EQ(text.count(QLatin1Char('[')), 3);
}

// A full disk or a read-only file: the write fails with its reason, the file
// stays as it was, and the instance shows the file's state, not the change.
TEST_F(RegistryTest, FailedWriteKeepsTheFile)
{
    {
        // Makes a valid file with one value, so that each failing write below has something to
        // lose.
        Registry reg(m_file);
        ASSERT_TRUE(reg.openKey(kKey, RegOpen::Create).writeInteger(QStringLiteral("Old"), 1));
    }
    const QString before = readFile();
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full disk");
        Registry reg(m_file);
        // Opened before the fault is set up, so that only the write itself meets it.
        RegKey k = reg.openKey(kKey, RegOpen::ReadWrite);
        // Starts as true, the result that fails the test, so a branch that never wrote could not
        // pass.
        bool written = true;
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::ReadGroup));
            written = k.writeInteger(QStringLiteral("New"), 2);
            // Write permission is given back before any check, so it is restored whatever the
            // checks find.
            QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            // Lives only in this branch: the disk must be usable again before the checks. Without
            // active() the write would simply succeed and the test would say nothing about full
            // disks.
            FullDisk full;
            ASSERT_TRUE(full.active());
            written = k.writeInteger(QStringLiteral("New"), 2);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(reg.lastError().isEmpty());
        EXPECT_EQ(readFile(), before);
        // Asked of the same key that tried to write: the change must be gone from memory as well,
        // not wait there for the next save.
        EXPECT_EQ(k.readInteger(QStringLiteral("New")).status, RegStatus::Missing);
        // No temporary or lock file may stay behind beside the registry file.
        EXPECT_EQ(QDir(m_dir).entryList(QDir::Files), QStringList{"registry.reg"});
    }
}

TEST_F(RegistryTest, StaleInstanceMergesInsteadOfOverwriting)
{
    // Both instances start from the same missing file, and each goes on to write after the other
    // has changed it. A write therefore has to take in the file's current state first.
    Registry a(m_file);
    Registry b(m_file);
    RegKey ka = a.openKey(kKey, RegOpen::Create);
    RegKey kb = b.openKey(kKey, RegOpen::Create);
    ASSERT_TRUE(kb.writeString(QStringLiteral("FromB"), QStringLiteral("b")));
    ASSERT_TRUE(ka.writeString(QStringLiteral("FromA"), QStringLiteral("a")));
    // b deletes the key; a's later write recreates it rather than failing.
    ASSERT_TRUE(b.deleteKey(kKey));
    ASSERT_TRUE(ka.writeInteger(QStringLiteral("After"), 1));

    Registry c(m_file);
    RegKey kc = c.openKey(kKey);
    // Only After is left. FromA and FromB were deleted by b, and a must not bring them back from
    // what it held in memory.
    EXPECT_EQ(kc.valueNames(), QStringList{QStringLiteral("After")});
    EXPECT_EQ(ka.readString(QStringLiteral("FromB")).status, RegStatus::Missing); // a refreshed
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    // Two processes and two threads write 40 values each under their own prefix, so no name is
    // written twice and 160 values must exist at the end. A save based on an outdated reading
    // would drop another writer's values and lower that count.
    constexpr int kPerWriter = 40;
    const QString writer = qEnvironmentVariable("REGISTRY_TEST_WRITER");
    ASSERT_FALSE(writer.isEmpty());

    QProcess p1, p2;
    p1.start(writer, {m_file, kKey, QStringLiteral("P1_"), QString::number(kPerWriter)});
    p2.start(writer, {m_file, kKey, QStringLiteral("P2_"), QString::number(kPerWriter)});
    auto threadWrites = [&](const QString &prefix) {
        // Each thread has its own Registry. Nothing but the file is shared, just as between the
        // processes.
        Registry reg(m_file);
        RegKey k = reg.openKey(kKey, RegOpen::Create);
        for (int i = 0; i < kPerWriter; ++i)
            k.writeInteger(prefix + QString::number(i), quint32(i));
    };
    QThread *t1 = QThread::create(threadWrites, QStringLiteral("T1_"));
    QThread *t2 = QThread::create(threadWrites, QStringLiteral("T2_"));
    t1->start();
    t2->start();
    ASSERT_TRUE(p1.waitForFinished(60000));
    ASSERT_TRUE(p2.waitForFinished(60000));
    t1->wait();
    t2->wait();
    delete t1;
    delete t2;
    // The writer program returns 4 as soon as a write fails, so zero means that each of its writes
    // was reported as done.
    EXPECT_EQ(p1.exitCode(), 0);
    EXPECT_EQ(p2.exitCode(), 0);

    Registry reg(m_file);
    RegKey k = reg.openKey(kKey);
    EXPECT_EQ(k.valueNames().size(), 4 * kPerWriter);
    for (const char *prefix : {"P1_", "P2_", "T1_", "T2_"})
        for (int i = 0; i < kPerWriter; ++i) {
            const auto r = k.readInteger(QString::fromLatin1(prefix) + QString::number(i));
            EXPECT_TRUE(r.ok()) << prefix << i;
            EXPECT_EQ(r.value, quint32(i));
        }
    // The lock file must not outlive the last writer.
    EXPECT_FALSE(QFile::exists(m_file + QStringLiteral(".lock")));
}

TEST_F(RegistryTest, UnwritableLocationFailsWithReason)
{
    writeFile("not a folder");
    // Needs a folder where a plain file stands, so it fails for every user, root included, which a
    // test based on permissions would not.
    Registry reg(m_file + QStringLiteral("/registry.reg")); // parent is a plain file
    // Create has to store the new key at once, so the bad location shows when opening and not only
    // at the first value.
    EXPECT_FALSE(reg.openKey(kKey, RegOpen::Create).isOpen());
    EXPECT_FALSE(reg.lastError().isEmpty());
}

TEST_F(RegistryTest, DefaultPathFollowsEnvironment)
{
    // The variable must be set when the test starts, since the first check expects the default
    // path to equal it. The checks do not end the test on failure, so the environment is restored
    // in any case.
    const QByteArray saved = qgetenv("SCOPIX_REGISTRY");
    EXPECT_EQ(Registry::defaultFilePath(), QString::fromLocal8Bit(saved));
    qunsetenv("SCOPIX_REGISTRY");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.toLocal8Bit());
    // With SCOPIX_REGISTRY unset, the path is built below XDG_CONFIG_HOME.
    EXPECT_EQ(Registry::defaultFilePath(), m_dir + QStringLiteral("/ScopixOPC/registry.reg"));
    qputenv("SCOPIX_REGISTRY", saved);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so each state is put back as it was.
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

} // namespace
