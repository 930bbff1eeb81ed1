/*
 * Checks how the passport file is read and written: what a load leaves in the store, which defects
 * stop it, which only give a warning, and what a save does on disk. Small builders assemble valid
 * groups and passports as bytes, and the cases replace or leave out single pieces of them. The
 * fixture writes the bytes to a temporary folder and loads them into a store of its own. A load
 * returns 1 for success, 0 for a faulty file and -1 when there is no file. The last two tests use
 * the program-wide store and free it when they end.
 */
#include "passpfile.h"

#include "fulldisk.h"
#include "messages.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

QString dataFile(const char *name)
{
    // SCOPIX_TEST_DATA has to name the folder of the golden file; without it the name is looked up
    // in the current directory.
    return QDir(qEnvironmentVariable("SCOPIX_TEST_DATA")).filePath(QString::fromUtf8(name));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so two unreadable files would compare equal.
    // Callers first make sure that the golden file was really read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Makes the parent folders too, so tests can name paths in folders that do not exist yet. The
    // assertion below leaves only this helper; the calling test runs on.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A group of the file with one analog passport; the pieces can be replaced.
QByteArray analogGroup(const QByteArray &id, const QByteArray &passpBody,
                       const QByteArray &period = "1000")
{
    // The digit list is written as one empty element, which a test can replace with a filled list.
    return "<Group Id=\"" + id + "\"><Name>G" + id + "</Name><OPCServer>Sim</OPCServer><Period>" +
           period + "</Period><AnalogPassportsList>" + passpBody +
           "</AnalogPassportsList><DigitPassportsList/></Group>";
}

QByteArray analogPassp(const QByteArray &id, const QByteArray &extra = {},
                       const QByteArray &upBorder = "100")
{
    // The borders have different numbers on purpose: 100 for the passport, 90 for CrashBorder and
    // 80 for PreCrashBorder. A test can thus pick out a single one by searching for the element
    // together with its number.
    return "<Passp ID=\"" + id + "\"><PasspName>P" + id +
           "</PasspName><Measure>m</Measure><UpBorder>" + upBorder +
           "</UpBorder><DownBorder>0</DownBorder>"
           "<CrashBorder IsUse=\"true\"><UpBorder>90</UpBorder><DownBorder>10</DownBorder>"
           "</CrashBorder><PreCrashBorder IsUse=\"false\"><UpBorder>80</UpBorder>"
           "<DownBorder>20</DownBorder></PreCrashBorder><ProcessType>1</ProcessType>"
           "<RequestServer IsUse=\"false\"><WriteAccess>true</WriteAccess><ReadAccess>true"
           "</ReadAccess><TagUpBorder>4095</TagUpBorder><TagDownBorder>0</TagDownBorder>"
           "</RequestServer>" +
           extra + "</Passp>";
}

QByteArray digitGroup(const QByteArray &id, const QByteArray &passps)
{
    // Has no analog list at all and an empty name and server, so every use also checks that a load
    // accepts these.
    return "<Group Id=\"" + id +
           "\"><Name/><OPCServer/><Period>500</Period>"
           "<DigitPassportsList>" +
           passps + "</DigitPassportsList></Group>";
}

QByteArray digitPassp(const QByteArray &id, const QByteArray &invertsOuts,
                      const QByteArray &valueInError = "<ValueInError>1</ValueInError>")
{
    // An empty invertsOuts leaves out an optional element, while an empty valueInError leaves out
    // a required one and makes the load fail.
    return "<Passp ID=\"" + id + "\">" + valueInError + "<RequestServer>3</RequestServer>" +
           invertsOuts + "</Passp>";
}

class PasspFileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.filePath(QStringLiteral("PasspsOPC.xml")); }
    TPasspLoadResult load(const QByteArray &content)
    {
        // Every call overwrites the same file and loads into the same store. Tests that loop over
        // cases rely on each load starting from an empty store.
        writeFile(path(), content);
        return LoadPassportFile(m_store, path());
    }

    QTemporaryDir m_dir;
    TPasspStore m_store;
};

TEST_F(PasspFileTest, MissingFileGivesEmptyStore)
{
    // Nothing was written, so the file is missing. The store must exist all the same, since groups
    // can only be added to one that does.
    const TPasspLoadResult r = LoadPassportFile(m_store, path());
    EXPECT_EQ(r.Result, -1);
    EXPECT_TRUE(m_store.exists());
    EXPECT_EQ(m_store.ConnectInfoCount(), 0);
}

TEST_F(PasspFileTest, FileOfANewProjectGivesEmptyStore)
{
    // The empty list is tried bare and with an XML declaration in front; both count as a
    // successful load, not as a missing file.
    for (const QByteArray &content :
         {QByteArray("<GroupsList/>"),
          QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupsList/>\n")}) {
        const TPasspLoadResult r = load(content);
        EXPECT_EQ(r.Result, 1) << content.constData() << r.Error.toStdString();
        EXPECT_TRUE(m_store.exists());
        EXPECT_EQ(m_store.ConnectInfoCount(), 0);
        EXPECT_EQ(r.PasspCount, 0);
    }
}

TEST_F(PasspFileTest, LoadCases)
{
    struct Case
    {
        const char *name;
        QByteArray body; // children of GroupsList
        int result;
        int groups;
        int warnings;
    };
    // A group number that is out of range or repeated costs that group and one warning, and the
    // load still returns 1. A required item that is missing or unreadable returns 0 and drops the
    // group it lies in, but not those before it: in the case with four groups, 1 and 2 stay, 3 is
    // faulty and 4 is not reached, which leaves two.
    const Case cases[] = {
        {"empty list", "", 1, 0, 0},
        {"one group", analogGroup("1", analogPassp("1")), 1, 1, 0},
        {"group without analog list", digitGroup("2", digitPassp("1", "")), 1, 1, 0},
        {"any element name is a group", "<Grp Id=\"3\"><Period>1</Period></Grp><!-- note -->", 1, 1,
         0},
        {"group number 0 skipped", analogGroup("0", "") + analogGroup("1", ""), 1, 1, 1},
        {"group number 256 skipped", analogGroup("256", "") + analogGroup("255", ""), 1, 1, 1},
        {"negative group number skipped", analogGroup("-1", ""), 1, 0, 1},
        {"repeated group number skipped", analogGroup("7", "") + analogGroup("7", ""), 1, 1, 1},
        {"group without Id", "<Group><Period>1</Period></Group>", 0, 0, 0},
        {"group Id not a number", analogGroup("x", ""), 0, 0, 0},
        {"Period missing", "<Group Id=\"1\"/>", 0, 0, 0},
        {"Period not a number", analogGroup("1", "", "fast"), 0, 0, 0},
        {"passport ID missing", analogGroup("1", "<Passp/>"), 0, 0, 0},
        {"real not a number", analogGroup("1", analogPassp("1", {}, "1.2.3")), 0, 0, 0},
        {"real missing", analogGroup("1", "<Passp ID=\"1\"/>"), 0, 0, 0},
        {"ProcessType missing",
         analogGroup("1", analogPassp("1").replace("<ProcessType>1</ProcessType>", "")), 0, 0, 0},
        {"PreCrashBorder missing",
         analogGroup("1", analogPassp("1").replace("PreCrashBorder", "Other")), 0, 0, 0},
        {"ValueInError missing", digitGroup("1", digitPassp("1", "", "")), 0, 0, 0},
        {"fault keeps groups read before",
         analogGroup("1", analogPassp("1")) + analogGroup("2", analogPassp("1")) +
             analogGroup("3", "<Passp ID=\"1\"/>") + analogGroup("4", ""),
         0, 2, 0},
        {"Boolean that is no Boolean",
         digitGroup("1", digitPassp("1", "<InvertsOuts>yes</InvertsOuts>")), 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TPasspLoadResult r = load("<GroupsList>" + c.body + "</GroupsList>");
        EXPECT_EQ(r.Result, c.result) << c.name << ": " << r.Error.toStdString();
        EXPECT_EQ(m_store.ConnectInfoCount(), c.groups) << c.name;
        EXPECT_EQ(r.Warnings.size(), c.warnings) << c.name;
        // The error text must be there exactly when the result is 0; warnings alone leave it
        // empty.
        EXPECT_EQ(r.Error.isEmpty(), c.result != 0) << c.name;
    }
}

TEST_F(PasspFileTest, MalformedXmlIsAnErrorWithItsPlace)
{
    // The Group element is still open when GroupsList is closed, which the parser can only notice
    // in the third line.
    const TPasspLoadResult r = load("<GroupsList>\n<Group Id=\"1\">\n</GroupsList>");
    EXPECT_EQ(r.Result, 0);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("строка 3"))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(path()));
}

TEST_F(PasspFileTest, ErrorNamesGroupPassportAndItem)
{
    // Group and passport have different numbers, so a message that mixed them up would not match.
    const TPasspLoadResult r =
        load("<GroupsList>" + analogGroup("6", analogPassp("12", {}, "abc")) + "</GroupsList>");
    EXPECT_TRUE(r.Error.contains(QStringLiteral("группа 6, паспорт 12: \"UpBorder\"")))
        << r.Error.toStdString();
}

TEST_F(PasspFileTest, TextsAreCut)
{
    // The part from the first UpBorder on is borrowed from a valid passport, closing element
    // included, so the overlong texts are the only unusual thing here. 65535 is the largest ID
    // that the 16-bit field holds.
    const QByteArray passp = "<Passp ID=\"65535\"><PasspCipher>" + QByteArray(20, 'C') +
                             "</PasspCipher><PasspName>" + QByteArray(300, 'N') +
                             "</PasspName><Measure>123456789012</Measure><TagName>" +
                             QByteArray(260, 'T') + "</TagName>" +
                             analogPassp("1").mid(analogPassp("1").indexOf("<UpBorder>"));
    QByteArray group = analogGroup("1", passp, "0");
    // With 251 characters the name is just one over the limit.
    group.replace("<Name>G1</Name>", "<Name>" + QByteArray(251, 'g') + "</Name>");
    const TPasspLoadResult r = load("<GroupsList>" + group + "</GroupsList>");
    ASSERT_EQ(r.Result, 1) << r.Error.toStdString();
    const TConnectInfo *g = m_store.GetConnectInfo(0);
    EXPECT_EQ(g->Name.size(), 250);
    EXPECT_EQ(g->Period, MinGroupPeriod);
    ASSERT_EQ(g->AnalogPassportsList.size(), 1u);
    const TAnalogParamInfo &p = *g->AnalogPassportsList[0];
    EXPECT_EQ(p.ID, 65535);
    EXPECT_EQ(p.PasspCipher, QString(16, QLatin1Char('C')));
    EXPECT_EQ(p.PasspName.size(), 250);
    EXPECT_EQ(p.TagName.size(), 250);
    EXPECT_EQ(p.Measure, QStringLiteral("12345678"));
    // The unit list gets the unit as cut to 8 characters, not the 12 that the file holds.
    EXPECT_EQ(m_store.MeasureList(), QStringList{QStringLiteral("12345678")});
}

// A number its field cannot hold, or a real that is not finite or beyond a
// float, fails the load like a number that is no number; none is cut down.
TEST_F(PasspFileTest, NumbersOutOfTheirFieldsRangeAreErrors)
{
    struct Case
    {
        const char *from, *to, *item, *text;
    };
    // Several of these would turn into valid numbers if they were cut down: 65538 would become ID
    // 2 in 16 bits, the passport placed in front, and 257 would become process type 1 in a byte.
    // 1e300 and -1e39 fit a double but not a float, whose limit is about 3.4e38.
    const Case cases[] = {
        {"ID=\"1\"", "ID=\"65538\"", "\"ID\"", "не целое число"},
        {"ID=\"1\"", "ID=\"-1\"", "\"ID\"", "не целое число"},
        {"<ProcessType>1<", "<ProcessType>257<", "\"ProcessType\"", "не целое число"},
        {"<UpBorder>100<", "<UpBorder>1e300<", "\"UpBorder\"", "не число"},
        {"<UpBorder>100<", "<UpBorder>-1e39<", "\"UpBorder\"", "не число"},
        {"<UpBorder>100<", "<UpBorder>nan<", "\"UpBorder\"", "не число"},
        {"<DownBorder>0<", "<DownBorder>-inf<", "\"DownBorder\"", "не число"},
        {"<TagUpBorder>4095<", "<TagUpBorder>INF<", "\"RequestServer/TagUpBorder\"", "не число"},
        {"<UpBorder>90<", "<UpBorder>infinity<", "\"CrashBorder/UpBorder\"", "не число"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        QByteArray passp = analogPassp("1");
        // Guards the table against changes in the builder: without a match nothing sensible would
        // be replaced.
        ASSERT_TRUE(passp.contains(c.from));
        passp.replace(passp.indexOf(c.from), qstrlen(c.from), c.to);
        const TPasspLoadResult r =
            load("<GroupsList>" + analogGroup("1", analogPassp("2") + passp) + "</GroupsList>");
        EXPECT_EQ(r.Result, 0);
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.item) + QLatin1Char(' ') +
                                     QString::fromUtf8(c.text)))
            << r.Error.toStdString();
    }
    // In a byte, 256 would turn into 0 and -1 into 255.
    for (const char *element :
         {"<ValueInError>256</ValueInError>", "<ValueInError>-1</ValueInError>"}) {
        const TPasspLoadResult r =
            load("<GroupsList>" + digitGroup("1", digitPassp("1", "", element)) + "</GroupsList>");
        EXPECT_EQ(r.Result, 0) << element;
        EXPECT_TRUE(r.Error.contains(QStringLiteral("\"ValueInError\" не целое число")))
            << r.Error.toStdString();
    }
    // 65537 would have come in as passport 1 and pushed the real one out as a repeat.
    const TPasspLoadResult r =
        load("<GroupsList>" + analogGroup("1", analogPassp("1") + analogPassp("65537")) +
             "</GroupsList>");
    EXPECT_EQ(r.Result, 0);
    // A warning here would mean that the second passport was taken for a repeat of the first.
    EXPECT_TRUE(r.Warnings.isEmpty());
}

TEST_F(PasspFileTest, DamagedFilesAreErrorsWithTheirPlace)
{
    // 300 levels are well formed and break only the depth limit of 256.
    const QByteArray deep = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300);
    struct Case
    {
        QByteArray content;
        const char *text;
    };
    // The first case puts a good group under the wrong root, so the root is its only fault. The
    // last one never closes its 100000 elements; the depth has to be reported, not the missing
    // end.
    const Case cases[] = {
        {"<Settings>" + analogGroup("1", analogPassp("1")) + "</Settings>",
         "корневой элемент не GroupsList"},
        {"<GroupsList>" + deep + "</GroupsList>", "вложенность элементов больше 256"},
        {"<GroupsList>" + QByteArray("<a>").repeated(100000) + "</GroupsList>",
         "вложенность элементов больше 256"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TPasspLoadResult r = load(c.content);
        EXPECT_EQ(r.Result, 0);
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Файл паспортов ") + path()));
        EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.text))) << r.Error.toStdString();
        // Holds for the first case as well, whose group would be valid under the right root.
        EXPECT_EQ(m_store.ConnectInfoCount(), 0);
    }
}

TEST_F(PasspFileTest, PeriodIsClampedIntoTheDialogRange)
{
    struct Case
    {
        QByteArray text;
        int period;
    };
    // Unlike an ID, a period out of range is moved to the nearer limit and does not fail the load.
    // That includes 99999999999, which does not fit into 32 bits.
    for (const Case &c : {Case{"0", 100}, Case{"-20", 100}, Case{"100", 100}, Case{"1000", 1000},
                          Case{"32767", 32767}, Case{"50000", 32767}, Case{"99999999999", 32767}}) {
        ASSERT_EQ(load("<GroupsList>" + analogGroup("1", "", c.text) + "</GroupsList>").Result, 1);
        EXPECT_EQ(m_store.GetConnectInfo(0)->Period, c.period) << c.text.constData();
    }
}

TEST_F(PasspFileTest, BooleansReadInAnyCaseOrAsNumbers)
{
    struct Case
    {
        QByteArray element;
        bool value;
    };
    // Any number but 0 is true, so -1 is too. An empty element and a missing one are both false,
    // whereas a word such as yes is an error, as LoadCases checks.
    for (const Case &c :
         {Case{"<InvertsOuts>true</InvertsOuts>", true},
          Case{"<InvertsOuts>TRUE</InvertsOuts>", true},
          Case{"<InvertsOuts>False</InvertsOuts>", false},
          Case{"<InvertsOuts>1</InvertsOuts>", true}, Case{"<InvertsOuts>-1</InvertsOuts>", true},
          Case{"<InvertsOuts>0</InvertsOuts>", false}, Case{"<InvertsOuts/>", false},
          Case{"", false}}) {
        const TPasspLoadResult r =
            load("<GroupsList>" + digitGroup("1", digitPassp("1", c.element)) + "</GroupsList>");
        ASSERT_EQ(r.Result, 1) << c.element.constData() << r.Error.toStdString();
        EXPECT_EQ(m_store.GetDigitPassp(1, 1)->InvertsOuts, c.value) << c.element.constData();
    }
    // Missing IsUse attributes and a missing RequestServer element read as false.
    QByteArray passp = analogPassp("1");
    // Only CrashBorder has this attribute set to true, so nothing else is stripped. ReadAccess is
    // left in place to show that its neighbour WriteAccess is read on its own.
    passp.replace(" IsUse=\"true\"", "");
    passp.replace("<WriteAccess>true</WriteAccess>", "");
    ASSERT_EQ(load("<GroupsList>" + analogGroup("1", passp) + "</GroupsList>").Result, 1);
    const TAnalogParamInfo *a = m_store.GetAnalogPassp(1, 1);
    EXPECT_FALSE(a->CrashBorder.IsUse);
    EXPECT_FALSE(a->RequestServer.WriteAccess);
    EXPECT_TRUE(a->RequestServer.ReadAccess);
}

TEST_F(PasspFileTest, PassportsAreSortedAndRepeatsReported)
{
    // The IDs come as 5, 2, 5, 1. The two passports numbered 5 differ in their cipher, which shows
    // below that the first one is kept.
    const QByteArray analog =
        analogPassp("5", "<PasspCipher>first</PasspCipher>") + analogPassp("2") +
        analogPassp("5", "<PasspCipher>second</PasspCipher>") + analogPassp("1");
    QByteArray group = analogGroup("3", analog);
    group.replace("<DigitPassportsList/>", "<DigitPassportsList>" + digitPassp("9", "") +
                                               digitPassp("4", "") + digitPassp("9", "") +
                                               "</DigitPassportsList>");
    const TPasspLoadResult r = load("<GroupsList>" + group + "</GroupsList>");
    ASSERT_EQ(r.Result, 1) << r.Error.toStdString();
    const TConnectInfo *g = m_store.GetConnectInfo(0);
    std::vector<int> ids;
    for (const auto &p : g->AnalogPassportsList)
        ids.push_back(p->ID);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(m_store.GetAnalogPassp(3, 5)->PasspCipher, QStringLiteral("first"));
    ids.clear();
    for (const auto &p : g->DigitPassportsList)
        ids.push_back(p->ID);
    EXPECT_EQ(ids, (std::vector<int>{4, 9}));
    // Three analog and two digit passports; skipped repeats are not counted.
    EXPECT_EQ(r.PasspCount, 5);
    ASSERT_EQ(r.Warnings.size(), 2);
    EXPECT_EQ(r.Warnings[0],
              QStringLiteral("Группа 3: аналоговый паспорт 5 повторяется, повтор пропущен"));
    EXPECT_EQ(r.Warnings[1],
              QStringLiteral("Группа 3: дискретный паспорт 9 повторяется, повтор пропущен"));
}

// A small store of every kind of field; its file is the golden file.
void fillSmallStore(TPasspStore &store)
{
    // AddConnectInfo() refuses every group while the store does not exist, so the init has to come
    // first.
    store.InitPasspStore();
    auto g = std::make_unique<TConnectInfo>();
    g->Id = 1;
    g->Name = QStringLiteral("Переменные  [1000 ms]");
    g->OPCServer = QStringLiteral("Нет");
    g->Period = 1000;
    auto a = std::make_unique<TAnalogParamInfo>();
    a->ID = 1;
    a->PasspCipher = QStringLiteral("P-01");
    // The angle brackets and the ampersand need escaping in XML, so the golden file covers that as
    // well.
    a->PasspName = QStringLiteral("Давление <вход> & выход");
    a->Measure = QStringLiteral("кПа");
    a->TagName = QStringLiteral("Sim.Pressure");
    a->UpBorder = 100;
    a->DownBorder = -5;
    a->CrashBorder = {true, 90.5f, 0.5f};
    // Neither 0.1 nor 1e-7 is exact in binary, so these show whether the written digits bring back
    // the same float.
    a->PreCrashBorder = {false, 0.1f, 1e-7f};
    a->ProcessType = ProcessTypeLinear;
    a->RequestServer = {true, true, false, 4095, 0};
    a->Value = 12.5f; // run-time fields are not stored
    a->State = 3;
    // Pushed straight into the list, past InsertAnalogPassp(), so the ascending order has to be
    // kept by hand: 1 first, then 300.
    g->AnalogPassportsList.push_back(std::move(a));
    auto a2 = std::make_unique<TAnalogParamInfo>();
    // All other fields keep their defaults, which puts a passport with an empty unit and empty
    // texts into the file.
    a2->ID = 300;
    g->AnalogPassportsList.push_back(std::move(a2));
    auto d = std::make_unique<TDigitParamInfo>();
    d->ID = 5;
    d->PasspName = QStringLiteral("Насос \"1\"");
    d->TagName = QStringLiteral("Sim.Pump");
    d->InvertsOuts = true;
    d->ValueInError = 2;
    d->RequestServer = 3;
    g->DigitPassportsList.push_back(std::move(d));
    store.AddConnectInfo(std::move(g));
    auto g2 = std::make_unique<TConnectInfo>();
    g2->Id = 4;
    g2->Name = QStringLiteral("Remote  [500 ms]");
    g2->OPCServer = QStringLiteral("{plant-host}Sim.Server.1");
    g2->Period = 500;
    store.AddConnectInfo(std::move(g2));
}

TEST_F(PasspFileTest, WriterMatchesGoldenFile)
{
    fillSmallStore(m_store);
    const QByteArray golden = readAll(dataFile("golden-PasspsOPC.xml"));
    ASSERT_FALSE(golden.isEmpty());
    // Compared byte for byte, so any change in the writer's layout, order or number format also
    // needs a new golden file.
    EXPECT_EQ(PassportFileContent(m_store), golden);
}

TEST_F(PasspFileTest, LoadSaveLoadGivesTheSameStore)
{
    ASSERT_EQ(LoadPassportFile(m_store, dataFile("golden-PasspsOPC.xml")).Result, 1);
    // Neither of the two folder levels exists yet; the save has to make both.
    const QString folder = m_dir.filePath(QStringLiteral("Project/Pasports"));
    QString error;
    ASSERT_TRUE(SavePassportFile(m_store, folder, &error)) << error.toStdString();
    const QString saved = QDir(folder).filePath(PasspFileName);
    EXPECT_EQ(readAll(saved), readAll(dataFile("golden-PasspsOPC.xml")));
    // The saved file must be alone in its folder, with no temporary file left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{PasspFileName});

    TPasspStore again;
    const TPasspLoadResult r = LoadPassportFile(again, saved);
    ASSERT_EQ(r.Result, 1);
    // Analog passports 1 and 300 and digit passport 5.
    EXPECT_EQ(r.PasspCount, 3);
    EXPECT_EQ(PassportFileContent(again), PassportFileContent(m_store));
    const TAnalogParamInfo *a = again.GetAnalogPassp(1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->PasspName, QStringLiteral("Давление <вход> & выход"));
    EXPECT_TRUE(a->CrashBorder.IsUse);
    EXPECT_FALSE(a->PreCrashBorder.IsUse);
    // Exact comparison is meant here: a float has to survive being written and read without losing
    // a bit.
    EXPECT_EQ(a->PreCrashBorder.UpBorder, 0.1f);
    EXPECT_EQ(a->PreCrashBorder.DownBorder, 1e-7f);
    // The 12.5 and the state 3 from fillSmallStore() must not get into the file, so a loaded
    // passport has the defaults.
    EXPECT_EQ(a->Value, 0.0f);
    EXPECT_EQ(a->State, 0);
    EXPECT_EQ(again.GetDigitPassp(1, 5)->ValueInError, 2);
    EXPECT_EQ(again.GetConnectInfo(1)->OPCServer, QStringLiteral("{plant-host}Sim.Server.1"));
    // Units are listed in the order in which passports bring them: the first from passport 1, the
    // empty one from passport 300.
    EXPECT_EQ(again.MeasureList(), (QStringList{QStringLiteral("кПа"), QString()}));
}

TEST_F(PasspFileTest, SaveReplacesAnExistingFile)
{
    const QString folder = m_dir.filePath(QStringLiteral("Pasports"));
    // The old file differs from what the store will write, so the comparison below shows that it
    // was replaced.
    writeFile(QDir(folder).filePath(PasspFileName), "<GroupsList/>");
    fillSmallStore(m_store);
    QString error;
    ASSERT_TRUE(SavePassportFile(m_store, folder, &error));
    EXPECT_EQ(readAll(QDir(folder).filePath(PasspFileName)), PassportFileContent(m_store));
}

TEST_F(PasspFileTest, SaveFailsWhenTheFolderCannotBeMade)
{
    // A plain file takes the name that the parent folder needs, so the folder cannot be created.
    writeFile(m_dir.filePath(QStringLiteral("Project")), "a file, not a folder");
    const QString folder = m_dir.filePath(QStringLiteral("Project/Pasports"));
    fillSmallStore(m_store);
    QString error;
    EXPECT_FALSE(SavePassportFile(m_store, folder, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot create ") + folder);
    // A failed save must leave the groups in memory as they were.
    EXPECT_EQ(m_store.ConnectInfoCount(), 2);
}

TEST_F(PasspFileTest, FolderAndFileFoundInAnyCase)
{
    const QString folder = m_dir.filePath(QStringLiteral("Pasports"));
    // With nothing on disk, the path is made from the names as given.
    EXPECT_EQ(PasspFilePath(folder), QDir(folder).filePath(PasspFileName));
    const QString copied = m_dir.filePath(QStringLiteral("PASPORTS/passpsopc.XML"));
    writeFile(copied, "<GroupsList>" + analogGroup("1", "") + "</GroupsList>");
    EXPECT_EQ(PasspFilePath(folder), copied);
    EXPECT_EQ(LoadPassportFile(m_store, PasspFilePath(folder)).Result, 1);
    // The save has to go into the folder that was found, not into a second one that differs only
    // in case. A null error pointer is allowed.
    ASSERT_TRUE(SavePassportFile(m_store, folder, nullptr));
    EXPECT_EQ(readAll(copied), PassportFileContent(m_store));
    // This check needs a file system that tells upper from lower case; elsewhere both names would
    // mean the same folder.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(PasspFileTest, ProgramWideLoadAndSave)
{
    scopix::MessageScript::enable();
    scopix::MessageScript::clear();
    bool hookRan = false;
    // The hook refers to a local variable, so it has to be removed before the test returns, as is
    // done near the end.
    SetPassportsLoadHook([&] { hookRan = true; });
    const QString folder = m_dir.filePath(QStringLiteral("Pasports"));

    TPasspLoadResult details;
    // There is no folder yet. The load reports that only by its result, without a message to the
    // user, but still makes the store and the polling list and runs the hook.
    EXPECT_EQ(LoadPassports(folder, &details), -1);
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(PollingGroups().exists());
    EXPECT_TRUE(PasspStore().exists());
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());

    // 300 is above the highest group number, so that group gives the one expected warning, and
    // group 2 is loaded.
    writeFile(QDir(folder).filePath(PasspFileName), "<GroupsList>" + analogGroup("300", "") +
                                                        analogGroup("2", analogPassp("1")) +
                                                        "</GroupsList>");
    EXPECT_EQ(LoadPassports(folder, &details), 1);
    EXPECT_EQ(details.PasspCount, 1);
    EXPECT_EQ(PasspStore().ConnectInfoCount(), 1);
    auto records = scopix::MessageScript::records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].caption, scopix::WarningCaption);
    EXPECT_TRUE(records[0].text.contains(QStringLiteral("300"))) << records[0].text.toStdString();

    scopix::MessageScript::clear();
    EXPECT_TRUE(SavePassports(folder));
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());
    // A file in place of the parent folder makes the next save fail.
    writeFile(m_dir.filePath(QStringLiteral("NotAFolder")), "x");
    EXPECT_FALSE(SavePassports(m_dir.filePath(QStringLiteral("NotAFolder/Pasports"))));
    records = scopix::MessageScript::records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_EQ(records[0].text, QStringLiteral("Не удалось сохранить!"));
    EXPECT_EQ(records[0].icon, QMessageBox::Critical);

    SetPassportsLoadHook(nullptr);
    // The store is shared by the whole process, so a test that loaded it must not leave it filled.
    FreePassports();
    EXPECT_FALSE(PasspStore().exists());
}

// A full disk or a read-only file: the previous file stays as it was, and the
// user is told.
TEST_F(PasspFileTest, FailedSaveKeepsThePreviousFile)
{
    scopix::MessageScript::enable();
    const QString folder = m_dir.filePath(QStringLiteral("Pasports"));
    const QString file = QDir(folder).filePath(PasspFileName);
    const QByteArray before = "<GroupsList>" + analogGroup("2", analogPassp("1")) + "</GroupsList>";
    writeFile(file, before);
    ASSERT_EQ(LoadPassports(folder, nullptr), 1);
    // Makes the store differ from the file. Without this, a save that wrongly went through could
    // leave equal content and stay unnoticed.
    PasspStore().GetAnalogPassp(2, 1)->PasspName = QStringLiteral("changed");
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full disk");
        scopix::MessageScript::clear();
        // Starts as true, so the check below passes only if a save really returned false.
        bool saved = true;
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
            saved = SavePassports(folder);
            // Write access comes back before any check, so a failing one cannot leave the file
            // read-only.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            // Lives just for this one save; the checks after the block run when it has been
            // destroyed.
            FullDisk full;
            ASSERT_TRUE(full.active());
            saved = SavePassports(folder);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readAll(file), before);
        // An aborted save must not leave a partly written file next to the old one.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{PasspFileName});
        const auto records = scopix::MessageScript::records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].text, QStringLiteral("Не удалось сохранить!"));
    }
    FreePassports();
}

} // namespace
