/*
 * Runs an action table on a bare main window and checks the actions, menus and tool bars it
 * produces. Each test gets a fresh table, so names registered in one cannot clash with another.
 * Handlers count their calls, which shows whether a call was dropped, merged or run.
 */
#include "actiontable.h"
#include "testsupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>

// The main window's action table: registration by name, the hint split, the
// opening gate, coalesced updates and borrowed shortcuts.

using namespace scopix;

namespace {

struct ActionTableTest : ::testing::Test
{
    QMainWindow window;
    bool opening = false;
    // The table hands each triggered handler to this function, which drops it while opening is
    // true instead of keeping it for later. The table is declared last because it takes the
    // window's address and is destroyed before it.
    TActionTable table{&window, [this](const std::function<void()> &fn) {
                           if (!opening)
                               fn();
                       }};
};

} // namespace

TEST_F(ActionTableTest, RegistersByNameWithShortcutsAndTheHintSplitAtTheFirstBar)
{
    int runs = 0;
    QAction *a =
        table.Add({"CutAction",
                   "Вырезать",
                   {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
                   "Вырезать объекты|Удалить|и в буфер",
                   false},
                  [&] { ++runs; });
    EXPECT_EQ(table.Find("CutAction"), a);
    EXPECT_EQ(table.Find("Nothing"), nullptr);
    EXPECT_EQ(a->objectName(), QStringLiteral("CutAction"));
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(a->shortcuts().size(), 2);
    EXPECT_EQ(a->toolTip(), QStringLiteral("Вырезать объекты"));
    // Later bars are plain text: everything after the first one, the second bar included, becomes
    // the status tip.
    EXPECT_EQ(a->statusTip(), QStringLiteral("Удалить|и в буфер"));
    EXPECT_EQ(Hint(a), QStringLiteral("Вырезать объекты|Удалить|и в буфер"));
    // A name can be registered once; the second attempt throws.
    EXPECT_THROW(table.Add({"CutAction", "x"}, {}), std::logic_error);

    a->setEnabled(true);
    opening = true;
    a->trigger();
    EXPECT_EQ(runs, 0); // swallowed while a project opens
    opening = false;
    a->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(ActionTableTest, UpdatesAreCoalescedIntoOnePass)
{
    int passes = 0;
    table.Add({"SaveAction", "Сохранить"}, {}, [&](QAction &) { ++passes; });
    table.updateActions();
    table.updateActions();
    table.updateActions();
    // The three requests only queue a pass, and nothing runs until the event loop turns.
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(test::WaitFor([&] { return passes > 0; }, 1000));
    // One more turn of the loop would expose a second queued pass.
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1);
    // This pass runs inside the call, with no event loop involved.
    table.UpdateNow();
    EXPECT_EQ(passes, 2);
}

TEST_F(ActionTableTest, SuspendedShortcutsComeBackAsTheyWereAndNest)
{
    QAction *a = table.Add({"DeleteAction", "Удалить", {Qt::Key_Delete}}, {});
    table.SuspendShortcuts("DeleteAction");
    table.SuspendShortcuts("DeleteAction");
    EXPECT_TRUE(a->shortcuts().isEmpty());
    // Keys set during a suspension are kept aside and replace the old ones at the last restore.
    table.SetShortcuts("DeleteAction", {Qt::Key_Delete, Qt::Key_Backspace});
    EXPECT_TRUE(a->shortcuts().isEmpty()); // still lent out
    table.RestoreShortcuts("DeleteAction");
    // Two suspensions need two restores, so the first one leaves the keys lent out.
    EXPECT_TRUE(table.ShortcutsSuspended("DeleteAction"));
    table.RestoreShortcuts("DeleteAction");
    EXPECT_EQ(a->shortcuts(), (QList<QKeySequence>{Qt::Key_Delete, Qt::Key_Backspace}));
    table.RestoreShortcuts("DeleteAction"); // one too many changes nothing
    EXPECT_EQ(a->shortcuts().size(), 2);
}

TEST_F(ActionTableTest, MenusAndToolBarsAreMadeOnceByName)
{
    QMenu *edit = table.Menu("EditItem", "&Правка");
    // Asking again without a caption returns the same menu and leaves its title alone.
    EXPECT_EQ(table.Menu("EditItem"), edit);
    EXPECT_EQ(edit->title(), QStringLiteral("&Правка"));
    EXPECT_TRUE(edit->actions().isEmpty());
    QToolBar *bar = table.ToolBar("AdjustToolBar");
    EXPECT_EQ(table.FindToolBar("AdjustToolBar"), bar);
    // The find calls do not create what is missing.
    EXPECT_EQ(table.FindMenu("ViewItem"), nullptr);
}
