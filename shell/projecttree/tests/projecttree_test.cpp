/*
 * Fills a window from the fixture's model and checks the items, fonts and tabs it shows in run
 * mode, then in adjust mode. A mode change is followed by Rebuild before the tree is inspected.
 */
#include "projecttreeform.h"
#include "treefixture.h"

#include "qtgtest.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

using namespace scopix;
using namespace treetest;

TEST_F(ProjectTree, WindowShowsTheRunTreeAndAsksToShowMnemos)
{
    TProjectTreeForm form(model);
    model.SetAdjustMode(false);
    TTreeNode *pump1 = model.FindMnemo(QUuid(G1));
    form.Rebuild(pump1);
    QTreeWidget *tree = form.TreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Проект");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->font(0).underline());
    EXPECT_TRUE(root->child(0)->font(0).bold());
    EXPECT_TRUE(form.ItemOf(pump1)->font(0).bold());
    EXPECT_FALSE(root->child(1)->font(0).bold());
    EXPECT_EQ(form.PageControl()->isTabVisible(1), false);

    TTreeNode *asked = nullptr;
    form.onShowMnemo = [&](TTreeNode *n) { asked = n; };
    // Emitting the widget's own signal stands for a real double click; the callback must be set
    // beforehand.
    emit tree->itemDoubleClicked(form.ItemOf(pump1), 0);
    EXPECT_EQ(asked, pump1);
    form.Select(model.FindMnemo(QUuid(G4)));
    EXPECT_EQ(form.CommentsPanel()->text(), "о Общая");

    model.SetAdjustMode(true);
    form.Rebuild(nullptr);
    EXPECT_EQ(form.PageControl()->isTabVisible(1), true);
    // The root is fetched again because items taken before a Rebuild may no longer exist.
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 4);
}
