/*
 * Tests the multi-object property form on a loaded mnemo: which rows a selection gives, how values
 * are typed, checked, written and undone, and what the form asks or reports. Setup takes the
 * objects and an optional preferred control, and rows are then found by property name through
 * RowOf. Edits go through the in-place editor, which applies the key filter, or through
 * ValueListEditorSetEditText, which bypasses it. ApplyOKBitBtnClick(true) acts as OK and false as
 * Apply. Undo steps are tested through MultiPropActionExecute, which runs the form modally.
 */
#include "fixtureobjects.h"
#include "multipropform.h"
#include "undoreplay.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace scopix;
using namespace scopix::multiprop;
using namespace mptest;

namespace {

QStringList ComboItems(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList Captions(const TMultiPropForm &form)
{
    QStringList out;
    for (int i = 0; i < form.ValueListEditor()->rowCount(); ++i)
        out << form.ValueListEditor()->item(i, 0)->text();
    return out;
}

// name must have a row: item() returns null for a row that does not exist, and the result is used
// unchecked.
QString CellText(const TMultiPropForm &form, const QString &name)
{
    return form.ValueListEditor()->item(form.RowOf(name), 1)->text();
}

// Opens the value cell's in-place editor and types into it.
QLineEdit *TypeInto(TMultiPropForm &form, const QString &name, const QString &keys)
{
    QTableWidget *grid = form.ValueListEditor();
    // Making the cell current opens its editor, which indexWidget then finds. A row edited by
    // something other than a line edit gives null. selectAll lets the typed keys replace the old
    // value.
    grid->setCurrentCell(form.RowOf(name), 1);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    return editor;
}

// One string per message, as caption|text, so a single comparison checks number, order and
// wording.
QStringList MessageTexts()
{
    QStringList out;
    for (const MessageRecord &r : MessageScript::records())
        out << r.caption + QStringLiteral("|") + r.text;
    return out;
}

} // namespace

TEST_F(MultiPropTest, ClassItemsCountTheObjectsAndTheAllItemShowsSharedRows)
{
    OpenAAB();
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1", "A2", "B1"}), nullptr));
    EXPECT_EQ(ComboItems(form.ObjectsTypeComboBox()),
              QStringList({"A (2)", "B (1)", "Все выделенные (3)"}));
    EXPECT_TRUE(form.ObjectsTypeComboBox()->isEnabled());
    // No preferred object was given, so the item for all objects, which follows the class items,
    // is chosen.
    EXPECT_EQ(form.ObjectsTypeComboBox()->currentIndex(), 2);
    // The bounds rows come after the shared properties. The order is A's; B lists Count before
    // Color.
    EXPECT_EQ(Captions(form), QStringList({"Цвет", "Число", "Уровень", "Надпись", "Координата Х",
                                           "Координата Y", "Ширина", "Высота"}));
    EXPECT_TRUE(form.ValueListEditor()->isEnabled());
    EXPECT_FALSE(form.ApplyBitBtn()->isEnabled());

    form.ObjectsTypeComboBox()->setCurrentIndex(1);
    EXPECT_EQ(form.EditedObjects(), Objects({"B1"}));
    // B's class alone shows its seven published properties, including those it does not share with
    // A, plus the four bounds.
    EXPECT_EQ(form.ValueListEditor()->rowCount(), 7 + 4);
}

TEST_F(MultiPropTest, PreferredObjectChoosesItsClassAndOneClassLocksTheChoice)
{
    OpenAAB();
    {
        TMultiPropForm form(services);
        ASSERT_TRUE(form.Setup(Objects({"A1", "A2", "B1"}), Item("B1")->Control()));
        EXPECT_EQ(form.ObjectsTypeComboBox()->currentIndex(), 1);
    }
    {
        TMultiPropForm form(services);
        ASSERT_TRUE(form.Setup(Objects({"A1", "A2"}), nullptr));
        EXPECT_EQ(ComboItems(form.ObjectsTypeComboBox()), QStringList({"A (2)"}));
        EXPECT_FALSE(form.ObjectsTypeComboBox()->isEnabled());
        EXPECT_FALSE(form.ObjectsTypeLabel()->isEnabled());
        EXPECT_EQ(form.ValueListEditor()->rowCount(), 15 + 4);
    }
    {
        // A preferred object of a class not handed in: nothing chosen.
        TMultiPropForm form(services);
        ASSERT_TRUE(form.Setup(Objects({"A1", "A2"}), Item("B1")->Control()));
        EXPECT_EQ(form.ObjectsTypeComboBox()->currentIndex(), -1);
        EXPECT_FALSE(form.ValueListEditor()->isEnabled());
    }
    // An unregistered class closes silently.
    WorkingMOClassList().RemoveFrom(1);
    TMultiPropForm form(services);
    // B's class has just been cut from the list, so Setup fails on B1. The empty object list below
    // ends in false too, and neither leaves a message.
    EXPECT_FALSE(form.Setup(Objects({"A1", "B1"}), nullptr));
    EXPECT_FALSE(ShowMultiPropForm({}, nullptr, services));
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

TEST_F(MultiPropTest, AClassWithoutPropertiesGivesADisabledGridAndAMixOnlyBounds)
{
    Open({{ClassA, "A1"}, {ClassBare, "N1"}});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1", "N1"}), nullptr));
    // The bare object has no properties to share with A1, but both have bounds.
    EXPECT_EQ(Captions(form), QStringList({"Координата Х", "Координата Y", "Ширина", "Высота"}));
    form.ObjectsTypeComboBox()->setCurrentIndex(1);
    // Alone, the bare class gets no rows at all, not even those for bounds.
    EXPECT_EQ(form.ValueListEditor()->rowCount(), 0);
    EXPECT_FALSE(form.ValueListEditor()->isEnabled());
}

TEST_F(MultiPropTest, DifferingWidthsShowACreamCellAndOkWritesPixelsAtTheZoom)
{
    OpenAAB(1.5);
    Select({"A1", "A2"});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1", "A2"}), nullptr));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // At 1.5 A1 is 15 pixels wide and A2 is 30, so there is no common value and the cell stays
    // blank.
    EXPECT_TRUE(CellText(form, "Width").isEmpty());

    QTableWidget *grid = form.ValueListEditor();
    // The picture is taken of the viewport alone, so the Width row has to be scrolled into view
    // first.
    grid->scrollToBottom();
    const QRect cell = grid->visualItemRect(grid->item(form.RowOf("Width"), 1));
    const QImage shot = grid->viewport()->grab().toImage();
    shot.save(mtest::WorkFolder(QStringLiteral("multiprop_cream.png")));
    EXPECT_EQ(shot.pixelColor(cell.center()), QColor(255, 251, 240));
    // Both heights are 15 pixels, a common value, so this cell must not be cream.
    const QRect height = grid->visualItemRect(grid->item(form.RowOf("Height"), 1));
    EXPECT_NE(shot.pixelColor(height.center().x() - 10, height.center().y()),
              QColor(255, 251, 240));

    ASSERT_NE(TypeInto(form, "Width", "40"), nullptr);
    QTest::mouseClick(form.OKBitBtn(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    for (const char *n : {"A1", "A2"}) {
        // The typed 40 counts as pixels, so the stored width becomes 40 / 1.5, about 26.67.
        EXPECT_EQ(Item(n)->Control()->width(), 40);
        EXPECT_DOUBLE_EQ(Item(n)->Bounds().width(), 40 / 1.5);
    }
    EXPECT_EQ(host.log, QStringList({"bounds", "rules"}));
    EXPECT_TRUE(mnemo->UndoList().isEmpty()); // no move step
}

TEST_F(MultiPropTest, TheKeyFilterDropsMinusInBoundsRowsOnly)
{
    Open({{ClassA, "A1"}});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1"}), nullptr));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Bounds rows take no minus, so "-5" leaves "5", while the Count row keeps the minus and drops
    // only the x. The 5 must also survive the move to the Count row, as the last check shows.
    QLineEdit *left = TypeInto(form, "Left", "-5");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(), QStringLiteral("5"));
    QLineEdit *count = TypeInto(form, "Count", "-5x");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("-5"));
    QTest::mouseClick(form.OKBitBtn(), Qt::LeftButton);
    EXPECT_EQ(Fixture("A1")->Count, -5);
    EXPECT_EQ(Item("A1")->Control()->x(), 5);
}

TEST_F(MultiPropTest, BadNumbersAreRefusedWithTheirMessageAndNothingIsWritten)
{
    Open({{ClassA, "A1"}});
    // The texts fail for different reasons: not a number, below the range of an unsigned type,
    // above the uchar limit of 255, and an unfinished exponent.
    const struct
    {
        const char *row;
        const char *text;
        const char *message;
    } cases[] = {
        {"Count", "abc", "Неверное целочисленное значение\n\r('abc' не является целым числом)"},
        {"Mask", "-5", "Неверное целочисленное значение\n\r(Значение должно быть >= 0)"},
        {"Level", "300", "Неверное целочисленное значение\n\r(Значение должно быть от 0 до 255)"},
        {"Ratio", "1e",
         "Неверное значение c плавающей точкой\n\r('1e' не является числом с "
         "плавающей точкой)"},
    };
    for (const auto &c : cases) {
        MessageScript::clear();
        TMultiPropForm form(services);
        ASSERT_TRUE(form.Setup(Objects({"A1"}), nullptr));
        // A valid edit beside the bad one. Caption comes before Ratio and after Count, Level and
        // Mask, so its staying empty in each case shows that the check is done before anything is
        // written.
        form.ValueListEditorSetEditText(form.RowOf("Caption"), QStringLiteral("новое"));
        // Set past the key filter, as a paste would.
        form.ValueListEditorSetEditText(form.RowOf(c.row), QString::fromUtf8(c.text));
        form.ApplyOKBitBtnClick(true);
        EXPECT_EQ(MessageTexts(),
                  QStringList(QStringLiteral("Ошибка!|") + QString::fromUtf8(c.message)))
            << c.row;
        ASSERT_FALSE(MessageScript::records().isEmpty());
        EXPECT_EQ(MessageScript::records().first().icon, QMessageBox::Critical);
        // The grid moves to the refused row and Apply stays on, so the user can correct the value
        // and try again.
        EXPECT_EQ(form.ValueListEditor()->currentRow(), form.RowOf(c.row));
        EXPECT_TRUE(form.ApplyBitBtn()->isEnabled());
        EXPECT_FALSE(form.Applied());
        EXPECT_TRUE(Fixture("A1")->Caption.isEmpty());
        EXPECT_TRUE(Fixture("A1")->afterRestore.isEmpty());
    }
}

TEST_F(MultiPropTest, AfterARefusedWriteTheStoredBoundsFollowThePixels)
{
    Open({{ClassA, "A1", 10, 10, 20, 10}}, 2.0);
    Select({"A1"});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1"}), nullptr));
    // Fixed has no writer, so its text is refused only when it is written to the object. Width
    // comes later in the grid and is written all the same: 60 pixels at zoom 2 are stored as 30.
    form.ValueListEditorSetEditText(form.RowOf("Fixed"), QStringLiteral("x"));
    form.ValueListEditorSetEditText(form.RowOf("Width"), QStringLiteral("60"));
    form.ApplyOKBitBtnClick(true);
    EXPECT_EQ(MessageTexts(),
              QStringList(ErrorCaption +
                          QStringLiteral("|Объект 'A1' не принял значение свойства 'Постоянное'")));
    EXPECT_EQ(Item("A1")->Control()->width(), 60);
    EXPECT_DOUBLE_EQ(Item("A1")->Bounds().width(), 30);
    EXPECT_EQ(host.log, QStringList({"bounds", "rules"}));
    EXPECT_EQ(Fixture("A1")->afterRestore, QList<bool>({true}));
    // The dialog stays open with the refused row still to apply.
    EXPECT_TRUE(form.ApplyBitBtn()->isEnabled());
    // Applied holds although one row was refused, because Width did reach the object.
    EXPECT_TRUE(form.Applied());
}

TEST_F(MultiPropTest, HostDialogsSetTheirRows)
{
    Open({{ClassA, "A1"}, {ClassA, "A2"}});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1", "A2"}), nullptr));
    dialogs.color = sx::ColorToWin(QColor(0, 0, 255));
    dialogs.font = QFont(QStringLiteral("Serif"), 14);
    dialogs.passp = TPasspHead::make(0, 2, 1, 7);
    // Each call asks the scripted dialogs once, in this order. The passport request carries the
    // settings of the A objects, filter 2 and parameter 1.
    form.ValueListEditorEditButtonClick(form.RowOf("Color"));
    form.ValueListEditorEditButtonClick(form.RowOf("TextFont"));
    form.ValueListEditorEditButtonClick(form.RowOf("PasspHead"));
    EXPECT_EQ(dialogs.calls, QStringList({"color", "font", "passp 2 $00$00$00$0000 0 1"}));
    EXPECT_EQ(CellText(form, "PasspHead"), QStringLiteral("P7"));
    form.ApplyOKBitBtnClick(true);
    for (const char *n : {"A1", "A2"}) {
        EXPECT_EQ(Fixture(n)->Color, QColor(0, 0, 255));
        EXPECT_EQ(Fixture(n)->TextFont.family(), QStringLiteral("Serif"));
        EXPECT_EQ(Fixture(n)->PasspHeadObj.Head(), TPasspHead::make(0, 2, 1, 7));
        EXPECT_EQ(Fixture(n)->PasspHeadObj.SelectParam, 1); // the object's own settings stay
    }

    // A cancelled dialog changes nothing.
    dialogs.color.reset();
    // A new form starts with Apply off, so a colour choice that returns false must leave it off.
    TMultiPropForm again(services);
    ASSERT_TRUE(again.Setup(Objects({"A1", "A2"}), nullptr));
    again.ValueListEditorEditButtonClick(again.RowOf("Color"));
    EXPECT_FALSE(again.ApplyBitBtn()->isEnabled());
}

TEST_F(MultiPropTest, BooleanAndEnumerationRowsOfferTheirPickLists)
{
    Open({{ClassA, "A1"}});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1"}), nullptr));
    form.show();
    QTableWidget *grid = form.ValueListEditor();
    // The in-place editor is a combo box here. For Align it offers the TAlign names in the order
    // of their declaration.
    grid->setCurrentCell(form.RowOf("Align"), 1);
    auto *align = qobject_cast<QComboBox *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(ComboItems(align), QStringList({"taLeftJustify", "taRightJustify", "taCenter"}));
    grid->setCurrentCell(form.RowOf("Flag"), 1);
    auto *flag = qobject_cast<QComboBox *>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(ComboItems(flag), QStringList({"Да", "Нет"}));
    flag->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex from code, so it is
    // emitted by hand to make the form take the value. Index 0 is "Да", which is written as true.
    emit flag->activated(0);
    EXPECT_TRUE(form.ApplyBitBtn()->isEnabled());
    QTest::mouseClick(form.OKBitBtn(), Qt::LeftButton);
    EXPECT_TRUE(Fixture("A1")->Flag);
}

TEST_F(MultiPropTest, CancelDropsTheStepAndApplyThenCancelKeepsIt)
{
    OpenAAB();
    Select({"A1", "A2", "B1"});
    // A common value other than the default lets the undo at the end prove that 3 came back, and
    // not just a zero.
    for (const char *n : {"A1", "A2", "B1"})
        Fixture(n)->Count = 3;

    EXPECT_FALSE(WithOpenDialog<TMultiPropForm>(
        [](TMultiPropForm &f) {
            f.ValueListEditorSetEditText(f.RowOf("Count"), QStringLiteral("9"));
            f.CancelBitBtnClick();
        },
        [&] { return MultiPropActionExecute(services, nullptr); }));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_EQ(Fixture("A1")->Count, 3);

    // Cleared so that the Modified() check below can be met only by this second run of the window.
    mnemo->SetModified(false);
    // The result is true even though the window is closed with Cancel, because Apply has already
    // written the values.
    EXPECT_TRUE(WithOpenDialog<TMultiPropForm>(
        [](TMultiPropForm &f) {
            f.ValueListEditorSetEditText(f.RowOf("Count"), QStringLiteral("9"));
            f.ValueListEditorSetEditText(f.RowOf("Left"), QStringLiteral("100"));
            f.ApplyOKBitBtnClick(false);
            EXPECT_FALSE(f.ApplyBitBtn()->isEnabled());
            EXPECT_EQ(f.ValueListEditor()->item(f.RowOf("Count"), 1)->text(), "9");
            f.CancelBitBtnClick();
        },
        [&] { return MultiPropActionExecute(services, nullptr); }));
    // One Apply gives one step, although it covers two rows on three objects.
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    const TUndo *step = mnemo->UndoList().GetItem(0);
    EXPECT_EQ(step->Kind, TUndoKind::Properties);
    EXPECT_EQ(step->Caption, QStringLiteral("Изменение свойств объектов"));
    EXPECT_EQ(step->Node.tagName(), QStringLiteral("MultiProp"));
    EXPECT_TRUE(mnemo->Modified());
    for (const char *n : {"A1", "A2", "B1"}) {
        EXPECT_EQ(Fixture(n)->Count, 9);
        EXPECT_EQ(Item(n)->Control()->x(), 100);
    }

    // A single undo restores both rows: Count goes back to 3 on all three objects, and the left
    // edge to 10 for A1 and 80 for B1.
    ASSERT_TRUE(edit::UndoActionExecute(host));
    EXPECT_EQ(Fixture("A1")->Count, 3);
    EXPECT_EQ(Fixture("A2")->Count, 3);
    EXPECT_EQ(Fixture("B1")->Count, 3);
    EXPECT_EQ(Item("A1")->Control()->x(), 10);
    EXPECT_EQ(Item("B1")->Control()->x(), 80);
}

TEST_F(MultiPropTest, ChangingTheClassWithUnappliedEditsAsksFirst)
{
    OpenAAB();
    // No drops the edit and switches to B. Cancel returns to index 0 with the typed 6 kept and
    // Apply still on. Yes writes the 6 to A1 and then switches.
    const struct
    {
        QMessageBox::StandardButton answer;
        int index;   // the choice afterwards
        int written; // A1's Count afterwards
        bool applyEnabled;
    } cases[] = {
        {QMessageBox::No, 1, 0, false},
        {QMessageBox::Cancel, 0, 0, true},
        {QMessageBox::Yes, 1, 6, false},
    };
    for (const auto &c : cases) {
        MessageScript::clear();
        // Each pass starts from 0, so a value written by an earlier pass cannot satisfy the check.
        Fixture("A1")->Count = 0;
        TMultiPropForm form(services);
        ASSERT_TRUE(form.Setup(Objects({"A1", "A2", "B1"}), Item("A1")->Control()));
        form.ValueListEditorSetEditText(form.RowOf("Count"), QStringLiteral("6"));
        // Queued before the index changes, because the question is asked and answered inside
        // setCurrentIndex.
        MessageScript::pushAnswer(c.answer);
        form.ObjectsTypeComboBox()->setCurrentIndex(1);
        EXPECT_EQ(MessageTexts(),
                  QStringList("Внимание!|Свойства объектов 'A (2)' были изменены\n\r"
                              "Применить изменения?"));
        EXPECT_EQ(form.ObjectsTypeComboBox()->currentIndex(), c.index);
        EXPECT_EQ(Fixture("A1")->Count, c.written);
        EXPECT_EQ(form.ApplyBitBtn()->isEnabled(), c.applyEnabled);
        if (c.answer == QMessageBox::Cancel) {
            EXPECT_EQ(CellText(form, "Count"), QStringLiteral("6")); // edits kept
        }
    }

    // From the all-objects item the question names the selection.
    MessageScript::clear();
    // Without a preferred object the form starts on the item for all objects, so the message gives
    // their number, 3, where the class item gave 'A (2)'.
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1", "A2", "B1"}), nullptr));
    form.ValueListEditorSetEditText(form.RowOf("Count"), QStringLiteral("6"));
    MessageScript::pushAnswer(QMessageBox::No);
    form.ObjectsTypeComboBox()->setCurrentIndex(0);
    EXPECT_EQ(MessageTexts(), QStringList("Внимание!|Свойства выделенных объектов (3) были "
                                          "изменены\n\rПрименить изменения?"));
}

TEST_F(MultiPropTest, OkWithoutChangesClosesWithCancel)
{
    Open({{ClassA, "A1"}});
    TMultiPropForm form(services);
    ASSERT_TRUE(form.Setup(Objects({"A1"}), nullptr));
    form.ApplyOKBitBtnClick(true);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The empty log shows that the host was not asked to take bounds or run its rules, as it is
    // after a real write.
    EXPECT_TRUE(host.log.isEmpty());
}
