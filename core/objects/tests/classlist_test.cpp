/*
 * Checks when the class list is read from its file and when it is rebuilt from the packages, and
 * also the written format, icons, the message for a failed write and the lookups. The loading
 * tests make a fresh folder, copy in the packages they need, point SetMOPackageFolder at it and
 * only then call LoadMOClassList, whose result tells whether it rebuilt. Outcomes are read from
 * the shared WorkingMOClassList, the file named by MOClassListFileName and the messages recorded
 * by MessageScript.
 */
#include "classregistry.h"
#include "messages.h"
#include "moclasses.h"
#include "objtestutil.h"
#include "qtgtest.h"
#include "sxutils.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <optional>

using namespace scopix;
using objtest::ClassNames;

namespace {

// The mixed case matters for the order: by character code "B" (66) comes before "a" (97), so a
// case-sensitive sort would put Beta.bpl first.
const QStringList AllPackages = {"alpha.bpl",        "Beta.bpl",       "noexport.bpl",
                                 "answersfalse.bpl", "noncontrol.bpl", "throws.bpl"};
// Alpha before Beta (name order without case); Beta's second spelling of a
// class name and its copy of alpha's ID are refused; the faulty packages give nothing.
const QStringList RebuiltClasses = {"TAlphaGauge", "TAlphaLamp", "TBetaCase", "TBetaOwn"};

// One usable entry whose package is not in the test folder. A rebuild therefore loses TKept, and
// the class names alone tell reading from rebuilding. Other tests derive their files by replacing
// pieces of this text, so those pieces must stay findable.
const QByteArray KeptFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<MOClassList>
  <MOClass ClassName="TKept">
    <PalettePage>Page</PalettePage>
    <FileName>kept.bpl</FileName>
    <Name>Kept</Name>
    <Comments>Kept entry</Comments>
    <ID>{C1000000-0000-0000-0000-000000000001}</ID>
    <Enabled>false</Enabled>
    <Icon></Icon>
  </MOClass>
</MOClassList>
)";

// The packages' classes as the palette configuration left them: switched off
// and reordered.
const QByteArray SwitchedOffFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<MOClassList>
  <MOClass ClassName="TBetaOwn"><PalettePage>Mine</PalettePage><FileName>Beta.bpl</FileName>
    <Name>Own</Name><Comments/><ID>{B1000000-0000-0000-0000-000000000004}</ID>
    <Enabled>false</Enabled><Icon/></MOClass>
  <MOClass ClassName="TAlphaLamp"><PalettePage>Mine</PalettePage><FileName>alpha.bpl</FileName>
    <Name>Lamp</Name><Comments/><ID>{A1000000-0000-0000-0000-0000000000FF}</ID>
    <Enabled>false</Enabled><Icon/></MOClass>
</MOClassList>
)";

struct ClassListCase
{
    // Used as folder name and as test name, so it has to be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::optional<QByteArray> file; // nullopt: no file
    // Handed to LoadMOClassList; true asks for a rebuild even when the file is usable.
    bool regMO;
    // Expected result of LoadMOClassList, which also selects the set of checks.
    bool rebuilt;
};

class ClassListFile : public objtest::ObjectsTest,
                      public ::testing::WithParamInterface<ClassListCase>
{
};

TEST_P(ClassListFile, RebuildsOnlyWhenUnusableOrAsked)
{
    const ClassListCase &c = GetParam();
    const QString folder = objtest::FreshFolder(QString::fromLatin1(c.name));
    objtest::CopyPackages(folder, AllPackages);
    {
        // Has the package extension but cannot be loaded; the scan has to pass over it without a
        // message. The enclosing block closes the file before the scan starts.
        QFile junk(folder + "/junk.bpl");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    SetMOPackageFolder(folder);
    if (c.file) {
        // The list file lies in the package folder, so its name is asked for only after the folder
        // is set. Leaving the block closes it before the load.
        QFile f(MOClassListFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*c.file);
    }
    // Drops earlier records, so the check at the end sees only what this load reported.
    MessageScript::clear();

    EXPECT_EQ(LoadMOClassList(c.regMO), c.rebuilt);

    const TMOClassList &list = WorkingMOClassList();
    if (c.rebuilt) {
        EXPECT_EQ(ClassNames(list), RebuiltClasses);
        for (int i = 0; i < list.Count(); ++i) {
            // Holds for switched_off_regmo too, where the file said false: a rebuild starts with
            // every class enabled.
            EXPECT_TRUE(list.GetItem(i)->Enabled);
            // The list outlives the scan, so an entry must not keep a pointer into a package that
            // was loaded only for it.
            EXPECT_EQ(list.GetItem(i)->ClassRef, nullptr);
            EXPECT_EQ(list.GetItem(i)->Action.Tag, i);
        }
        // The rebuilt file is what a second load reads back, unchanged.
        EXPECT_FALSE(LoadMOClassList(false));
        EXPECT_EQ(ClassNames(WorkingMOClassList()), RebuiltClasses);
    } else {
        ASSERT_EQ(ClassNames(list), QStringList{"TKept"});
        // The false comes from the file, since a rebuilt entry would be enabled.
        EXPECT_FALSE(list.GetItem(0)->Enabled);
        EXPECT_EQ(list.GetItem(0)->FileName, "kept.bpl");
    }
    // The scan's packages are gone again, and so are their names.
    for (const QString &name : RebuiltClasses)
        EXPECT_FALSE(RegisteredMOClassNames().contains(name, Qt::CaseInsensitive))
            << name.toStdString();
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

// In foreign_root the replacement hits the opening and the closing tag, so the XML stays well
// formed and only the root name is wrong. In bad_id a single unreadable ID is enough to have the
// whole file rebuilt.
const ClassListCase ClassListCases[] = {
    {"missing", std::nullopt, false, true},
    {"empty", QByteArray(), false, true},
    {"unreadable", QByteArray("<MOClassList><MOClass ClassName="), false, true},
    {"foreign_root", QByteArray(KeptFile).replace("MOClassList", "Other"), false, true},
    {"no_children", QByteArray("<MOClassList/>"), false, true},
    {"bad_id",
     QByteArray(KeptFile).replace("{C1000000-0000-0000-0000-000000000001}", "C1-not-a-guid"), false,
     true},
    {"intact", KeptFile, false, false},
    {"intact_regmo", KeptFile, true, true},
    {"switched_off_regmo", SwitchedOffFile, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClassListFile, ::testing::ValuesIn(ClassListCases),
                         [](const auto &info) { return std::string(info.param.name); });

using ClassListFormat = objtest::ObjectsTest;

// Starts without a list file, so the bytes examined are those the rebuild wrote.
TEST_F(ClassListFormat, WritesElementsInOrderWithUpperCaseGuidsAndIcoHex)
{
    const QString folder = objtest::FreshFolder("format");
    objtest::CopyPackages(folder, {"alpha.bpl"});
    SetMOPackageFolder(folder);
    ASSERT_TRUE(LoadMOClassList(false));

    QFile f(MOClassListFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "MOClassList");

    struct Expected
    {
        // What alpha.bpl declares for its classes. File name and enabled state are the same for
        // both and are added in the comparison.
        QString className, page, name, comments, id;
    } expected[] = {
        {"TAlphaGauge", "Приборы", "Стрелка", "Стрелочный прибор",
         "{A1000000-0000-0000-0000-000000000001}"},
        {"TAlphaLamp", "Lights", "Lamp", "A lamp", "{A1000000-0000-0000-0000-0000000000FF}"},
    };
    // Whole bytes only: at least one pair of digits, and no lower-case letters.
    const QRegularExpression upperHex("^(?:[0-9A-F]{2})+$");
    QDomElement e = root.firstChildElement();
    for (const Expected &x : expected) {
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(e.tagName(), "MOClass");
        EXPECT_EQ(e.attribute("ClassName"), x.className);
        QStringList tags, texts;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            tags << c.tagName();
            texts << c.text();
        }
        // An assertion and not an expectation, because texts[6] is used below and needs all seven
        // elements.
        ASSERT_EQ(tags, (QStringList{"PalettePage", "FileName", "Name", "Comments", "ID", "Enabled",
                                     "Icon"}));
        EXPECT_EQ(texts.mid(0, 6),
                  (QStringList{x.page, "alpha.bpl", x.name, x.comments, x.id, "true"}));
        // Icon-file form: reserved 0, type 1 (icon), then the image count.
        EXPECT_TRUE(texts[6].startsWith("00000100")) << texts[6].left(16).toStdString();
        EXPECT_TRUE(upperHex.match(texts[6]).hasMatch());
        e = e.nextSiblingElement();
    }
    // No third entry follows the two expected ones.
    EXPECT_TRUE(e.isNull());

    // The package's icon comes back from its hex form.
    const TMOClass *gauge = WorkingMOClassList().FindByClassName("talphagauge");
    ASSERT_NE(gauge, nullptr);
    // The pixel at (8, 8) is in the middle of the 16 by 16 picture, away from its border.
    const QImage image = gauge->Icon.pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(8, 8)), QColor(200, 0, 0));
    EXPECT_EQ(gauge->Action.Caption, "Стрелка");
    // The caption comes first, then a bar, then a longer text built from name and comments.
    EXPECT_EQ(gauge->Action.Hint, "Стрелка| Вставить объект 'Стрелка' (Стрелочный прибор)");
}

TEST_F(ClassListFormat, EmptyOrBrokenIconGivesTheDefaultIcon)
{
    const QString folder = objtest::FreshFolder("icons");
    SetMOPackageFolder(folder);
    QByteArray file = KeptFile;
    // Cuts the entry out of KeptFile, from its indented start to the closing root tag, and gives
    // it another class name, ID and icon. The distinct ID keeps it from clashing with the first
    // entry.
    const QByteArray second =
        QByteArray(KeptFile)
            .mid(KeptFile.indexOf("  <MOClass"),
                 KeptFile.indexOf("</MOClassList>") - KeptFile.indexOf("  <MOClass"))
            .replace("TKept", "TBroken")
            .replace("000000000001", "000000000002")
            .replace("<Icon></Icon>", "<Icon>00000100FFFF</Icon>");
    file.insert(file.indexOf("</MOClassList>"), second);
    QFile f(MOClassListFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    // The object lives until the end of the test, so without closing, the load could miss bytes
    // still in the buffer.
    f.close();

    // A bad icon, unlike a bad ID, does not make the file unusable.
    ASSERT_FALSE(LoadMOClassList(false));
    ASSERT_EQ(ClassNames(WorkingMOClassList()), (QStringList{"TKept", "TBroken"}));
    // Equal cache keys mean the entry shares the default icon itself, not merely one that looks
    // like it.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(WorkingMOClassList().GetItem(i)->Icon.cacheKey(),
                  DefaultMOClassIcon().cacheKey());
}

TEST_F(ClassListFormat, FailedWriteIsReportedAndTheRebuiltListUsed)
{
    const QString folder = objtest::FreshFolder("readonly");
    objtest::CopyPackages(folder, {"alpha.bpl"});
    SetMOPackageFolder(folder);
    // A folder in the file's place can be neither read nor replaced.
    ASSERT_TRUE(QDir(folder).mkdir("MOClassList.xml"));
    MessageScript::clear();

    // Still true: the result reports the rebuild, not whether the file was written.
    EXPECT_TRUE(LoadMOClassList(false));

    const QList<MessageRecord> records = MessageScript::records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].caption, ErrorCaption);
    EXPECT_EQ(records[0].text, "Не удалось произвести запись в файл " + MOClassListFileName());
    EXPECT_EQ(ClassNames(WorkingMOClassList()), (QStringList{"TAlphaGauge", "TAlphaLamp"}));
}

TEST_F(ClassListFormat, MissingFolderGivesAnEmptyList)
{
    QDomDocument doc;
    // A folder that does not exist gives a bare root element and no failure. Indent -1 in the next
    // check keeps line breaks out of the text.
    BuildMOClassList(objtest::FreshFolder("gone") + "/nowhere", doc);
    EXPECT_EQ(doc.toString(-1).trimmed(), "<MOClassList/>");
}

TEST_F(ClassListFormat, ListLookupsIgnoreCaseOfClassNames)
{
    TMOClassList &list = WorkingMOClassList();
    const QUuid id = sx::Guid("{D1000000-0000-0000-0000-000000000001}");
    list.AddClass(id, nullptr, "TGauge", "Gauge", "", QIcon(), "P", "g.bpl", true);
    EXPECT_EQ(list.FindByClassName("tgAUGE"), list.GetItem(0));
    EXPECT_EQ(list.FindByID(id), list.GetItem(0));
    // Name and ID must both match. The two checks after this one each change one of them and
    // expect false.
    EXPECT_TRUE(MOClassRegistered("TGAUGE", id));
    EXPECT_FALSE(MOClassRegistered("TGauge", QUuid::createUuid()));
    EXPECT_FALSE(MOClassRegistered("TOther", id));

    TMOClass *c = list.GetItem(0);
    EXPECT_EQ(c->NextNumber(), 1);
    EXPECT_EQ(c->NextNumber(), 2);
    // Numbers start at 1, so after two calls the reset brings back 1 and not 3.
    list.ResetCounters();
    EXPECT_EQ(c->NextNumber(), 1);
}

} // namespace
