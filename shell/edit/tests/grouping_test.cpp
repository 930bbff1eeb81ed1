/*
 * Groups and ungroups a selection through the commands and checks that one undo puts the whole
 * group list back. SetUp opens four objects with A and B already grouped and gives that group a
 * binding. The undo tests save GroupsXml before a command, run it, undo it and compare the two
 * texts.
 */
#include "editfixture.h"

#include "qtgtest.h"

using namespace scopix;

// Grouping and ungrouping the selection, each undone to the exact group list.

using namespace etest;
using namespace scopix::edit;

namespace {

class Grouping : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        // A and B form "Группа 1", bound to a passport.
        Open({{QStringLiteral("A"), 10, 10},
              {QStringLiteral("B"), 40, 10},
              {QStringLiteral("C"), 20, 15},
              {QStringLiteral("D"), 70, 30}});
        // Regrouping B removes this group, so the undo has to bring back these values from its
        // step, not only the members.
        TMOGroup &g = *mnemo->Groups().GetItem(0);
        g.Connected = true;
        g.Passp = TPasspHead::make(1, 2, 3, 4);
        g.ValueType = 2;
        g.VisibleWhen = GroupVisibleWhenZero;
    }
    QString GroupsXml() const
    {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Groups"));
        doc.appendChild(root);
        AppendGroups(root, *mnemo);
        return doc.toString();
    }
    QStringList MembersOf(int group) const
    {
        QStringList names;
        for (QWidget *c : mnemo->Groups().GetItem(group)->Members.Controls())
            names << mnemo->ObjectByControl(c)->Name();
        return names;
    }
};

TEST_F(Grouping, ThreeControlsOneGroupedFreeItsGroupAndUndoBringsItBack)
{
    const QString before = GroupsXml();
    Select({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    ASSERT_TRUE(GroupActionExecute(host));

    ASSERT_EQ(mnemo->Groups().count(), 1); // A is ungrouped now
    // The old group lost B and, with A alone left in it, was removed. Its name is free again, so
    // the new group takes it.
    EXPECT_EQ(mnemo->Groups().GetItem(0)->Name, QStringLiteral("Группа 1"));
    EXPECT_EQ(MembersOf(0), (QStringList{"B", "C", "D"}));
    EXPECT_TRUE(mnemo->Modified());
    EXPECT_EQ(host.log, (QStringList{"rules", "tree"}));
    const TUndo &step = *mnemo->UndoList().GetItem(0);
    EXPECT_EQ(step.Kind, TUndoKind::Grouping);
    EXPECT_EQ(step.Caption, QStringLiteral("Группировка объектов"));
    EXPECT_EQ(step.Node.tagName(), QStringLiteral("Group"));

    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(GroupsXml(), before); // IDs, names and bindings
    EXPECT_EQ(MembersOf(0), (QStringList{"A", "B"}));
}

TEST_F(Grouping, UngroupRemovesEveryTouchedGroupAndUndoRestoresIt)
{
    Select({QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_TRUE(GroupActionExecute(host)); // "Группа 1": B, C
    host.log.clear();
    // Taken after the first grouping, since one undo reverses only the ungrouping, which is item 1
    // of the list.
    const QString before = GroupsXml();
    // D is in no group, and its presence does not stop B and C from being ungrouped.
    Select({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    ASSERT_TRUE(UnGroupActionExecute(host));
    EXPECT_TRUE(mnemo->Groups().isEmpty());
    EXPECT_EQ(mnemo->UndoList().GetItem(1)->Caption, QStringLiteral("Разгруппировка объектов"));
    EXPECT_EQ(mnemo->UndoList().GetItem(1)->Node.tagName(), QStringLiteral("Ungroup"));
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(GroupsXml(), before);
}

TEST_F(Grouping, CommandsThatDoNotApplyRecordNothing)
{
    // A and B cannot be grouped because they already are one group. B and C cannot be ungrouped
    // because A, the other member of B's group, is not selected.
    struct Case
    {
        const char *what;
        QStringList selection;
        bool group;
    } cases[] = {
        {"one control", {"C"}, true},
        {"all in one group", {"A", "B"}, true},
        {"no group wholly selected", {"B", "C"}, false},
        {"one control", {"A"}, false},
    };
    for (const Case &c : cases) {
        host.selection.items.clear();
        for (const QString &n : c.selection)
            host.selection.items << ByName(n)->Control();
        EXPECT_FALSE(c.group ? GroupActionExecute(host) : UnGroupActionExecute(host)) << c.what;
    }
    host.adjust = false;
    // C and D are both free, so only adjust being off refuses them. The two checks at the end
    // cover the loop's cases too.
    Select({QStringLiteral("C"), QStringLiteral("D")});
    EXPECT_FALSE(GroupActionExecute(host));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_FALSE(mnemo->Modified());
}

} // namespace
