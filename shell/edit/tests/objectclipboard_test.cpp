/*
 * Copies objects to a text clipboard and pastes them back, with fixed IDs so that the copied text
 * can be compared letter by letter. A paste gives the objects new IDs and names, translates group
 * members to the new objects, and undoes as one step. The later tests feed text written by hand
 * through ObjectText and ControlXml, to see what is kept when an element is bad or names objects
 * that are already on the mnemo.
 */
#include "editfixture.h"

#include "qtgtest.h"

using namespace scopix;

using namespace etest;
using namespace scopix::edit;

namespace {

const QUuid IDA = sx::Guid("{AAAAAAAA-0000-4000-8000-000000000001}");
const QUuid IDB = sx::Guid("{BBBBBBBB-0000-4000-8000-000000000002}");
const QUuid IDC = sx::Guid("{CCCCCCCC-0000-4000-8000-000000000003}");
const QUuid GroupID = sx::Guid("{99999999-0000-4000-8000-000000000009}");

class ObjectClipboard : public EditTest
{
protected:
    // Indexes follow the order here: Probe(0) is A, 1 is B and 2 is C, so pasted objects start at
    // 3. C's top of 15.5 shows that fractions reach the text.
    TMnemo &OpenFixed(double zoom = 1.0)
    {
        Open({{QStringLiteral("A"), 10, 10, 20, 10, IDA},
              {QStringLiteral("B"), 40, 10, 20, 10, IDB},
              {QStringLiteral("C"), 20, 15.5, 20, 10, IDC}},
             true, zoom);
        // Open has made the group of A and B; its ID is replaced by a fixed one that the golden
        // text can name.
        mnemo->Groups().GetItem(0)->ID = GroupID;
        return *mnemo;
    }
    QString ErrorShown() const
    {
        const auto records = scopix::MessageScript::records();
        return records.isEmpty() ? QString() : records.last().text;
    }
    // The left is text, not a number, so that a case can pass an invalid one. All values go into
    // one arg call, which replaces them in a single pass, so a percent sign inside a value is not
    // taken for a place marker.
    static QString ControlXml(const QUuid &cls, const QUuid &id, const QString &left,
                              const QString &name, const QString &value = QString())
    {
        return QStringLiteral("<Control ClassID=\"%1\"><ID>%2</ID><Left>%3</Left><Top>10</Top>"
                              "<Width>20</Width><Height>10</Height><Name>%4</Name>"
                              "<Properties><Value>%5</Value></Properties></Control>")
            .arg(sx::GuidToString(cls), sx::GuidToString(id), left, name, value);
    }
    static QString ObjectText(const QString &controls, const QString &groups = QString())
    {
        return MnemoObjectsMarker + QStringLiteral("<ScopixMnemoObjects><Controls>") + controls +
               QStringLiteral("</Controls><Groups>") + groups +
               QStringLiteral("</Groups></ScopixMnemoObjects>");
    }
};

TEST_F(ObjectClipboard, CopyWritesTheGoldenTextInZOrderWithTheSelectedGroups)
{
    OpenFixed();
    // Selected in reverse: the text must come out as A, B, C whatever the order of selection.
    Select({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    QSignalSpy changed(&clipboard, &TTextClipboard::Changed);
    ASSERT_TRUE(CopyActionExecute(host, clipboard));
    EXPECT_EQ(changed.count(), 1);
    // An empty value is written as an empty element, and the group refers to its members by ID
    // only. C is in no group, so it appears just as a control.
    const QString golden = QStringLiteral(
        "<!-- Scopix Mnemo Objects --><ScopixMnemoObjects><Controls>"
        "<Control ClassID=\"{7E57C1A5-0000-4000-8000-0000000000A1}\">"
        "<ID>{AAAAAAAA-0000-4000-8000-000000000001}</ID><Left>10</Left><Top>10</Top>"
        "<Width>20</Width><Height>10</Height><Name>A</Name><Properties><Value/></Properties>"
        "</Control>"
        "<Control ClassID=\"{7E57C1A5-0000-4000-8000-0000000000A1}\">"
        "<ID>{BBBBBBBB-0000-4000-8000-000000000002}</ID><Left>40</Left><Top>10</Top>"
        "<Width>20</Width><Height>10</Height><Name>B</Name><Properties><Value/></Properties>"
        "</Control>"
        "<Control ClassID=\"{7E57C1A5-0000-4000-8000-0000000000A1}\">"
        "<ID>{CCCCCCCC-0000-4000-8000-000000000003}</ID><Left>20</Left><Top>15.5</Top>"
        "<Width>20</Width><Height>10</Height><Name>C</Name><Properties><Value/></Properties>"
        "</Control></Controls><Groups>"
        "<Group ID=\"{99999999-0000-4000-8000-000000000009}\"><Name>Группа 1</Name>"
        "<HideInDesign>false</HideInDesign>"
        "<Control ID=\"{AAAAAAAA-0000-4000-8000-000000000001}\"/>"
        "<Control ID=\"{BBBBBBBB-0000-4000-8000-000000000002}\"/></Group>"
        "</Groups></ScopixMnemoObjects>");
    EXPECT_EQ(clipboard.text, golden);
    QDomDocument whole;
    EXPECT_TRUE(whole.setContent(clipboard.text));
    // The marker is an XML comment, so the text parses whole without cutting it off first.
    EXPECT_TRUE(whole.firstChild().isComment());
}

TEST_F(ObjectClipboard, CopyWithNothingSelectedLeavesTheClipboard)
{
    OpenFixed();
    clipboard.text = QStringLiteral("kept");
    EXPECT_FALSE(CopyActionExecute(host, clipboard));
    EXPECT_EQ(clipboard.text, QStringLiteral("kept"));
}

TEST_F(ObjectClipboard, PasteGivesFreshIDsNamesRemappedGroupsAndTheZoomedOffset)
{
    for (const double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        OpenFixed(zoom);
        ASSERT_DOUBLE_EQ(mnemo->Scale(), zoom);
        Select({QStringLiteral("A"), QStringLiteral("B")});
        ASSERT_TRUE(CopyActionExecute(host, clipboard));
        ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 2);
        ASSERT_EQ(mnemo->ObjectCount(), 5);
        ProbeItem *a = Probe(0);
        ProbeItem *copyA = Probe(3);
        ProbeItem *copyB = Probe(4);
        // The offset is 5 units at the zoom, rounded to whole pixels: 5 at zoom 1, and 7.5 becomes
        // 8 at 1.5. The copy's left is then 10 + 8 / 1.5 = 15.33 units, in agreement with the
        // pixel it stands at.
        const int step = sx::RoundHalfEven(5 * zoom);
        EXPECT_EQ(copyA->Control()->pos(), a->Control()->pos() + QPoint(step, step));
        EXPECT_DOUBLE_EQ(copyA->Bounds().left(), 10 + step / zoom);
        EXPECT_NE(copyA->ID(), IDA);
        EXPECT_NE(copyB->ID(), IDB);
        EXPECT_EQ(copyA->Name(), QStringLiteral("Проба 1"));
        EXPECT_EQ(copyB->Name(), QStringLiteral("Проба 2"));
        EXPECT_NE(copyA->Control()->objectName(), a->Control()->objectName());
        ASSERT_EQ(mnemo->Groups().count(), 2);
        const TMOGroup &pasted = *mnemo->Groups().GetItem(1);
        EXPECT_EQ(pasted.Name, QStringLiteral("Группа 2"));
        EXPECT_NE(pasted.ID, GroupID);
        EXPECT_EQ(pasted.Members.Controls(),
                  QList<QWidget *>({copyA->Control(), copyB->Control()}));
        // The source group must neither take in the copies nor lose its own members.
        EXPECT_EQ(mnemo->Groups().GetItem(0)->Members.Controls(),
                  QList<QWidget *>({a->Control(), Probe(1)->Control()}));
        EXPECT_EQ(host.selection.Controls(),
                  QList<QWidget *>({copyA->Control(), copyB->Control()}));
        // Both copies are selected inside one update, which the list selection counts once.
        EXPECT_EQ(host.selection.changes, 1);

        // Again: past the first copy as well.
        ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 2);
        // The clipboard text has not changed, yet the shift doubles: 10 pixels at zoom 1 and 16 at
        // 1.5.
        EXPECT_EQ(Probe(5)->Control()->pos(), a->Control()->pos() + 2 * QPoint(step, step));
        // The selection stays with the host when the next zoom opens its mnemo, so its counter has
        // to start from 0 again.
        host.selection.changes = 0;
    }
}

TEST_F(ObjectClipboard, PopupPasteNearTheRightEdgePushesEachObjectInside)
{
    OpenFixed();
    ASSERT_EQ(mnemo->width(), 200);
    Select({QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_TRUE(CopyActionExecute(host, clipboard));
    host.popup = mnemo->mapToGlobal(QPoint(190, 50));
    ASSERT_EQ(PasteMenuItemClick(host, clipboard), 2);
    // A would span 190 to 210 and B 220 to 240. Each is pushed back by itself to 200 - 20 = 180,
    // so the two end up on top of each other.
    EXPECT_EQ(Probe(3)->Control()->pos(), QPoint(180, 50));
    EXPECT_EQ(Probe(4)->Control()->pos(), QPoint(180, 50));
    EXPECT_DOUBLE_EQ(Probe(4)->Bounds().left(), 180);
    EXPECT_DOUBLE_EQ(Probe(4)->Bounds().top(), 50);

    host.popup = mnemo->mapToGlobal(QPoint(60, 30));
    ASSERT_EQ(PasteMenuItemClick(host, clipboard), 2);
    // With room to spare, the left top corner of the block goes to the cursor and the objects keep
    // their distance of 30.
    EXPECT_EQ(Probe(5)->Control()->pos(), QPoint(60, 30));
    EXPECT_EQ(Probe(6)->Control()->pos(), QPoint(90, 30));
}

TEST_F(ObjectClipboard, OnlyObjectTextEnablesPaste)
{
    OpenFixed();
    // The marker's letter case counts. An object text without controls still enables the command,
    // which then pastes nothing.
    const struct
    {
        QString text;
        bool enabled;
    } cases[] = {
        {ObjectText(QString()), true},
        {QStringLiteral("<!-- Scopix Mnemo --><ScopixMnemo/>"), false},
        {QStringLiteral("<!-- scopix mnemo objects --><ScopixMnemoObjects/>"), false},
        {QStringLiteral("some text"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        clipboard.text = c.text;
        EXPECT_EQ(PasteActionUpdate(host, clipboard), c.enabled) << c.text.toStdString();
        if (!c.enabled) {
            EXPECT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 0);
        }
    }
    host.mnemo = nullptr;
    clipboard.text = ObjectText(QString());
    EXPECT_FALSE(PasteActionUpdate(host, clipboard));
    host.mnemo = mnemo.get();
    // Controls empty, groups present: nothing, no step.
    clipboard.text = ObjectText(
        QString(),
        QStringLiteral("<Group ID=\"%1\"><Name>x</Name></Group>").arg(sx::GuidToString(GroupID)));
    EXPECT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 0);
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_EQ(mnemo->Groups().count(), 1);
    // Nothing tried so far in this test shows a message: text that is not for objects, or holds
    // none, is passed over silently.
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());
}

TEST_F(ObjectClipboard, MalformedTextPastesNothingAndSaysWhy)
{
    OpenFixed();
    // The marker is right but the elements are not closed, so this text fails as XML and not at
    // the marker.
    clipboard.text = MnemoObjectsMarker + QStringLiteral("<ScopixMnemoObjects><Controls>");
    EXPECT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 0);
    EXPECT_EQ(mnemo->ObjectCount(), 3);
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_EQ(mnemo->UndoList().root().childNodes().count(), 0);
    EXPECT_TRUE(ErrorShown().startsWith(QStringLiteral("Ошибка при вставке объектов !\n\r")));
    // Longer than the heading alone, so a reason follows it.
    EXPECT_GT(ErrorShown().size(), QStringLiteral("Ошибка при вставке объектов !\n\r").size());
}

TEST_F(ObjectClipboard, ABadElementInTheMiddleKeepsTheEarlierObjectsUndoneTogether)
{
    const QUuid unknown = sx::Guid("{DEADBEEF-0000-4000-8000-0000000000FF}");
    const struct
    {
        const char *name;
        QString bad;
        QString message;
    } cases[] = {
        {"unknown class", ControlXml(unknown, QUuid::createUuid(), "5", "X"),
         QStringLiteral(
             "Не найден класс с идентификатором {DEADBEEF-0000-4000-8000-0000000000FF}")},
        {"class in lower case",
         ControlXml(unknown, QUuid::createUuid(), "5", "X")
             .replace(QStringLiteral("DEADBEEF"), QStringLiteral("deadbeef")),
         QStringLiteral(
             "Не найден класс с идентификатором {DEADBEEF-0000-4000-8000-0000000000FF}")},
        {"bad bounds", ControlXml(ProbeClass, QUuid::createUuid(), "left", "X"),
         QStringLiteral("Неверное значение элемента Left")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixed();
        const QByteArray before = SavedFile();
        // P stands before the bad element and Q after it. The paste stops at the fault, so P stays
        // and Q is not made: 1 pasted, 4 objects in all.
        clipboard.text = ObjectText(ControlXml(ProbeClass, QUuid::createUuid(), "70", "P") + c.bad +
                                    ControlXml(ProbeClass, QUuid::createUuid(), "90", "Q"));
        // ErrorShown reads the last message, so one from the previous case must not remain.
        scopix::MessageScript::clear();
        EXPECT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 1);
        EXPECT_EQ(ErrorShown(), QStringLiteral("Ошибка при вставке объектов !\n\r") + c.message);
        ASSERT_EQ(mnemo->ObjectCount(), 4);
        EXPECT_EQ(ZOrderOf(*mnemo).size(), 4u); // no orphan control on the mnemo
        ASSERT_EQ(mnemo->UndoList().count(), 1);
        ASSERT_TRUE(UndoActionExecute(host));
        EXPECT_EQ(mnemo->ObjectCount(), 3);
        // Undo takes P away, and the equal bytes show that the broken-off paste left nothing else
        // in the saved file.
        EXPECT_EQ(SavedFile(), before);
    }
}

TEST_F(ObjectClipboard, CraftedMembersAndPropertiesChangeNoExistingObject)
{
    OpenFixed();
    // The pasted object carries B's ID and other properties; the group names C and B.
    const QString groups =
        QStringLiteral("<Group ID=\"%1\"><Name>Чужая</Name><HideInDesign>true</HideInDesign>"
                       "<Control ID=\"%2\"/><Control ID=\"%3\"/></Group>"
                       "<Group ID=\"%1\"><Name>Пустая</Name><Control ID=\"%3\"/></Group>")
            .arg(sx::GuidToString(QUuid::createUuid()), sx::GuidToString(IDB),
                 sx::GuidToString(IDC));
    // In this text B's ID stands for the pasted copy, not for the B already there. The first group
    // therefore keeps only the copy, as C is not among the pasted objects, and the second has no
    // member left.
    clipboard.text = ObjectText(ControlXml(ProbeClass, IDB, "40", "B", "crafted"), groups);
    ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 1);
    EXPECT_EQ(ByName(QStringLiteral("B"))->Value, QString());
    EXPECT_EQ(mnemo->ObjectByID(IDB), Probe(1));
    ProbeItem *copy = Probe(3);
    EXPECT_NE(copy->ID(), IDB);
    EXPECT_EQ(copy->Value, QStringLiteral("crafted"));
    // One pasted group of the copy alone, not hidden; the empty one dropped.
    ASSERT_EQ(mnemo->Groups().count(), 2);
    EXPECT_EQ(mnemo->Groups().GetItem(1)->Members.Controls(), QList<QWidget *>({copy->Control()}));
    EXPECT_FALSE(mnemo->Groups().GetItem(1)->HideInDesign);
    EXPECT_EQ(copy->Control()->parentWidget(), mnemo.get());
    EXPECT_EQ(FindControlGroup(ByName(QStringLiteral("C"))->Control(), mnemo->Groups()), -1);
    EXPECT_EQ(FindControlGroup(ByName(QStringLiteral("B"))->Control(), mnemo->Groups()), 0);
}

} // namespace
