/*
 * Checks how TMnemoListFile fills the project tree from MnemoList.xml and how it rebuilds that
 * list from the mnemo files when the list is unusable. The fixture creates a folder with mnemo
 * files for G1 and G2; a test writes a list beside them, calls LoadMnemoList with the project path
 * and compares what reached FakeSink. FakeSink turns the calls into text lines, so the order and
 * nesting of the whole tree are compared at once. The result flags, the backup MnemoList.~xml, the
 * recorded message boxes and the log show how a damaged list was handled.
 */
#include "mnemolist.h"

#include "logcapture.h"
#include "messages.h"
#include "mnemoxml.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

using namespace scopix;

namespace {

// Without braces, the form used in file names and list entries; mnemoXml() adds the braces that
// the root of a mnemo file has.
const QString G1 = "1A1A1A1A-0000-0000-0000-000000000001";
const QString G2 = "2B2B2B2B-0000-0000-0000-000000000002";
const QString G3 = "3C3C3C3C-0000-0000-0000-000000000003";

// Lines "B <parent> <name>" and "M <parent> <name> <file base name>".
class FakeSink : public TMnemoTreeSink
{
public:
    void Clear(const QString &projectName) override
    {
        lines.clear();
        project = projectName;
        // Branch numbers start at 1 because parent 0 means the top of the tree.
        next = 1;
    }
    int AddBranch(int parent, const QString &name) override
    {
        lines << QStringLiteral("B %1 %2").arg(parent).arg(name);
        // The returned number is the parent passed for the children: the first branch gives "B 0
        // ..." and its mnemos "M 1 ...".
        return next++;
    }
    void AddMnemo(int parent, const TMnemoListEntry &e) override
    {
        // Name and file are filled in by one arg() call, so a percent sign followed by a digit in
        // the name is not taken for a placeholder.
        lines << QStringLiteral("M %1 %2 %3")
                     .arg(parent)
                     .arg(e.Name, QFileInfo(e.FileName).fileName());
        // The whole entry is kept as well, for flags and addresses that the text line does not
        // show.
        entries << e;
    }
    QStringList lines;
    QList<TMnemoListEntry> entries;
    QString project;
    int next = 1;
};

// Engineering is true here but false in listMnemo(), so a test can tell whether an entry came from
// the file or from the list. AutoLoad is left out, and a rebuilt list shows it as false.
QString mnemoXml(const QString &guid, const QString &name, bool popUp = false)
{
    return "<Mnemo ID=\"{" + guid + "}\"><Name>" + name +
           "</Name><Comments>к</Comments><BkColor>0</BkColor><Width>10</Width>"
           "<Height>10</Height><Engineering>true</Engineering><PopUp>" +
           (popUp ? "true" : "false") +
           "</PopUp><ParamList><FlowletPar>$01$02$00$0007</FlowletPar></ParamList></Mnemo>";
}

QString listMnemo(const QString &id, const QString &name)
{
    return "<Mnemo ID=\"" + id + "\"><Name>" + name +
           "</Name><Comments/><Engineering>false</Engineering><PopUp>true</PopUp>"
           "<AutoLoad>true</AutoLoad><ParamList/></Mnemo>";
}

class MnemoListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scopix::MessageScript::enable();
        scopix::MessageScript::clear();
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("Scopix/Mnemos");
        QDir().mkpath(folder);
        // The project file itself is not created; its path is enough to find the Scopix/Mnemos
        // folder next to it.
        project = dir.filePath("demo.sxp");
        put(G1 + ".xml", mnemoXml(G1, "Альфа"));
        put(G2 + ".xml", mnemoXml(G2, "Бета", true));
    }
    void put(const QString &name, const QByteArray &content)
    {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // With two overloads a plain string literal would be ambiguous, so callers pass a QString or a
    // QByteArray explicitly.
    void put(const QString &name, const QString &content) { put(name, content.toUtf8()); }
    QByteArray read(const QString &name) const
    {
        QFile f(QDir(folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir{QString::fromLocal8Bit(qgetenv("SCOPIX_TEST_WORK")) + "/listXXXXXX"};
    QString folder;
    QString project;
};

// Cases with backup set, or with rebuilt not set, must have a list, because the test then compares
// a file with its content.
struct ListCase
{
    const char *what;
    std::optional<QByteArray> list; // nullopt: no file
    QStringList lines;
    bool rebuilt;
    bool backup;
    bool warned;
};

class MnemoListCases : public MnemoListTest, public testing::WithParamInterface<ListCase>
{
};

// Built from G1 and G2, so it has to stay below them: constants in one source file are initialized
// from top to bottom.
const QStringList RebuiltLines = {"M 0 Альфа " + G1 + ".xml", "M 0 Бета " + G2 + ".xml"};

TEST_P(MnemoListCases, FillsTreeAndRebuildsWhenUnusable)
{
    const ListCase c = GetParam();
    if (c.list)
        put("MnemoList.xml", *c.list);
    FakeSink sink;
    const auto result = TMnemoListFile::LoadMnemoList(project, "Демо", sink);
    EXPECT_EQ(sink.project, "Демо");
    // In a rebuilt list the entries sit at the top level, since the mnemo files know nothing of
    // branches.
    EXPECT_EQ(sink.lines, c.lines);
    EXPECT_EQ(result.rebuilt, c.rebuilt);
    if (c.backup) {
        EXPECT_EQ(read("MnemoList.~xml"), *c.list);
    } else {
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath("MnemoList.~xml")));
    }
    // Only the list that does not parse brings up a message; the other unusable ones are replaced
    // silently.
    EXPECT_EQ(scopix::MessageScript::records().size(), c.warned ? 1 : 0);
    if (c.rebuilt) {
        EXPECT_TRUE(result.written);
        // Read back from disk, so this checks the written file and not just the tree.
        const QDomElement root = mnxml::ReadDocument(result.fileName).documentElement();
        EXPECT_EQ(root.tagName(), "MnemoList");
        EXPECT_FALSE(root.hasAttribute("ProjectName"));
        EXPECT_EQ(root.elementsByTagName("Mnemo").count(), 2);
    } else {
        EXPECT_EQ(read("MnemoList.xml"), *c.list); // a usable list is left alone
    }
}

// An empty file is rebuilt without a backup, while a readable but useless one is backed up first.
// In a usable list the entries come first in their own order, files it does not mention follow at
// the top level, and an entry whose file is missing is still shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, MnemoListCases,
    testing::Values(
        ListCase{"present",
                 ("<MnemoList ProjectName=\"Демо\"><Branch Name=\"Цех\">" +
                  listMnemo(G1, "Альфа из списка") + "</Branch>" + listMnemo(G2, "Бета") +
                  "</MnemoList>")
                     .toUtf8(),
                 {"B 0 Цех", "M 1 Альфа из списка " + G1 + ".xml", "M 0 Бета " + G2 + ".xml"},
                 false,
                 false,
                 false},
        ListCase{"missing", std::nullopt, RebuiltLines, true, false, false},
        ListCase{"empty", QByteArray(), RebuiltLines, true, false, false},
        ListCase{"root without children", "<MnemoList ProjectName=\"Демо\"/>", RebuiltLines, true,
                 true, false},
        ListCase{"foreign root", "<Project><Branch Name=\"Цех\"/></Project>", RebuiltLines, true,
                 true, false},
        ListCase{"parse error", "<MnemoList><Branch Name=\"Цех\">", RebuiltLines, true, true, true},
        ListCase{"files not in the list",
                 ("<MnemoList>" + listMnemo(G2, "Бета") + "</MnemoList>").toUtf8(),
                 {"M 0 Бета " + G2 + ".xml", "M 0 Альфа " + G1 + ".xml"},
                 false,
                 false,
                 false},
        ListCase{
            "a listed file that is missing",
            ("<MnemoList>" + listMnemo(G1, "Альфа") + listMnemo(G3, "Гамма") +
             listMnemo(G2, "Бета") + "</MnemoList>")
                .toUtf8(),
            {"M 0 Альфа " + G1 + ".xml", "M 0 Гамма " + G3 + ".xml", "M 0 Бета " + G2 + ".xml"},
            false,
            false,
            false}),
    [](const testing::TestParamInfo<ListCase> &info) {
        // Test names may contain only letters, digits and underscores, so "parse error" becomes
        // "parse_error". The cast is needed because isalnum is undefined for negative char values.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(MnemoListTest, FailedBackupKeepsTheOldListAndReportsOnce)
{
    struct Case
    {
        const char *what;
        bool listIsFolder; // else a broken list whose backup name is taken by a folder
    };
    const Case cases[] = {{"unreadable list", true}, {"parse error, backup blocked", false}};
    for (const Case &c : cases) {
        // The previous case leaves folders where files are expected, so each case starts from an
        // empty folder.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        put(G1 + ".xml", mnemoXml(G1, "Альфа"));
        put(G2 + ".xml", mnemoXml(G2, "Бета", true));
        const QByteArray broken = "<MnemoList><Branch Name=\"Цех\">";
        if (c.listIsFolder) {
            // The inner folder x keeps this one from being empty, so it cannot be removed or
            // replaced like a file.
            QDir().mkpath(QDir(folder).filePath("MnemoList.xml/x"));
        } else {
            put("MnemoList.xml", broken);
            QDir().mkpath(QDir(folder).filePath("MnemoList.~xml/x"));
        }
        scopix::MessageScript::clear();
        FakeSink sink;
        const auto result = TMnemoListFile::LoadMnemoList(project, "Демо", sink);
        EXPECT_EQ(sink.lines, RebuiltLines) << c.what;
        EXPECT_TRUE(result.rebuilt) << c.what;
        // The tree is filled from the files, but nothing is written, as the old list could not be
        // put aside first.
        EXPECT_FALSE(result.written) << c.what;
        const auto records = scopix::MessageScript::records();
        // One message in all: even for the list that does not parse, the failed backup is reported
        // instead of the parse error and not in addition to it.
        ASSERT_EQ(records.size(), 1) << c.what;
        EXPECT_EQ(records[0].caption, scopix::ErrorCaption) << c.what;
        EXPECT_EQ(records[0].text,
                  "Не удалось произвести запись в файл " + QDir(folder).filePath("MnemoList.~xml"))
            << c.what;
        if (!c.listIsFolder) {
            EXPECT_EQ(read("MnemoList.xml"), broken) << c.what; // not overwritten
        }
    }
}

TEST_F(MnemoListTest, MalformedEntriesLoseOnlyThemselves)
{
    // In order: an empty branch, kept; a branch without a name, dropped with its content; G1 in
    // braces, kept; G1 again, dropped as a repeat although written differently; G2 without a name,
    // dropped; a bad ID and a foreign element, dropped; G3, kept although one of its addresses is
    // bad.
    put("MnemoList.xml",
        "<MnemoList><Branch Name=\"Пустая\"/><Branch><Mnemo ID=\"" + G3 +
            "\"><Name>без ветви</Name></Mnemo></Branch>"
            "<Mnemo ID=\"{" +
            G1 + "}\"><Name>в скобках</Name></Mnemo>" + listMnemo(G1, "повтор") + "<Mnemo ID=\"" +
            G2 + "\"><Comments>нет имени</Comments></Mnemo>" +
            "<Mnemo ID=\"not-a-guid\"><Name>x</Name></Mnemo><Other/>" + "<Mnemo ID=\"" + G3 +
            "\"><Name>Гамма</Name><Engineering>TRUE</Engineering>"
            "<AutoLoad>true</AutoLoad><ParamList><FlowletPar>$01$01$00$0001</FlowletPar>"
            "<FlowletPar>bad</FlowletPar></ParamList></Mnemo></MnemoList>");
    FakeSink sink;
    TMnemoListFile::LoadMnemoList(project, "Демо", sink);
    // The file name follows the ID as written, braces included. G1 is still recognized as listed,
    // so its file is not added a second time.
    EXPECT_EQ(sink.lines, QStringList({"B 0 Пустая", "M 0 в скобках {" + G1 + "}.xml",
                                       "M 0 Гамма " + G3 + ".xml",
                                       // unlisted, taken up from the folder
                                       "M 0 Бета " + G2 + ".xml"}));
    ASSERT_EQ(sink.entries.size(), 3);
    // Entries count mnemos only, not branches, so index 1 is G3.
    const TMnemoListEntry &g3 = sink.entries[1];
    EXPECT_TRUE(g3.Engineering);
    EXPECT_TRUE(g3.AutoLoad);
    EXPECT_EQ(g3.ParamList.Count(), 1); // entries before the bad one stay
}

TEST_F(MnemoListTest, BadFlagDropsTheEntryAndItsFileTakesItUp)
{
    // The file of G1 says engineering; a listed entry with a bad flag must not
    // turn it into an ordinary mnemo.
    const QString flags[] = {"<Engineering>да</Engineering><PopUp>false</PopUp>",
                             "<Engineering>false</Engineering><PopUp>maybe</PopUp>"};
    for (const QString &f : flags) {
        put("MnemoList.xml", "<MnemoList><Branch Name=\"Цех\"><Mnemo ID=\"" + G1 +
                                 "\"><Name>из списка</Name>" + f + "</Mnemo></Branch>" +
                                 listMnemo(G2, "Бета") + "</MnemoList>");
        FakeSink sink;
        TMnemoListFile::LoadMnemoList(project, "Демо", sink);
        // The branch stays but is now empty. G1 moves to the end of the top level under the name
        // from its own file.
        EXPECT_EQ(sink.lines,
                  QStringList({"B 0 Цех", "M 0 Бета " + G2 + ".xml", "M 0 Альфа " + G1 + ".xml"}))
            << qPrintable(f);
        ASSERT_EQ(sink.entries.size(), 2);
        EXPECT_TRUE(sink.entries[1].Engineering) << qPrintable(f);
    }
}

// Nesting deeper than the readers walk makes the list damaged: rebuilt from the
// files like a list that does not parse, the old one kept as the backup.
TEST_F(MnemoListTest, TooDeepBranchesAreADamagedList)
{
    // The root counts as a level too, so 257 branches make 258 levels. The large depths would
    // exhaust the stack of a reader that recursed without a limit.
    for (const int depth : {257, 4000, 100000}) {
        SCOPED_TRACE(depth);
        scopix::MessageScript::clear();
        const QByteArray list = "<MnemoList>" + QByteArray("<Branch Name=\"b\">").repeated(depth) +
                                QByteArray("</Branch>").repeated(depth) + "</MnemoList>";
        put("MnemoList.xml", list);
        FakeSink sink;
        const auto result = TMnemoListFile::LoadMnemoList(project, "Демо", sink);
        EXPECT_TRUE(result.rebuilt);
        EXPECT_EQ(sink.lines, RebuiltLines);
        // Each pass replaces the backup left by the one before.
        EXPECT_EQ(read("MnemoList.~xml"), list);
        const auto records = scopix::MessageScript::records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records[0].text.contains("вложенность элементов больше 256"))
            << records[0].text.toStdString();
    }
    // 256 levels are still read.
    const QByteArray list = "<MnemoList>" + QByteArray("<Branch Name=\"b\">").repeated(255) +
                            QByteArray("</Branch>").repeated(255) + "</MnemoList>";
    put("MnemoList.xml", list);
    FakeSink sink;
    EXPECT_FALSE(TMnemoListFile::LoadMnemoList(project, "Демо", sink).rebuilt);
    // 255 branches plus the root are exactly 256 levels. The list names no mnemos, so the two
    // files from the folder add two lines to the 255 branch lines.
    EXPECT_EQ(sink.lines.size(), 255 + 2);
}

// What the lenient reading passes over leaves one log line naming the list
// file and the element.
TEST_F(MnemoListTest, SkippedPartsOfEntriesAreLogged)
{
    LogCapture log(dir.filePath("run.log"));
    ASSERT_TRUE(log.isOpen());
    const QString listFile = QDir(folder).filePath("MnemoList.xml");
    struct Case
    {
        const char *what;
        QString body; // after the Name of the entry of G1
        QString element;
    };
    // Each body has a single fault. The PopUp case includes a valid Engineering so that the logged
    // element can only be PopUp.
    const Case cases[] = {
        {"bad Engineering", "<Engineering>да</Engineering>", "Engineering"},
        {"bad PopUp", "<Engineering>false</Engineering><PopUp>maybe</PopUp>", "PopUp"},
        {"bad AutoLoad", "<AutoLoad>потом</AutoLoad>", "AutoLoad"},
        {"swapped tags in ParamList", "<ParamList><Comments>$01$01$00$0001</Comments></ParamList>",
         "ParamList"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("MnemoList.xml", "<MnemoList><Mnemo ID=\"" + G1 + "\"><Name>из списка</Name>" + c.body +
                                 "</Mnemo>" + listMnemo(G2, "Бета") + "</MnemoList>");
        // The log keeps the lines of earlier cases, so only the increase is checked.
        const qsizetype before = log.linesWith({listFile, c.element}).size();
        FakeSink sink;
        TMnemoListFile::LoadMnemoList(project, "Демо", sink);
        EXPECT_EQ(log.linesWith({listFile, c.element}).size(), before + 1)
            << log.text().toStdString();
    }
}

TEST_F(MnemoListTest, RebuildSkipsOtherFilesAndWritesListForm)
{
    put("MnemoList.~xml", QByteArray("<MnemoList/>"));
    // The content is a readable mnemo, but the name is not a GUID, and that alone keeps it out of
    // the list.
    put("notes.xml", "<Mnemo ID=\"{" + G3 + "}\"><Name>x</Name></Mnemo>");
    put(G3 + ".XML", "<Mnemo ID=\"{" + G3 + "}\"><Comments/></Mnemo>"); // header unreadable
    QDomDocument doc;
    TMnemoListFile::BuildMnemoListFromFolder(folder, doc);
    // The list form differs from the mnemo file: the ID loses its braces and fields such as
    // BkColor and Width are left out. Indent -1 gives one line of text, so element order and
    // spelling are compared exactly.
    EXPECT_EQ(doc.toString(-1),
              "<MnemoList><Mnemo ID=\"" + G1 +
                  "\"><Name>Альфа</Name><Comments>к</Comments><Engineering>true</Engineering>"
                  "<PopUp>false</PopUp><AutoLoad>false</AutoLoad><ParamList><FlowletPar>$01$02$"
                  "00$0007</FlowletPar></ParamList></Mnemo><Mnemo ID=\"" +
                  G2 +
                  "\"><Name>Бета</Name><Comments>к</Comments><Engineering>true</Engineering>"
                  "<PopUp>true</PopUp><AutoLoad>false</AutoLoad><ParamList><FlowletPar>$01$02$"
                  "00$0007</FlowletPar></ParamList></Mnemo></MnemoList>");

    QDomDocument none;
    // A folder that does not exist gives a list with no entries, not a failure or an empty
    // document.
    TMnemoListFile::BuildMnemoListFromFolder(dir.filePath("no-such-folder"), none);
    EXPECT_EQ(none.toString(-1), "<MnemoList/>");
}

TEST(MnemoNodeImages, ByKind)
{
    // The two flags are not interchangeable: setting only the first gives 12 and 13, only the
    // second 17 and 18, and both together have a pair of their own.
    EXPECT_EQ(MnemoNodeImages(false, false), (TNodeImages{4, 5}));
    EXPECT_EQ(MnemoNodeImages(true, false), (TNodeImages{12, 13}));
    EXPECT_EQ(MnemoNodeImages(false, true), (TNodeImages{17, 18}));
    EXPECT_EQ(MnemoNodeImages(true, true), (TNodeImages{19, 20}));
}

} // namespace
