// The configuration window over its controller: layout, the group tree and
// the list following the controller, sizes kept for the run, closing, and the
// opening call of the main window.

#include "formanalogpassport.h"
#include "passpconfigwindow.h"
#include "passpfields.h"
#include "passpfile.h"
#include "passpwindowstate.h"
#include "simfixture.h"

#include "messages.h"
#include "qtgtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace passpconfig::testing;
using namespace scopix;

namespace {

// Answers the group dialog without opening a window, so adding a group runs straight through in a
// test. The other dialogs keep whatever NullPasspConfigDialogs answers.
class LocalGroupDialogs : public NullPasspConfigDialogs
{
public:
    bool EditGroup(TGroupDialogMode, TGroupDialogData *data) override
    {
        // The period is the one field filled in; the other fields stay as the caller set them. The
        // 200 comes back later in the tree text "Переменные  [200 ms]".
        data->Period = 200;
        return true;
    }
};

class PasspWindowTest : public ::testing::Test
{
protected:
    // Leaves the store and the file in the same state: one group with three passports. The save
    // has to come after the group is added, because discarding changes later reads this file back.
    void SetUp() override
    {
        // Message boxes are recorded and answered from a script, so a question asked while closing
        // does not wait for a user.
        MessageScript::enable();
        MessageScript::clear();
        folder = WorkPath("window");
        QDir(folder).removeRecursively();
        PasspStore().InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 1;
        g->Name = "Котёл  [500 ms]";
        g->Period = 500;
        g->OPCServer = "Нет";
        // The IDs tell a numeric sort from a text sort: descending by number gives 10, 2, 1, by
        // text 2, 10, 1. They also leave 3 free for the clone.
        for (int id : {1, 2, 10}) {
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = std::uint16_t(id);
            p->PasspCipher = QStringLiteral("A%1").arg(id);
            g->AnalogPassportsList.push_back(std::move(p));
        }
        PasspStore().AddConnectInfo(std::move(g));
        ASSERT_TRUE(SavePassports(folder));
        // The window sizes outlive a window, so a size stored by an earlier test would otherwise
        // show up in the size checks.
        ResetPasspWindowSizes();
    }
    // The store is shared by the whole process and has to be emptied before the next test fills
    // it.
    void TearDown() override { PasspStore().FreePasspStore(); }

    QString folder;
    LocalGroupDialogs dialogs;
};

// One long session in a single window: each step starts from the selection, sort order and groups
// left by the step before, so the steps cannot be reordered freely.
TEST_F(PasspWindowTest, LayoutFollowsTheController)
{
    TFormPassportsConfig w(folder, dialogs);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Настройка паспортов");
    EXPECT_EQ(w.size(), QSize(667, 519));
    EXPECT_EQ(w.minimumSize(), QSize(600, 400));
    EXPECT_FALSE(w.pages()->isTabVisible(1));
    EXPECT_FALSE(w.applyButton()->isEnabled());
    EXPECT_EQ(w.passportList()->columnWidth(1), 80);
    EXPECT_EQ(w.passportList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The two top items are the kinds of passport. The single group hangs under both, which is why
    // its name is also found below the second one.
    ASSERT_EQ(w.groupTree()->topLevelItemCount(), 2);
    EXPECT_EQ(w.groupTree()->topLevelItem(0)->text(0), "Аналоговые");
    EXPECT_EQ(w.groupTree()->topLevelItem(1)->child(0)->text(0), "Котёл  [500 ms]");
    EXPECT_EQ(w.panelText(0), "Группа не выбрана");
    // The total counts the passports of the store even while no group is selected.
    EXPECT_EQ(w.panelText(2), "Всего: 3");

    // The drop-down's disabled title, then the two kinds of group.
    const QList<QAction *> menu = w.addGroupMenu()->actions();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_TRUE(qobject_cast<QWidgetAction *>(menu[0]));
    EXPECT_FALSE(menu[0]->isEnabled());
    EXPECT_EQ(menu[1]->text(), "  OPC  ");
    EXPECT_EQ(menu[2]->text(), "  Переменные  ");

    w.groupTree()->setCurrentItem(w.groupItem(0, 0));
    EXPECT_EQ(w.panelText(0), "Группа  Котёл  [500 ms]");
    EXPECT_EQ(w.passportList()->topLevelItemCount(), 3);
    EXPECT_TRUE(w.action("Добавить паспорт")->isEnabled());
    // Adding needs just a group, while cloning also needs a selected passport.
    EXPECT_FALSE(w.action("Клонирование паспорта")->isEnabled());

    // Header sort: 10 after 2.
    w.passportList()->header()->sectionClicked(0);
    w.passportList()->header()->sectionClicked(0);
    EXPECT_EQ(w.passportList()->topLevelItem(0)->text(0), "10");

    // Ctrl+A selects all rows only when one is selected already.
    QApplication::setActiveWindow(&w);
    w.passportList()->setFocus();
    QTest::keyClick(w.passportList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w.passportList()->selectedItems().isEmpty());
    w.passportList()->topLevelItem(0)->setSelected(true);
    QTest::keyClick(w.passportList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.controller().selectedIDs(), (std::set<int>{1, 2, 10}));
    // Drops the three selected rows so that the next step starts with one passport selected and
    // not four clicks' worth of state.
    w.passportList()->clearSelection();

    // A selection in the list reaches the controller, and the clone's new row
    // comes back selected.
    w.passportList()->topLevelItem(2)->setSelected(true); // ID 1
    EXPECT_EQ(w.controller().selectedIDs(), (std::set<int>{1}));
    EXPECT_EQ(w.panelText(3), "Выделено: 1");
    w.action("Клонирование паспорта")->trigger();
    // The clone of ID 1 gets 3, the lowest number free among 1, 2 and 10, and the selection moves
    // from the source row to the new one.
    ASSERT_EQ(w.passportList()->selectedItems().size(), 1);
    EXPECT_EQ(w.passportList()->selectedItems().first()->text(0), "3");
    EXPECT_TRUE(w.applyButton()->isEnabled());

    // Monitoring shows the information page and disables editing.
    w.action("Мониторинг значений")->trigger();
    EXPECT_TRUE(w.pages()->isTabVisible(1));
    // Monitoring is also visible outside the window through this process-wide flag, so it is
    // checked on both switches.
    EXPECT_TRUE(PasspConfigMonitoring());
    EXPECT_FALSE(w.action("Добавить паспорт")->isEnabled());
    EXPECT_TRUE(w.action("Запись значения")->isEnabled());
    EXPECT_FALSE(w.memo()->toPlainText().isEmpty());
    // The same action switches monitoring off again. Editing is disabled until then, and the next
    // step adds a group.
    w.action("Мониторинг значений")->trigger();
    EXPECT_FALSE(PasspConfigMonitoring());

    // Adding a group selects its analog item.
    w.action("  Переменные  ")->trigger();
    // The new group is appended, so it has index 1 after the group from SetUp; the first argument
    // picks the kind, 0 being analog.
    EXPECT_EQ(w.groupTree()->currentItem(), w.groupItem(0, 1));
    EXPECT_EQ(w.groupItem(1, 1)->text(0), "Переменные  [200 ms]");

    // Ctrl+S applies.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w.applyButton()->isEnabled());
    // A separate store is loaded from the disk, because the shared store would show two groups
    // even if nothing had been written.
    TPasspStore file;
    LoadPassportFile(file, PasspFilePath(folder));
    EXPECT_EQ(file.ConnectInfoCount(), 2);

    // A width other than the default 667 shows that closing stores the actual size.
    w.resize(700, 540);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(PasspConfigSizes().Width, 700);
    // Every passport load brings the defaults back.
    LoadPassports(folder);
    EXPECT_EQ(PasspConfigSizes().Width, 667);
}

TEST_F(PasspWindowTest, CancelWithChangesAsks)
{
    TFormPassportsConfig w(folder, dialogs);
    w.show();
    // The added group is the unsaved change that makes closing ask.
    w.action("  Переменные  ")->trigger();
    MessageScript::clear();
    // Cancel keeps the window and its changes, so the same question can be asked again below.
    MessageScript::pushAnswer(QMessageBox::Cancel);
    w.close();
    EXPECT_TRUE(w.isVisible());
    MessageScript::pushAnswer(QMessageBox::No);
    // Rejecting asks the same question as closing. No discards the added group and lets the window
    // go.
    w.reject();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(PasspStore().ConnectInfoCount(), 1); // back from the file
    EXPECT_EQ(MessageScript::records().size(), 2);
}

TEST_F(PasspWindowTest, EditorStepsThroughTheShownRows)
{
    // The window takes the dialogs at construction and the dialogs need the window as owner, so
    // the owner is set in a second step.
    TPasspConfigWindowDialogs real(nullptr);
    TFormPassportsConfig w(folder, real);
    real.setOwner(&w);
    w.show();
    w.groupTree()->setCurrentItem(w.groupItem(0, 0));
    w.passportList()->header()->sectionClicked(0);
    w.passportList()->header()->sectionClicked(0); // 10, 2, 1
    w.passportList()->topLevelItem(0)->setSelected(true);
    // Must be queued before the action is triggered: the trigger does not return until the editor
    // closes, and the timer fires inside the editor's own event loop.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFormAnalogPassport *>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->IDField()->Value(), 10);
        EXPECT_TRUE(editor->Navigate(1)); // the next shown row: ID 2
        EXPECT_EQ(w.controller().selectedIDs(), (std::set<int>{2}));
        // Renumbers the passport reached by the step, not the one the editor was opened on.
        editor->IDField()->SetValue(5);
        editor->NameEdit()->setText("Moved");
        editor->OkClick();
    });
    w.action("Изменить паспорт")->trigger();
    const auto &list = PasspStore().GetConnectInfo(0)->AnalogPassportsList;
    ASSERT_EQ(list.size(), 3u);
    // ID 2 stood at index 1 and its replacement 5 stands there too, giving 1, 5, 10.
    EXPECT_EQ(list[1]->ID, 5);
    EXPECT_EQ(list[1]->PasspName, "Moved");
    // The selection follows the passport to its new ID; the old 2 no longer exists.
    EXPECT_EQ(w.controller().selectedIDs(), (std::set<int>{5}));
    EXPECT_TRUE(w.applyButton()->isEnabled());
}

TEST_F(PasspWindowTest, OpeningCallShowsTheWindowModally)
{
    // The main window's command makes this one call; here the window is
    // closed from inside its own event loop.
    QString title;
    QTimer::singleShot(0, [&] {
        // The opening call does not hand out its window, so it is looked up among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFormPassportsConfig *>(w); form && form->isVisible()) {
                title = form->windowTitle();
                EXPECT_TRUE(form->isModal());
                form->close();
            }
    });
    ShowPassportsConfig(nullptr, folder);
    // The title stays empty unless the timer found a visible window, so this also proves that the
    // lambda did its work.
    EXPECT_EQ(title, "Настройка паспортов");
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFormPassportsConfig *>(w)) << "freed after closing";
}

} // namespace
