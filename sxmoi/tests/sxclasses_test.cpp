/*
 * Exercises the published head object, the ordered lists and two helpers, placing a window on the
 * screen and listing stations. The head object is driven through text, through single fields,
 * through its raw address and through Qt's property system, and the same head must show each time.
 * HeadHolder declares Q_OBJECT inside a source file, so the .moc include at the end has to stay
 * for the tests to link.
 */
#include "sxclasses.h"
#include "sxforms.h"

#include "qtgtest.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

TEST(PasspHeadObject, TextFormAndBytes)
{
    TPasspHeadObject obj;
    EXPECT_TRUE(obj.GetUndefined());
    EXPECT_EQ(obj.GetPasspHeadStr(), "$00$00$00$0000");

    ASSERT_TRUE(obj.SetPasspHeadStr("$00$02$0F$012C"));
    EXPECT_FALSE(obj.GetUndefined());
    EXPECT_TRUE(obj.Head() == TPasspHead::make(0, 2, 15, 300));

    // Each setter touches its own field: 02 becomes 01 and the station becomes AB, while 0F and
    // 012C stay.
    obj.SetStationID(0xAB);
    obj.SetPasspType(1);
    EXPECT_EQ(obj.GetPasspHeadStr(), "$AB$01$0F$012C");
    // The address handed to the host is the head itself.
    obj.HeadPtr()->setPasspID(1);
    EXPECT_EQ(obj.GetPasspHeadStr(), "$AB$01$0F$0001");
}

TEST(PasspHeadObject, MalformedTextLeavesHead)
{
    TPasspHeadObject obj;
    obj.SetHead(TPasspHead::make(0, 1, 2, 10));
    // The third text has fourteen characters but no separators. The last one is valid up to its
    // final two digits, which shows that nothing may be stored until the whole text has been read.
    for (const char *bad : {"", "$00$01$02", "000102000A0000", "$00$01$02$00XZ"})
        EXPECT_FALSE(obj.SetPasspHeadStr(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(obj.GetPasspHeadStr(), "$00$01$02$000A");
}

TEST(PasspHeadObject, AssignCopiesHeadOnly)
{
    TPasspHeadObject a, b;
    a.SetHead(TPasspHead::make(1, 2, 3, 4));
    a.ValueTypeFilter = 2;
    b.ValueTypeFilter = 1;
    // The filter belongs to the object that holds it, so b keeps 1 although a has 2.
    b.Assign(&a);
    EXPECT_TRUE(b.Head() == a.Head());
    EXPECT_EQ(b.ValueTypeFilter, 1);
    // Assigning null is allowed and leaves the head as it was.
    b.Assign(nullptr);
    EXPECT_TRUE(b.Head() == a.Head());
}

// Published as a QObject pointer property, the codec finds it by type name.
class HeadHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TPasspHeadObject *PasspHead READ passpHead)
public:
    // The getter returns the address of a member, so the holder keeps ownership and callers must
    // not delete it.
    TPasspHeadObject *passpHead() { return &head; }
    TPasspHeadObject head;
};

TEST(PasspHeadObject, ReachableAsPublishedProperty)
{
    HeadHolder holder;
    const QMetaObject *mo = holder.metaObject();
    const QMetaProperty p = mo->property(mo->indexOfProperty("PasspHead"));
    // Lookup by type name compares this exact spelling, with no space before the asterisk.
    EXPECT_STREQ(p.typeName(), "TPasspHeadObject*");
    auto *head = p.read(&holder).value<TPasspHeadObject *>();
    // ASSERT guards the write below, which would otherwise go through a null or foreign pointer.
    ASSERT_EQ(head, &holder.head);
    head->SetPasspHeadStr("$00$01$02$000A");
    EXPECT_EQ(holder.head.GetPasspHeadStr(), "$00$01$02$000A");
}

TEST(Lists, KeepOrderAndDuplicates)
{
    TMOPropList props;
    props.AddProp("Color", "Цвет");
    props.AddProp("Color", "Цвет");
    props.AddProp("Font", "Шрифт");
    EXPECT_EQ(props.Count(), 3);
    // The list is not a set: a repeated name stays at its own place, so Font has index 2.
    EXPECT_EQ(props.Names(), (QStringList{"Color", "Color", "Font"}));
    EXPECT_EQ(props.GetItem(2).Caption, "Шрифт");

    TParamAddrList addrs;
    addrs.AddParamAddr(1, 2, 3, 0x1234);
    addrs.AddParamAddr(1, 2, 3, 0x1234);
    ASSERT_EQ(addrs.Count(), 2);
    EXPECT_EQ(addrs.GetItem(1), (TParamAddr{1, 2, 3, 0x1234}));

    TPasspHeadPtrList heads;
    heads.Add(TPasspHead::make(0, 1, 2, 10));
    // The address is kept across the next Add to prove that pointers already handed out remain
    // usable.
    TPasspHead *first = heads.GetItem(0);
    heads.Add(TPasspHead::make(0, 2, 2, 11));
    EXPECT_EQ(heads.GetItem(0), first); // blocks do not move when the list grows
    EXPECT_TRUE(*first == TPasspHead::make(0, 1, 2, 10));
    heads.Clear();
    EXPECT_EQ(heads.Count(), 0);
}

TEST(BringToDisplay, MovesOnlyWhatLiesOff)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case
    {
        QRect frame, expected;
    };
    // A frame moves just far enough: 900 + 200 ends 100 past the right edge, so x becomes 800, and
    // 750 + 100 ends 50 too low, so y becomes 700. Sizes never change.
    const Case cases[] = {
        {{10, 10, 200, 100}, {10, 10, 200, 100}},     // inside: unchanged
        {{900, 750, 200, 100}, {800, 700, 200, 100}}, // off bottom right
        {{-50, -20, 200, 100}, {0, 0, 200, 100}},     // off top left
        {{-50, 10, 1200, 100}, {0, 10, 1200, 100}},   // wider than the screen: left edge shown
    };
    for (const Case &c : cases)
        EXPECT_EQ(sx::BringRectToDisplay(c.frame, screen), c.expected);
}

TEST(Stations, OneLocalStation)
{
    // The old entry shows that the list is replaced rather than extended.
    QStringList list{"stale"};
    FillStationsList("/any/project.ini", list);
    EXPECT_EQ(list, QStringList{"0"});
    EXPECT_EQ(GetLocalStationID("/any/project.ini"), 0);
}

#include "sxclasses_test.moc"
