/*
 * Checks the rules that complete a selection with group members, drop the root from it and decide
 * which actions it allows. SetUp builds plain items on one root widget, groups four of them and
 * gives two an interface pointer. The tests pass in lists of widgets and compare the answers, with
 * Actions() supplying the lookup from a widget to its interfaces.
 */
#include "edititem.h"
#include "selectionrules.h"

#include <gtest/gtest.h>

using namespace scopix;

// The selection rules on a root with five objects: a and b form group 1,
// c and d group 2, e stands alone.

using namespace scopix::edit;

namespace {

struct SelectionRulesTest : ::testing::Test
{
    // Declared before items, so it is destroyed after the items placed on it.
    QWidget root;
    std::vector<std::unique_ptr<EditItem>> items;
    TMOGroupList groups;
    QWidget *a, *b, *c, *d, *e;

    void SetUp() override
    {
        for (int i = 0; i < 5; ++i)
            items.push_back(std::make_unique<EditItem>(&root, QRectF(i * 10, 0, 5, 5)));
        a = items[0]->Control(), b = items[1]->Control(), c = items[2]->Control();
        d = items[3]->Control(), e = items[4]->Control();
        Group({a, b});
        Group({c, d});
        // These pointers only mark an interface as present. The fixture is not such an object, so
        // the rules may test them for null but must never call through them.
        items[2]->Intf().ChangePassp = reinterpret_cast<IMOChangePassp *>(this);
        items[4]->Intf().Properties = reinterpret_cast<IMOProperties *>(this);
    }
    void Group(const QList<QWidget *> &members)
    {
        auto g = std::make_unique<TMOGroup>();
        g->Members = members;
        groups.append(std::move(g));
    }
    TSelectionActions Actions(const TMOSelection &sel)
    {
        // The lookup answers null for a widget that belongs to no item, such as the root.
        return SelectionActions(sel, groups, [this](const QWidget *w) -> const TMOInterfaces * {
            for (const auto &i : items)
                if (i->Control() == w)
                    return &i->Intf();
            return nullptr;
        });
    }
};

} // namespace

TEST_F(SelectionRulesTest, OneMemberBringsItsWholeGroup)
{
    EXPECT_EQ(MissingGroupMembers({a}, groups), (QList<QWidget *>{b}));
    EXPECT_EQ(MissingGroupMembers({e, d}, groups), (QList<QWidget *>{c}));
    EXPECT_EQ(MissingGroupMembers({a, b, e}, groups), QList<QWidget *>());
    // The root belongs to no group, so it brings nothing in.
    EXPECT_EQ(MissingGroupMembers({&root}, groups), QList<QWidget *>());
}

TEST_F(SelectionRulesTest, TheMnemoAloneCountsAsNothingAndIsDroppedBesideObjects)
{
    struct Case
    {
        const char *name;
        TMOSelection selection;
        bool remove;
        int count;
    } cases[] = {
        {"nothing", {}, false, 0},
        {"mnemo alone", {&root}, false, 0},
        {"mnemo and a group", {&root, a, b}, true, 2},
        {"objects only", {a, e}, false, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const TRootRule r = ApplyRootRule(k.selection, &root);
        EXPECT_EQ(r.RemoveRoot, k.remove);
        EXPECT_EQ(r.Count, k.count);
    }
}

TEST_F(SelectionRulesTest, ActionsFollowTheSelection)
{
    // Six of the actions depend only on the count and are expected from one object upwards, Align
    // included.
    const auto expect = [](int n, bool moProp, bool group, bool ungroup, bool passp, bool multi) {
        TSelectionActions x;
        x.Count = n;
        x.Delete = x.Cut = x.Copy = x.BringToFront = x.SendToBack = x.Align = n > 0;
        x.MOProp = moProp;
        x.Group = group;
        x.UnGroup = ungroup;
        x.ChangeMainPassp = passp;
        x.MultiProp = multi;
        return x;
    };
    // Grouping needs more than one unit: {a, b} is already one group, while {a, b, e} is a group
    // and a loose object. Any group in the selection allows ungrouping. The passport action
    // appears only in the row with c, and the multiple properties action only in rows with e.
    struct Case
    {
        const char *name;
        TMOSelection selection;
        TSelectionActions want;
    } cases[] = {
        {"empty", {}, expect(0, false, false, false, false, false)},
        {"one alone", {e}, expect(1, true, false, false, false, true)},
        {"one group", {a, b}, expect(2, false, false, true, false, false)},
        {"two groups", {a, b, c, d}, expect(4, false, true, true, true, false)},
        {"group and a loose one", {a, b, e}, expect(3, false, true, true, false, true)},
        {"loose ones", {a, e}, expect(2, false, true, false, false, true)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Actions(k.selection), k.want);
    }
}
