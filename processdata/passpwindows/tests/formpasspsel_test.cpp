/*
 * Drives the selection dialog over the fixture's store as a user would: open it, wait until the
 * tree is filled, select or check items, then confirm or cancel. The outcome is read from the
 * tree's lines, the status panels, the buttons and the returned heads. The fixture has two groups,
 * and both appear under the analog and under the discrete root, so captions have to be chosen with
 * care when an item is looked up by its text.
 */
#include "formpasspinfo.h"
#include "formpasspsel.h"
#include "storefixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Holds the store that the dialogs refer to; as a member it outlives the dialogs, which are local
// to the test bodies.
class PasspSelTest : public ::testing::Test
{
protected:
    // Shows the dialog and waits for the tree, as a user sees it.
    std::unique_ptr<TFormPasspSel> Open(std::uint8_t filter, TPasspHead *current, bool multi)
    {
        auto d = std::make_unique<TFormPasspSel>(f.store);
        // The settings go in before show, because the tree is filled from a timer once the window
        // has appeared.
        d->SetTypeFilter(filter);
        d->SetCurrentHead(current);
        d->SetMultiSelect(multi);
        d->show();
        // Waiting runs the event loop, which lets the timer fire. This is an EXPECT because a
        // fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->Filled(); }, 2000));
        return d;
    }
    // Every item as "indent + column texts".
    static QStringList Lines(const QTreeWidget *tree)
    {
        QStringList lines;
        // The iterator accepts only a non-const tree; nothing is changed through it.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
            QString indent;
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                indent += QStringLiteral("  ");
            QStringList cols;
            for (int c = 0; c < tree->columnCount(); ++c)
                cols << (*it)->text(c);
            // Empty columns at the end are dropped, so a root or a group is compared by its
            // caption alone, without a tail of separators.
            while (!cols.isEmpty() && cols.last().isEmpty())
                cols.removeLast();
            lines << indent + cols.join('|');
        }
        return lines;
    }
    static QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text)
    {
        // Searches the first column at all depths and returns the first match, or null when there
        // is none.
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    StoreFixture f;
};

TEST_F(PasspSelTest, TreeByKindFilter)
{
    // Analog groups carry the server's name in their caption and discrete ones do not. The letter
    // split off before "вто" is the Latin A; a Cyrillic one would look the same and fail the
    // comparison.
    const QStringList analog = {
        "Аналоговые",
        "  Котельная  [1000 ms]   [Scopix.Simulation.1]",
        QStringLiteral("    Температура воды|1|T1|A") + QStringLiteral("вто|+|-"),
        "    Давление|2|P2|Ручн|+|+",
        "  Насосная  [500 ms]   [Нет]",
        "    Уровень|5|L5|Ручн|-|-",
    };
    const QStringList digit = {
        "Дискретные",
        "  Котельная  [1000 ms]",
        "    Насос 1|1|D1|Auto|-|+",
        "    Насос 2|2|D2|Ручн|+|-",
        "  Насосная  [500 ms]",
        "    Задвижка|3|D3|Ручн|+|+",
        "    Клапан|4|D4|Ручн|+|+",
    };
    struct Case
    {
        std::uint8_t filter;
        QStringList lines;
        int total;
    };
    // The roots and groups are not counted: 3 analog and 4 discrete passports make 7.
    for (const Case &c : {Case{0, analog + digit, 7}, Case{1, analog, 3}, Case{2, digit, 4}}) {
        SCOPED_TRACE(c.filter);
        auto d = Open(c.filter, nullptr, false);
        EXPECT_EQ(Lines(d->Tree()), c.lines);
        EXPECT_EQ(d->PanelText(0), QStringLiteral(" Всего тегов: ") + QString::number(c.total));
        EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выделенных тегов: 0"));
        EXPECT_TRUE(d->Tree()->topLevelItem(0)->isExpanded());
        EXPECT_FALSE(d->OkButton()->isEnabled());
    }
}

TEST_F(PasspSelTest, PreselectsTheCurrentPassport)
{
    TPasspHead current = TPasspHead::make(0, PasspTypeDigit, 2, 4);
    auto d = Open(0, &current, false);
    QTreeWidgetItem *item = d->Tree()->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("Клапан"));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->parent()->isExpanded());
    // The caption without a server name belongs to the discrete root, so this is the other group
    // beside the one that holds the selection.
    EXPECT_FALSE(Find(d->Tree(), QStringLiteral("Котельная  [1000 ms]"))->isExpanded());
    EXPECT_EQ(d->Selection(), current);
    EXPECT_TRUE(d->OkButton()->isEnabled());
    EXPECT_TRUE(d->InfoButton()->isEnabled());
    EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выбрано: 1"));
    // A passport that still exists leaves the caller's head as it was.
    EXPECT_EQ(current, TPasspHead::make(0, PasspTypeDigit, 2, 4));

    d->OkButton()->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Result(), QList<TPasspHead>{current});
}

TEST_F(PasspSelTest, ADeletedPassportZeroesTheHeadAndSelectsNothing)
{
    // Group 1 has no passport 77. The dialog writes zeros through the pointer, so the caller's own
    // variable changes while the tree is filled.
    TPasspHead current = TPasspHead::make(0, PasspTypeAnalog, 1, 77);
    auto d = Open(0, &current, false);
    EXPECT_EQ(d->Tree()->selectedItems().size(), 0);
    EXPECT_TRUE(current.isUndefined());
    EXPECT_TRUE(d->Selection().isUndefined());
    EXPECT_FALSE(d->OkButton()->isEnabled());
}

TEST_F(PasspSelTest, SelectingAGroupDisablesOkAndItsDoubleClickDoesNothing)
{
    auto d = Open(0, nullptr, false);
    QTreeWidgetItem *passp = Find(d->Tree(), QStringLiteral("Давление"));
    d->Tree()->setCurrentItem(passp);
    EXPECT_TRUE(d->OkButton()->isEnabled());
    QTreeWidgetItem *group = passp->parent();
    d->Tree()->setCurrentItem(group);
    EXPECT_FALSE(d->OkButton()->isEnabled());
    EXPECT_FALSE(d->InfoButton()->isEnabled());
    EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выбрано: 0"));
    // Emitting the signal stands in for the mouse. On a group the dialog has to stay open; on a
    // passport, further down, the same signal confirms.
    emit d->Tree()->itemDoubleClicked(group, 0);
    EXPECT_TRUE(d->isVisible());

    d->Tree()->setCurrentItem(passp);
    emit d->Tree()->itemDoubleClicked(passp, 0);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Result(), QList<TPasspHead>{TPasspHead::make(0, PasspTypeAnalog, 1, 2)});
}

TEST_F(PasspSelTest, CheckedGroupGreysItsRootAndOkReturnsTheCheckedInTreeOrder)
{
    auto d = Open(0, nullptr, true);
    QTreeWidget *tree = d->Tree();
    // Nothing checked: a double click on a passport must not confirm an empty list.
    QTreeWidgetItem *valve = Find(tree, QStringLiteral("Клапан"));
    tree->setCurrentItem(valve);
    emit tree->itemDoubleClicked(valve, 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->OkButton()->isEnabled());

    // One passport is checked here and the group below adds its two, which makes the 3 in the
    // panel. The analog root and the valve's group are only partly checked, as each still has an
    // unchecked passport beneath it.
    valve->setCheckState(0, Qt::Checked);
    QTreeWidgetItem *boiler =
        Find(tree, QStringLiteral("Котельная  [1000 ms]   [Scopix.Simulation.1]"));
    boiler->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Find(tree, QStringLiteral("Температура воды"))->checkState(0), Qt::Checked);
    EXPECT_EQ(Find(tree, QStringLiteral("Давление"))->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(valve->parent()->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выделено тегов: 3"));
    EXPECT_TRUE(d->OkButton()->isEnabled());

    // Unchecking the analog root takes its passports out of the count.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выделено тегов: 1"));
    // Unchecking a root that is already unchecked must not lower the count again: 1 stays, and the
    // group's two passports bring it back to 3.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    boiler->setCheckState(0, Qt::Checked);
    EXPECT_EQ(d->PanelText(2), QStringLiteral(" Выделено тегов: 3"));

    // The valve was checked first but comes last in the result, since the order follows the tree
    // and not the clicks.
    d->OkButton()->click();
    EXPECT_EQ(d->Result(), (QList<TPasspHead>{TPasspHead::make(0, PasspTypeAnalog, 1, 1),
                                              TPasspHead::make(0, PasspTypeAnalog, 1, 2),
                                              TPasspHead::make(0, PasspTypeDigit, 2, 4)}));
}

TEST_F(PasspSelTest, CancelReturnsNothingAndClosesTheInformationWindow)
{
    TPasspHead current = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    auto d = Open(0, &current, false);
    d->InfoButton()->click();
    ASSERT_NE(OpenPasspInfoForm(), nullptr);
    EXPECT_EQ(OpenPasspInfoForm()->Head(), current);
    EXPECT_EQ(OpenPasspInfoForm()->parentWidget(), d.get());

    // Escape reaches the dialog's reject, which has to drop the selection made at opening as well
    // as the result, and to close the information window.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(d->Result().isEmpty());
    EXPECT_TRUE(d->Selection().isUndefined());
    EXPECT_EQ(OpenPasspInfoForm(), nullptr);
}

} // namespace
