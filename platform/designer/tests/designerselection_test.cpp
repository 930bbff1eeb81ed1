/*
 * Checks the selection list on its own, without a designer: which calls change it, when its
 * handler fires and what happens when widgets die. The fixture supplies the two functions the
 * selection depends on, one that accepts or refuses a widget and one that lists the widgets for
 * selectAll(). The handler is counted in fired, so each test can tell a real change from a call
 * without effect.
 */
#include "designerselection.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scopix;

namespace {

class SelectionTest : public ::testing::Test
{
protected:
    // The lambdas read refused and all when called, so filling those in the body is early enough.
    SelectionTest() : sel([this](const QWidget *w) { return w != refused; }, [this] { return all; })
    {
        for (auto &w : widgets)
            w = new QWidget(&parent);
        refused = new QWidget(&parent);
        // Deliberately not in index order, so selectAll() must follow this list to pass.
        all = {widgets[2], widgets[0], widgets[1]};
        sel.setChangedHandler([this] { ++fired; });
    }

    // Declared before sel and therefore destroyed after it, so the widgets outlive the selection.
    QWidget parent;
    QWidget *widgets[3] = {};
    QWidget *refused = nullptr;
    QList<QWidget *> all;
    DesignerSelection sel;
    int fired = 0;
};

} // namespace

TEST_F(SelectionTest, OutsideBracketsEveryRealChangeFiresAtOnce)
{
    EXPECT_TRUE(sel.add(widgets[0]));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(sel.add(widgets[0])); // already there
    EXPECT_FALSE(sel.add(refused));
    EXPECT_FALSE(sel.add(nullptr));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(sel.add(widgets[1]));
    EXPECT_EQ(sel.count(), 2);
    EXPECT_EQ(sel.item(1), widgets[1]);
    EXPECT_EQ(sel.item(2), nullptr);
    EXPECT_EQ(sel.item(-1), nullptr);
    EXPECT_EQ(sel.indexOf(widgets[1]), 1);
    EXPECT_EQ(sel.indexOf(widgets[2]), -1);
    // An index past the end changes nothing and fires nothing.
    sel.removeAt(5);
    EXPECT_EQ(fired, 2);
    sel.removeAt(0);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(sel.item(0), widgets[1]);
    sel.selectAll();
    EXPECT_EQ(sel.items(), all); // z-order, bottom first
    EXPECT_EQ(fired, 4);
    sel.selectAll();
    EXPECT_EQ(fired, 4);
    sel.clear();
    sel.clear();
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(sel.count(), 0);
}

TEST_F(SelectionTest, NestedBracketsFireOnceAtTheOutermostCloseWhenTheListDiffers)
{
    sel.beginUpdate();
    sel.add(widgets[0]);
    sel.beginUpdate();
    sel.add(widgets[1]);
    sel.endUpdate();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(sel.updating());
    sel.endUpdate();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(sel.updating());

    // Changed and changed back: the list is the same, nothing fires.
    sel.beginUpdate();
    sel.clear();
    sel.add(widgets[0]);
    sel.add(widgets[1]);
    sel.endUpdate();
    EXPECT_EQ(fired, 1);

    // Same members, other order: that differs.
    sel.beginUpdate();
    sel.assign({widgets[1], widgets[0]});
    sel.endUpdate();
    EXPECT_EQ(fired, 2);

    sel.endUpdate(); // an unmatched close is harmless
    EXPECT_EQ(fired, 2);
}

TEST_F(SelectionTest, AHandlerThatExtendsTheSelectionInItsOwnBracketReEnters)
{
    int calls = 0;
    // The handler must run with no bracket open, otherwise its own close would not be the
    // outermost and would not fire the second call. In that call the widget is already there, so
    // the recursion stops.
    sel.setChangedHandler([&] {
        ++calls;
        sel.beginUpdate();
        if (sel.indexOf(widgets[0]) >= 0)
            sel.add(widgets[2]); // a group's other member
        sel.endUpdate();
    });
    sel.add(widgets[0]);
    EXPECT_EQ(calls, 2); // once for the click, once for the completed group
    EXPECT_EQ(sel.items(), (QList<QWidget *>{widgets[0], widgets[2]}));
}

TEST_F(SelectionTest, DestroyedWidgetsDropOutSilently)
{
    sel.assign({widgets[0], widgets[1], widgets[2]});
    fired = 0;
    delete widgets[1];
    EXPECT_EQ(sel.count(), 2);
    EXPECT_EQ(sel.item(1), widgets[2]);
    EXPECT_EQ(fired, 0);

    sel.beginUpdate();
    // The loss must not count as a difference when the bracket closes, although the list went from
    // two widgets to one.
    delete widgets[2];
    sel.endUpdate();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(sel.items(), QList<QWidget *>{widgets[0]});
}
