/*
 * Tests the tree model on the nine-node tree the fixture loads from a list file. Trees are
 * compared as lists of texts in which leading dots give the depth, and the model's talk with its
 * host as the list of recorded calls. The writing tests go through SetAdjustMode or SaveMnemoList
 * and compare the bytes of the list and its backup. Steps inside a test build on each other, since
 * presentation, filter and the modified flag stay in the one model.
 */
#include "treefixture.h"

#include "fulldisk.h"
#include "qtgtest.h"

#include <QFileInfo>

using namespace scopix;
using namespace treetest;

TEST_F(ProjectTree, FillingGivesTheWholeTreeInDepthFirstOrder)
{
    // The clearing and the four mnemos are told to the host; the four branches are not.
    EXPECT_EQ(host.calls, QStringList({"cleared", "added Насос 1", "added Насос 2",
                                       "added Всплывающая", "added Общая"}));
    const QStringList whole = {"Проект",      ".Насосная", "..Насос 1",     "..Насос 2", ".Пусто",
                               "..Вложенная", ".Окна",     "..Всплывающая", ".Общая"};
    EXPECT_EQ(Texts(model.WholeNodes()), whole);
    // The root has index 0, so the last of nine nodes has 8, and 9 is already past the end.
    EXPECT_EQ(model.WholeIndexOf(model.FindMnemo(QUuid(G4))), 8);
    EXPECT_EQ(model.WholeNodeAt(0), model.Root());
    EXPECT_EQ(model.WholeNodeAt(9), nullptr);
    EXPECT_EQ(TProjectTreeModel::CountMnemos(model.Root()), 4);
    // The branch at 4 holds another branch but no mnemo at any depth. The node at 2 is itself a
    // mnemo, and a node does not count itself.
    EXPECT_EQ(TProjectTreeModel::CountMnemos(model.WholeNodeAt(4)), 0);
    EXPECT_EQ(TProjectTreeModel::CountMnemos(model.WholeNodeAt(2)), 0);
    EXPECT_EQ(TProjectTreeModel::CountMnemos(nullptr), 0);
}

TEST_F(ProjectTree, PresentationsAndFilter)
{
    struct Case
    {
        // The filter ignores case and matches any part of a mnemo's name: "НАСОС 2" leaves one
        // mnemo and the branch above it. The root stays even when nothing matches, and adjust mode
        // pays no attention to the filter.
        bool adjust;
        QString filter;
        QStringList shown;
    } cases[] = {
        {false, "", {"Проект", ".Насосная", "..Насос 1", "..Насос 2", ".Общая"}},
        {true,
         "",
         {"Проект", ".Насосная", "..Насос 1", "..Насос 2", ".Пусто", "..Вложенная", ".Окна",
          "..Всплывающая", ".Общая"}},
        {false, "НАСОС 2", {"Проект", ".Насосная", "..Насос 2"}},
        {false, "общ", {"Проект", ".Общая"}},
        {false, "всплыв", {"Проект"}}, // a pop-up never shows in run mode
        {true,
         "нет такого",
         {"Проект", ".Насосная", "..Насос 1", "..Насос 2", ".Пусто", "..Вложенная", ".Окна",
          "..Всплывающая", ".Общая"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.toStdString() + (c.adjust ? " adjust" : " run"));
        model.SetAdjustMode(c.adjust);
        // Has to follow SetAdjustMode, which clears the filter; the other way round each case
        // would run unfiltered.
        model.SetFilter(c.filter);
        EXPECT_EQ(Texts(model.ShownNodes()), c.shown);
    }
    model.SetFilter("нет");
    model.SetAdjustMode(false); // a switch clears the filter
    EXPECT_EQ(model.Filter(), "");
    // Index 4 in the shown tree, against 8 in the whole one: the empty branches and the pop-up
    // with its branch are left out.
    EXPECT_EQ(model.ShownIndexOf(model.FindMnemo(QUuid(G4))), 4);
    // The pop-up is in the whole tree, but run mode does not show it, so the search among shown
    // nodes finds nothing.
    EXPECT_EQ(model.FirstShownMnemo(QUuid(G3)), nullptr);
}

TEST_F(ProjectTree, ImagesAndStyles)
{
    TTreeNode *root = model.Root();
    TTreeNode *pumps = model.WholeNodeAt(1);
    TTreeNode *pump1 = model.FindMnemo(QUuid(G1));
    TTreeNode *pump2 = model.FindMnemo(QUuid(G2));
    TTreeNode *popup = model.FindMnemo(QUuid(G3));
    TTreeNode *empty = model.WholeNodeAt(4);
    // The root's pair depends on the presentation: 0 and 1 here, 6 and 7 after the switch.
    EXPECT_EQ(model.Images(root), (TNodeImages{0, 1}));
    model.SetAdjustMode(true);
    EXPECT_EQ(model.Images(root), (TNodeImages{6, 7}));
    EXPECT_EQ(model.Images(pumps), (TNodeImages{2, 3}));
    EXPECT_EQ(model.Images(pump1), (TNodeImages{4, 5}));
    // The second pump is an engineering mnemo, hence a pair other than the 4 and 5 of the first.
    EXPECT_EQ(model.Images(pump2), (TNodeImages{12, 13}));
    EXPECT_EQ(model.Images(popup), (TNodeImages{17, 18}));

    struct Case
    {
        // A style is written as bold, then underline. The branch of the pumps is bold only because
        // the first pump, the current mnemo, lies below it; the empty branch and the second pump
        // stay plain.
        TTreeNode *node, *current;
        TNodeStyle style;
    } cases[] = {
        {root, nullptr, {false, true}}, {root, pump1, {true, true}},
        {pumps, pump1, {true, false}},  {pumps, nullptr, {false, false}},
        {empty, pump1, {false, false}}, {pump1, pump1, {true, false}},
        {pump2, pump1, {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node->text.toStdString());
        EXPECT_EQ(model.Style(c.node, c.current), c.style);
    }
}

TEST_F(ProjectTree, MnemoListIsWrittenOnlyWhenChangedOrMissingAndReadsBack)
{
    const QByteArray original = Bytes(listFile);
    model.SetAdjustMode(false, listFile);
    EXPECT_EQ(Bytes(listFile), original) << "unchanged list rewritten";

    // Nothing has changed in the tree, so the missing file alone has to cause the write.
    QFile::remove(listFile);
    model.SetAdjustMode(false, listFile);
    ASSERT_TRUE(QFileInfo::exists(listFile));

    // A saved mnemo's new header reaches the list at the next switch; the old list is kept.
    const QByteArray before = Bytes(listFile);
    host.renamed.insert(QUuid(G2), "Насос 2 новый");
    // The new name reaches the list through the host's UpdateEntry during writing. The file
    // exists, so without this flag no write would take place and the name would not be asked for.
    model.SetModified(true);
    model.SetAdjustMode(false, listFile);
    EXPECT_FALSE(model.Modified());
    EXPECT_EQ(Bytes(dir + "/Scopix/Mnemos/MnemoList.~xml"), before);

    // The written list holds the whole tree: pop-up and empty branches included.
    TProjectTreeModel back;
    // Read into a second model without a host, so everything checked from here on comes from the
    // file.
    TMnemoListFile::LoadMnemoList(project, "Проект", back);
    EXPECT_EQ(Texts(back.WholeNodes()),
              QStringList({"Проект", ".Насосная", "..Насос 1", "..Насос 2 новый", ".Пусто",
                           "..Вложенная", ".Окна", "..Всплывающая", ".Общая"}));
    const TTreeNode *popup = back.FindMnemo(QUuid(G3));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->entry.PopUp);
    EXPECT_EQ(popup->entry.Comments, "о Всплывающая");
    ASSERT_EQ(popup->entry.ParamList.Count(), 1);
    // The fixture's parameter $00$01$01$0007 ends in 7, which shows that it went through reading,
    // writing and reading again.
    EXPECT_EQ(popup->entry.ParamList.GetItem(0).PasspID, 7);
    EXPECT_TRUE(back.FindMnemo(QUuid(G2))->entry.Engineering);
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

TEST_F(ProjectTree, FailedWriteKeepsModifiedAndIsReported)
{
    const QString blocked = dir + "/blocked/MnemoList.xml"; // its folder is a file
    QFile f(dir + "/blocked");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    model.SetModified(true);
    EXPECT_FALSE(model.SaveMnemoList(blocked));
    EXPECT_TRUE(model.Modified());
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().text,
              "Не удалось сохранить настройки дерева мнемосхем в файле " + blocked);

    // Without a project nothing is written at all.
    model.Empty();
    // A missing list would normally be written by the switch; that it stays missing shows that an
    // emptied tree prevents this.
    QFile::remove(listFile);
    model.SetAdjustMode(false, listFile);
    EXPECT_FALSE(QFileInfo::exists(listFile));
}

// On a full disk the list and its backup stay as they were; the tree stays
// modified for the next try, and the failure is reported.
TEST_F(ProjectTree, FullDiskKeepsTheListAndItsBackup)
{
    const QString backup = dir + "/Scopix/Mnemos/MnemoList.~xml";
    QFile b(backup);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // Content unlike the list, so a backup refreshed before the failed write would be noticed.
    b.write("<MnemoList/>");
    b.close();
    const QByteArray before = Bytes(listFile);
    model.SetModified(true);
    bool saved = true;
    {
        // Ends with the block, so the files are read back on a normal disk.
        FullDisk full;
        ASSERT_TRUE(full.active());
        saved = model.SaveMnemoList(listFile);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(model.Modified());
    EXPECT_EQ(Bytes(listFile), before);
    EXPECT_EQ(Bytes(backup), "<MnemoList/>");
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().text,
              "Не удалось сохранить настройки дерева мнемосхем в файле " + listFile);
}

TEST_F(ProjectTree, LeavingAdjustModeWithAPopUpCurrentHandsItBack)
{
    model.SetAdjustMode(true);
    host.current = QUuid(G3);
    // Drops the calls from filling and from the first switch.
    host.calls.clear();
    model.SetAdjustMode(false);
    // The history is reset first, and only then is the pop-up handed back.
    EXPECT_EQ(host.calls, QStringList({"history reset", "left tree"}));

    // A mnemo that run mode shows stays current; the history is reset even though the presentation
    // was already run mode.
    host.current = QUuid(G1);
    host.calls.clear();
    model.SetAdjustMode(false);
    EXPECT_EQ(host.calls, QStringList({"history reset"}));
}
