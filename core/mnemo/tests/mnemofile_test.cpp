/*
 * Drives TMnemoFile's load and save calls on XML written into a temporary folder, then checks the
 * loaded data, the error lines and the files left on disk. A test builds its text from the string
 * constants and control(), stores it with write(), and loads it into a TMnemoFileData and a
 * FakeHost that holds the created objects. The save tests pass the same data and host back, so
 * whatever the host could not create has to survive in the data. Message boxes are recorded by
 * MessageScript, which SetUp turns on and clears before a test body runs.
 */
#include "mnemofile.h"

#include "fulldisk.h"
#include "logcapture.h"
#include "messages.h"
#include "mnemoxml.h"
#include "sxutils.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace scopix;

namespace {

const QString KnownClass = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString UnknownClass = QStringLiteral("{99999999-8888-7777-6666-555555555555}");
// Saved group members are compared with these constants as text, so the braces and the upper case
// count.
const QString IdA = QStringLiteral("{A0000000-0000-0000-0000-00000000000A}");
const QString IdB = QStringLiteral("{B0000000-0000-0000-0000-00000000000B}");
const QString IdC = QStringLiteral("{C0000000-0000-0000-0000-00000000000C}");
const QString MnemoId = QStringLiteral("{5E3A8C11-0D2B-4C7E-9F10-6A2B3C4D5E6F}");

// Objects of the one known class; other classes fail as a missing class does.
class FakeHost : public TMnemoObjectHost
{
public:
    struct Obj
    {
        QUuid id;
        QString name;
        // Groups refer to a control by its address. Holding it through a pointer keeps that
        // address the same when the vector grows and moves its Obj entries.
        std::unique_ptr<QWidget> control;
    };

    // Both checks throw before anything is added, so a failing element leaves no half-made object
    // behind. An element without ClassID would fail the class check here too, but the load test
    // expects a different text for it, one that the loader itself gives.
    void LoadObject(const QDomElement &c, int) override
    {
        const QString cls = c.attribute("ClassID");
        if (cls != KnownClass)
            throw TMnemoError("Не найден класс с идентификатором " + cls);
        auto id = sx::ParseGuid(mnxml::ChildText(c, "ID"));
        if (!id)
            throw TMnemoError("bad ID");
        objects.push_back({*id, mnxml::ChildText(c, "Name"), std::make_unique<QWidget>()});
    }
    // Writes just the class, ID and name of the objects that did load; the position and Properties
    // are dropped. Elements that failed to load are unknown here, so their place among the saved
    // controls is up to TMnemoFile. The element is passed by value, but a QDomElement is a handle
    // to shared data, so the appended children reach the caller's document.
    void SaveObjects(QDomElement controls) override
    {
        for (const Obj &o : objects) {
            QDomElement e = controls.ownerDocument().createElement("Control");
            e.setAttribute("ClassID", KnownClass);
            mnxml::AppendText(e, "ID", sx::GuidToString(o.id));
            mnxml::AppendText(e, "Name", o.name);
            controls.appendChild(e);
        }
    }
    void ShowStatus(const QString &text) override { status << text; }
    // Null for an ID whose object was not created. In the fixture this is the case for IdB, which
    // the group is then expected to keep as a bare ID.
    QWidget *ControlByID(const QUuid &id) const override
    {
        for (const Obj &o : objects)
            if (o.id == id)
                return o.control.get();
        return nullptr;
    }
    std::optional<QUuid> IDOfControl(const QWidget *c) const override
    {
        for (const Obj &o : objects)
            if (o.control.get() == c)
                return o.id;
        return std::nullopt;
    }
    // An empty rectangle for any widget, so nothing in these tests depends on geometry.
    std::optional<QRectF> BoundsOfControl(const QWidget *) const override { return QRectF(); }

    // Kept in load order, which is also the order SaveObjects writes.
    std::vector<Obj> objects;
    QStringList status;
};

// An empty cls leaves the attribute out altogether instead of writing an empty one, which gives
// the "no ClassID" failure and not the "unknown class" one. The texts are inserted without
// escaping, so they must not contain XML special characters.
QString control(const QString &cls, const QString &id, const QString &name)
{
    const QString classAttr = cls.isEmpty() ? QString() : " ClassID=\"" + cls + "\"";
    return "<Control" + classAttr + "><ID>" + id + "</ID><Left>1</Left><Top>2</Top>" +
           "<Width>3</Width><Height>4</Height><Name>" + name +
           "</Name><Properties><Color>255</Color></Properties></Control>";
}

// Values differ from the defaults of a new header where possible, so a field that was not read
// shows up. Engineering is written in upper case to check that flags are read regardless of case,
// and BkColor is negative to check the sign.
const QString HeaderXml =
    "<Name>Котельная</Name><Comments>нижний ярус</Comments><BkColor>-16777201</BkColor>"
    "<BkFileName>boiler.bmp</BkFileName><Engineering>TRUE</Engineering><Width>1024</Width>"
    "<Height>768</Height><StretchBk>false</StretchBk><Scaleable>true</Scaleable>"
    "<LastEditTime>46000.5</LastEditTime><LastEditUser>ivanov</LastEditUser>"
    "<NeverStop>true</NeverStop><NeverUnload>false</NeverUnload><PopUp>true</PopUp>"
    "<AutoLoad>true</AutoLoad><ScreenCenter>true</ScreenCenter><PopUpMax>false</PopUpMax>"
    "<TileBk>true</TileBk>";

// Mixes two four-part entries, one three-part Param and an element that is no address. The
// expected result has three addresses in document order: "$01$01$0005" gains a group part and
// becomes "$01$01$00$0005", and Other is passed over.
const QString ParamsXml = "<ParamList><FlowletPar>$01$01$02$00A5</FlowletPar>"
                          "<Param ID=\"$01$01$0005\"/><Other>x</Other>"
                          "<FlowletPar>$03$02$00$FFFF</FlowletPar></ParamList>";

class MnemoFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The message records are shared by the whole process, so they are cleared here; otherwise
        // a box shown by an earlier test would be counted in this one.
        scopix::MessageScript::enable();
        scopix::MessageScript::clear();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a folder that was not created.
        ASSERT_TRUE(dir.isValid());
    }
    // Replaces a file of the same name. The file is closed when f goes out of scope, so the text
    // is on disk before the caller gets the path. The check is EXPECT and not ASSERT because
    // ASSERT can be used only in functions returning void.
    QString write(const QString &name, const QString &xml)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        return path;
    }
    // Gives an empty string when the file cannot be opened, the same as for an empty file, so
    // tests for a missing file use QFile::exists instead.
    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // One control that loads, one of an unknown class and one without a class, plus a group naming
    // the first two. The text has no whitespace between elements, which lets tests index
    // childNodes() directly. It is the same on every call, so it also serves as the expected file
    // content.
    QString fixture()
    {
        return "<Mnemo ID=\"" + MnemoId + "\">" + HeaderXml + ParamsXml + "<Controls>" +
               control(KnownClass, IdA, "Насос 1") + control(UnknownClass, IdB, "Клапан") +
               control(QString(), IdC, "Без класса") + "</Controls><Groups>" +
               "<Group ID=\"{00000000-0000-0000-0000-000000000001}\"><Name>Г</Name>" +
               "<HideInDesign>false</HideInDesign><Control ID=\"" + IdA + "\"/><Control ID=\"" +
               IdB + "\"/></Group></Groups></Mnemo>";
    }
    // The trailing XXXXXX is replaced by a unique suffix, so parallel runs do not share files, and
    // the folder is removed together with the fixture object. The environment variable must name
    // an existing folder.
    QTemporaryDir dir{QString::fromLocal8Bit(qgetenv("SCOPIX_TEST_WORK")) + "/mnemoXXXXXX"};
};

// Direct child elements only, in document order; text and comments are skipped.
QStringList childNames(const QDomElement &e)
{
    QStringList out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out << c.tagName();
    return out;
}

// Turns the addresses into text so that a whole list can be compared at once and a mismatch prints
// readable values.
QStringList addrTexts(const TParamAddrList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TParamAddr &a = list.GetItem(i);
        out << PasspHeadStr(TPasspHead::make(a.StationID, a.PasspType, a.GroupID, a.PasspID));
    }
    return out;
}

TEST_F(MnemoFileTest, LoadsHeaderPasspsObjectsGroupsAndErrorLines)
{
    // The file name carries the same GUID as the root element; a different one would add an error
    // line of its own and break the exact list of two expected below.
    const QString path = write(sx::GuidToPlainString(QUuid(MnemoId)) + ".xml", fixture());
    TMnemoFileData data;
    FakeHost host;
    // The load succeeds although two of the three controls fail: a bad control costs an error
    // line, not the file.
    ASSERT_TRUE(TMnemoFile::LoadMnemo(path, data, host));

    EXPECT_EQ(data.ID, QUuid(MnemoId));
    const TMnemoHeader &h = data.Header;
    EXPECT_EQ(h.Name, "Котельная");
    EXPECT_EQ(h.Comments, "нижний ярус");
    EXPECT_EQ(h.BkColor, -16777201);
    EXPECT_EQ(h.BkFileName, "boiler.bmp");
    EXPECT_TRUE(h.Engineering);
    EXPECT_EQ(h.Width, 1024);
    EXPECT_EQ(h.Height, 768);
    EXPECT_TRUE(h.Scaleable);
    EXPECT_DOUBLE_EQ(h.LastEditTime, 46000.5);
    EXPECT_EQ(h.LastEditUser, "ivanov");
    EXPECT_TRUE(h.NeverStop && h.PopUp && h.AutoLoad && h.ScreenCenter && h.TileBk);
    EXPECT_FALSE(h.PopUpMax || h.NeverUnload || h.StretchBk);
    // The legacy Param entry stands for group 0.
    EXPECT_EQ(addrTexts(data.ParamList),
              QStringList({"$01$01$02$00A5", "$01$01$00$0005", "$03$02$00$FFFF"}));

    ASSERT_EQ(host.objects.size(), 1u);
    EXPECT_EQ(host.objects[0].name, "Насос 1");
    // One line per failed control in document order, made of its name and the reason in brackets.
    // The first reason is the text thrown by FakeHost::LoadObject.
    EXPECT_EQ(data.LoadErrors,
              QStringList({"Не удалось создать объект 'Клапан' (Не найден класс с "
                           "идентификатором " +
                               UnknownClass + ")",
                           "Не удалось создать объект 'Без класса' (Не найден ClassID объекта)"}));
    ASSERT_EQ(data.KeptControls.size(), 2);
    EXPECT_EQ(data.KeptControls[0].ID, QUuid(IdB));

    ASSERT_EQ(data.Groups.count(), 1);
    const TMOGroup &g = *data.Groups.GetItem(0);
    // The group's two members are split: the loaded one is held as a widget pointer, the failed
    // one as its ID, so that saving can write both.
    EXPECT_EQ(g.Members, QList<QWidget *>({host.objects[0].control.get()}));
    EXPECT_EQ(g.KeptMemberIDs, QList<QUuid>({QUuid(IdB)}));
    EXPECT_TRUE(host.status.contains("XML..."));
    // The last status text is empty, so the load clears its progress message when it is done.
    EXPECT_EQ(host.status.last(), QString());
}

TEST_F(MnemoFileTest, FailingElementsSurviveLoadAndSaveUnchanged)
{
    const QString path = write(sx::GuidToPlainString(QUuid(MnemoId)) + ".xml", fixture());
    TMnemoFileData data;
    FakeHost host;
    ASSERT_TRUE(TMnemoFile::LoadMnemo(path, data, host));
    ASSERT_TRUE(TMnemoFile::SaveMnemo(path, data, host));

    QDomDocument saved = mnxml::ReadDocument(path);
    // The save has just moved the original text into the backup, which makes it the reference for
    // the comparison.
    QDomDocument original = mnxml::ReadDocument(mnxml::BackupName(path));
    const QDomElement savedControls = saved.documentElement().firstChildElement("Controls");
    const QDomElement origControls = original.documentElement().firstChildElement("Controls");
    // Same elements in the same places; the failed ones byte for byte.
    QStringList savedItems, origItems;
    for (QDomElement c = savedControls.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        savedItems << mnxml::ChildText(c, "ID");
    for (QDomElement c = origControls.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        origItems << mnxml::ChildText(c, "ID");
    EXPECT_EQ(savedItems, origItems);
    QString a, b;
    QTextStream sa(&a), sb(&b);
    // Index 1 is the control of unknown class and index 2 the one without a class. Indent -1 adds
    // no line breaks or spaces, so only the content is compared. Both streams keep appending to a
    // and b, so the second check covers the two elements together.
    savedControls.childNodes().at(1).save(sa, -1);
    origControls.childNodes().at(1).save(sb, -1);
    EXPECT_EQ(a, b);
    savedControls.childNodes().at(2).save(sa, -1);
    origControls.childNodes().at(2).save(sb, -1);
    EXPECT_EQ(a, b);

    // The group keeps its member whose object did not load.
    const QDomElement group =
        saved.documentElement().firstChildElement("Groups").firstChildElement("Group");
    QStringList members;
    for (QDomElement c = group.firstChildElement("Control"); !c.isNull();
         c = c.nextSiblingElement("Control"))
        members << c.attribute("ID");
    // IdA comes back from the live widget through the host and IdB from the kept ID, still in the
    // original order.
    EXPECT_EQ(members, QStringList({IdA, IdB}));

    // A second round trip is still lossless.
    TMnemoFileData again;
    FakeHost host2;
    ASSERT_TRUE(TMnemoFile::LoadMnemo(path, again, host2));
    EXPECT_EQ(again.KeptControls.size(), 2);
    EXPECT_EQ(again.Groups.count(), 1);
}

TEST(MnemoHeader, NewMnemoDefaults)
{
    const TDateTime before = sx::QDateTimeToDateTime(QDateTime::currentDateTime());
    const TMnemoHeader h;
    EXPECT_EQ(h.Name, "Мнемосхема");
    EXPECT_EQ(h.BkColor, 12632256);
    EXPECT_EQ(h.Width, 800);
    EXPECT_EQ(h.Height, 600);
    EXPECT_TRUE(h.Scaleable);
    EXPECT_FALSE(h.Engineering || h.StretchBk || h.PopUp || h.AutoLoad || h.TileBk);
    EXPECT_EQ(h.LastEditUser, "Unknown");
    // The time of creation, not the zero date.
    EXPECT_NEAR(h.LastEditTime, before, 1.0 / 24 / 60);
}

// The full form and the header form differ in more than length: AutoLoad follows PopUp in the
// first but PopUpMax in the second, and the header form ends at ParamList. Changing either order
// breaks this test.
TEST_F(MnemoFileTest, SavedElementOrderForBothHeaderForms)
{
    const QString full = dir.filePath("full.xml");
    TMnemoFileData data;
    data.ID = QUuid(MnemoId);
    FakeHost host;
    ASSERT_TRUE(TMnemoFile::SaveMnemo(full, data, host));
    const QString text = read(full);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo ID=\"" +
                                MnemoId + "\">"))
        << qPrintable(text);
    EXPECT_EQ(childNames(mnxml::ReadDocument(full).documentElement()),
              QStringList({"Name",         "Comments",  "BkColor",     "BkFileName", "Engineering",
                           "Width",        "Height",    "StretchBk",   "Scaleable",  "LastEditTime",
                           "LastEditUser", "NeverStop", "NeverUnload", "PopUp",      "AutoLoad",
                           "ScreenCenter", "PopUpMax",  "TileBk",      "ParamList",  "Controls",
                           "Groups"}));
    EXPECT_TRUE(text.contains("<Name>Мнемосхема</Name>"));
    EXPECT_TRUE(text.contains("<BkColor>12632256</BkColor>"));
    EXPECT_TRUE(text.contains("<LastEditUser>Unknown</LastEditUser>"));
    EXPECT_GT(data.Header.LastEditTime, 40000.0); // set to now

    const QString header = dir.filePath("header.xml");
    // With true the header is written as a new file; with false, as in the next test, it is put
    // into the existing one and the rest of that file is kept.
    ASSERT_TRUE(TMnemoFile::SaveHeader(header, true, data));
    EXPECT_EQ(childNames(mnxml::ReadDocument(header).documentElement()),
              QStringList({"Name", "Comments", "BkColor", "BkFileName", "Engineering", "Width",
                           "Height", "StretchBk", "Scaleable", "LastEditTime", "LastEditUser",
                           "NeverStop", "NeverUnload", "PopUp", "ScreenCenter", "PopUpMax",
                           "AutoLoad", "TileBk", "ParamList"}));

    EXPECT_FALSE(QFile::exists(mnxml::BackupName(header)));

    // A new file written over an existing one still leaves the old one as the backup.
    const QString before = read(header);
    ASSERT_TRUE(TMnemoFile::SaveHeader(header, true, data));
    EXPECT_EQ(read(mnxml::BackupName(header)), before);
}

// LoadHeader takes no host and creates no objects, so the controls and groups can only come from
// the file on disk when the header is saved back.
TEST_F(MnemoFileTest, HeaderSaveKeepsObjectsAndGroupsAndBacksUp)
{
    // The file starts with a declaration in lower case; the checks below expect it to be replaced
    // by the upper-case one and not doubled.
    const QString path = write(sx::GuidToPlainString(QUuid(MnemoId)) + ".xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + fixture());
    const QString before = read(path);
    TMnemoFileData data;
    ASSERT_TRUE(TMnemoFile::LoadHeader(path, data));
    data.Header.Name = "Новое имя";
    data.ParamList.Clear();
    // The four numbers appear as hexadecimal fields in the same order, the last with four digits:
    // 16 becomes 0010, giving "$02$01$00$0010".
    data.ParamList.AddParamAddr(2, 1, 0, 16);
    ASSERT_TRUE(TMnemoFile::SaveHeader(path, false, data));
    EXPECT_EQ(read(mnxml::BackupName(path)), before);

    const QString after = read(path);
    EXPECT_TRUE(after.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mnemo"));
    EXPECT_EQ(after.count("<?xml"), 1);
    const QDomElement root = mnxml::ReadDocument(path).documentElement();
    EXPECT_EQ(mnxml::ChildText(root, "Name"), "Новое имя");
    EXPECT_EQ(root.firstChildElement("Controls").childNodes().count(), 3);
    EXPECT_EQ(root.firstChildElement("Groups").childNodes().count(), 1);
    EXPECT_EQ(childNames(root.firstChildElement("ParamList")), QStringList({"FlowletPar"}));
    EXPECT_EQ(mnxml::ChildText(root.firstChildElement("ParamList"), "FlowletPar"),
              "$02$01$00$0010");
}

TEST_F(MnemoFileTest, EverySaveBacksUpThePreviousFile)
{
    const QString path = dir.filePath("m.xml");
    TMnemoFileData data;
    data.ID = QUuid(MnemoId);
    FakeHost host;
    data.Header.Name = "первая";
    ASSERT_TRUE(TMnemoFile::SaveMnemo(path, data, host));
    // The first save has no earlier file to keep, so no backup appears.
    EXPECT_FALSE(QFile::exists(mnxml::BackupName(path)));
    const QString first = read(path);
    data.Header.Name = "вторая";
    ASSERT_TRUE(TMnemoFile::SaveMnemo(path, data, host));
    EXPECT_EQ(read(mnxml::BackupName(path)), first);
    EXPECT_TRUE(read(path).contains("вторая"));
}

TEST_F(MnemoFileTest, GuidFromFileNameWinsOverRootId)
{
    const QString other = "{0F0F0F0F-1111-2222-3333-444444444444}";
    const QString xml = "<Mnemo ID=\"" + MnemoId + "\">" + HeaderXml + "</Mnemo>";
    struct Case
    {
        QString fileName;
        QString expectId;
        bool reported;
    };
    // A GUID in the file name counts with or without braces and in either case. A name that is no
    // GUID falls back to the root ID without complaint. When both are GUIDs and differ, the file
    // name wins and one error line names the rejected root ID.
    const Case cases[] = {
        {sx::GuidToPlainString(QUuid(MnemoId)) + ".xml", MnemoId, false},
        {MnemoId + ".xml", MnemoId, false},
        {"старая.xml", MnemoId, false},
        {sx::GuidToPlainString(QUuid(other)).toLower() + ".xml", other, true},
    };
    for (const Case &c : cases) {
        TMnemoFileData data;
        ASSERT_TRUE(TMnemoFile::LoadHeader(write(c.fileName, xml), data)) << qPrintable(c.fileName);
        EXPECT_EQ(data.ID, QUuid(c.expectId)) << qPrintable(c.fileName);
        EXPECT_EQ(data.LoadErrors.size(), c.reported ? 1 : 0) << qPrintable(c.fileName);
        if (c.reported) {
            EXPECT_TRUE(data.LoadErrors[0].contains(MnemoId));
        }
    }
}

TEST_F(MnemoFileTest, OptionalFieldsOfOlderFiles)
{
    const QString base = "<Name>n</Name><BkColor>0</BkColor><Width>1</Width><Height>2</Height>"
                         "<Engineering>false</Engineering>";
    TMnemoFileData old;
    ASSERT_TRUE(TMnemoFile::LoadHeader(
        write("old.xml", "<Mnemo ID=\"" + MnemoId + "\">" + base + "</Mnemo>"), old));
    EXPECT_FALSE(old.Header.PopUp || old.Header.ScreenCenter || old.Header.PopUpMax ||
                 old.Header.AutoLoad);
    // A missing user is read as an empty string, not as the "Unknown" a new header starts with.
    EXPECT_EQ(old.Header.LastEditUser, "");

    // A bad PopUp leaves the other two of its guard unread; AutoLoad has its own.
    TMnemoFileData bad;
    ASSERT_TRUE(TMnemoFile::LoadHeader(
        write("bad.xml", "<Mnemo ID=\"" + MnemoId + "\">" + base +
                             "<PopUp>maybe</PopUp><ScreenCenter>true</ScreenCenter>"
                             "<AutoLoad>true</AutoLoad><LastEditTime>18.12.2026 10:30:00"
                             "</LastEditTime></Mnemo>"),
        bad));
    EXPECT_FALSE(bad.Header.ScreenCenter);
    EXPECT_TRUE(bad.Header.AutoLoad);
    // LastEditTime may also be written as day.month.year text instead of the day number used in
    // HeaderXml.
    EXPECT_EQ(sx::DateTimeToQDateTime(bad.Header.LastEditTime).toString("yyyy-MM-dd hh:mm"),
              "2026-12-18 10:30");
}

TEST_F(MnemoFileTest, LoadFailuresGiveErrorLines)
{
    struct Case
    {
        const char *what;
        QString xml; // empty: no file
        QString expectError;
    };
    const QString missing = dir.filePath("missing.xml");
    // The expected text is a prefix, so details after it may vary. "$01$0" has two parts instead
    // of four, and one such address fails the whole file. The deep case nests 200 pairs of Control
    // and ControlXML, 400 levels below Controls, and is reported as an XML error and not as failed
    // controls.
    const Case cases[] = {
        {"missing file", QString(), "Не найден файл \"" + missing + "\""},
        {"no Name", "<Mnemo ID=\"" + MnemoId + "\"><BkColor>0</BkColor></Mnemo>",
         "Не найден элемент Name"},
        {"bad passport",
         "<Mnemo ID=\"" + MnemoId + "\">" + HeaderXml +
             "<ParamList><FlowletPar>$01$0</FlowletPar></ParamList></Mnemo>",
         "Недопустимое значение элемента FlowletPar: \"$01$0\""},
        {"broken XML", "<Mnemo ID=\"" + MnemoId + "\"><Name>", "Ошибка XML в файле"},
        {"nesting too deep",
         "<Mnemo ID=\"" + MnemoId + "\">" + HeaderXml + "<Controls>" +
             QString("<Control ClassID=\"" + KnownClass + "\"><ControlXML>").repeated(200) +
             QString("</ControlXML></Control>").repeated(200) + "</Controls></Mnemo>",
         "Ошибка XML в файле"},
    };
    for (const Case &c : cases) {
        const QString path = c.xml.isEmpty() ? missing : write("case.xml", c.xml);
        TMnemoFileData data;
        FakeHost host;
        EXPECT_FALSE(TMnemoFile::LoadMnemo(path, data, host)) << c.what;
        ASSERT_EQ(data.LoadErrors.size(), 1) << c.what;
        EXPECT_TRUE(data.LoadErrors[0].startsWith(c.expectError)) << qPrintable(data.LoadErrors[0]);
        // The header-only load fails on the same files, even where the trouble lies inside
        // Controls, which it does not turn into objects.
        EXPECT_FALSE(TMnemoFile::LoadHeader(path, data)) << c.what;
    }
}

TEST_F(MnemoFileTest, SaveFailureShowsErrorBox)
{
    TMnemoFileData data;
    data.ID = QUuid(MnemoId);
    FakeHost host;
    EXPECT_FALSE(TMnemoFile::SaveMnemo(dir.filePath("no/such/folder/m.xml"), data, host));
    const auto records = scopix::MessageScript::records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].caption, scopix::ErrorCaption);
    // The line break is "\n\r" in this order, and further text may follow it.
    EXPECT_TRUE(records[0].text.startsWith("Не удалось сохранить изменения\n\r"));
}

// A full disk or a read-only file: the mnemo file and its backup stay as
// they were, and the error box tells.
TEST_F(MnemoFileTest, FailedSaveKeepsTheFileAndItsBackup)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full disk");
        scopix::MessageScript::clear();
        const QString path = write("m.xml", fixture());
        const QString backup = write("m.~xml", "<Mnemo/>");
        TMnemoFileData data;
        FakeHost host;
        ASSERT_TRUE(TMnemoFile::LoadMnemo(path, data, host));
        data.Header.Name = "изменено";
        // Starts as true so that a branch which never stored the result would fail the check
        // below.
        bool saved = true;
        if (readOnly) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            saved = TMnemoFile::SaveMnemo(path, data, host);
            // Write access is given back whatever the save returned, so the folder is left with an
            // ordinary file.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            FullDisk full;
            // Without this check a simulation that did not take effect would look like a fault in
            // the save.
            ASSERT_TRUE(full.active());
            saved = TMnemoFile::SaveMnemo(path, data, host);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(read(path), fixture());
        // The two failures come at different steps. With a full disk the old backup is still
        // there; with a read-only file the backup has already been renewed from the current file
        // when the save fails, so it holds the fixture text.
        EXPECT_EQ(read(backup), readOnly ? fixture() : QString("<Mnemo/>"));
        // The name filter would also show a leftover temporary file starting with "m.", so a
        // failed save has to clean up after itself.
        EXPECT_EQ(QDir(dir.path()).entryList({"m.*"}, QDir::Files),
                  (QStringList{"m.xml", "m.~xml"}));
        const auto records = scopix::MessageScript::records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records[0].text.startsWith("Не удалось сохранить изменения\n\r"));
    }
}

TEST_F(MnemoFileTest, SkippedHeaderFlagsAreLogged)
{
    LogCapture log(dir.filePath("run.log"));
    ASSERT_TRUE(log.isOpen());
    const QString base = "<Name>n</Name><BkColor>0</BkColor><Width>1</Width><Height>2</Height>"
                         "<Engineering>false</Engineering>";
    struct Case
    {
        QString body;
        QString element;
    };
    // The last two cases are both damaged forms of ParamList: an address under a wrong tag and an
    // address as bare text. None of the cases makes the load fail.
    const Case cases[] = {
        {"<PopUp>maybe</PopUp>", "PopUp"},
        {"<ScreenCenter>2x</ScreenCenter>", "ScreenCenter"},
        {"<AutoLoad>потом</AutoLoad>", "AutoLoad"},
        {"<ParamList><Name>$01$01$02$00A5</Name></ParamList>", "ParamList"},
        {"<ParamList>$01$01$02$00A5</ParamList>", "ParamList"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        const QString path =
            write("flags.xml", "<Mnemo ID=\"" + MnemoId + "\">" + base + c.body + "</Mnemo>");
        // The log grows over the loop and the file name stays the same, so the second ParamList
        // case would also find the line of the first. Counting before and after checks for exactly
        // one new line.
        const qsizetype before = log.linesWith({path, c.element}).size();
        TMnemoFileData data;
        ASSERT_TRUE(TMnemoFile::LoadHeader(path, data));
        EXPECT_EQ(log.linesWith({path, c.element}).size(), before + 1) << log.text().toStdString();
    }
}

} // namespace
