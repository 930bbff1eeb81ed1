/*
 * Drives the analog and discrete passport editors as a user would, through their widgets, keys and
 * buttons, against an in-memory store. A fake row list supplies the neighbours for paging and logs
 * selection calls, while message boxes are recorded and answered from a script. The tests then
 * compare the widgets, the dialog result and the passport record, which changes when OK is
 * accepted and stays as it was after a refusal or a cancel.
 */
#include "formanalogpassport.h"
#include "formdigitpassport.h"
#include "messages.h"
#include "passpfields.h"
#include "passprownav.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace scopix;

using scopix::MessageScript::pushAnswer;
using scopix::MessageScript::records;

namespace {

// The configuration window's list as the editors see it: rows showing
// passport IDs in order, and the selection calls.
class FakeNavigator : public NullPasspRowNavigator
{
public:
    QList<int> ids;
    QStringList calls;
    int NeighbourRow(int row, int step) override
    {
        // With three rows, row 2 and step 1 give 3, which is past the end and becomes -1.
        const int next = row + step;
        return next >= 0 && next < ids.size() ? next : -1;
    }
    // QList::value returns 0 for a row outside the list instead of asserting.
    int RowPasspID(int row) override { return ids.value(row); }
    void SetRowSelected(int row, bool selected) override
    {
        // The sign is the selection state, not part of a number: "-1" is row 1 deselected, "+2" is
        // row 2 selected.
        calls << QStringLiteral("%1%2").arg(selected ? '+' : '-').arg(row);
    }
};

// Group 4 holds analog passports 1, 2, 3, 5 and discrete 5 and 9, so ID 5 exists in both kinds.
// The row list shows 1, 3 and 5 in rows 0 to 2. Editors get references to store and nav, and being
// locals of the test they are gone before these members.
class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        // The message script is shared between tests, so records and answers left by an earlier
        // one must go first.
        scopix::MessageScript::clear();
        store.InitPasspStore();
        store.MeasureList() << QStringLiteral("°C") << QStringLiteral("кПа");
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 4;
        for (int id : {1, 2, 3, 5}) {
            auto p = std::make_unique<TAnalogParamInfo>();
            p->ID = static_cast<std::uint16_t>(id);
            p->PasspCipher = QStringLiteral("A%1").arg(id);
            // Gives the alarm borders used below, such as 90 and 10, a scale they fit into.
            p->UpBorder = 100;
            g->AnalogPassportsList.push_back(std::move(p));
        }
        for (int id : {5, 9}) {
            auto p = std::make_unique<TDigitParamInfo>();
            p->ID = static_cast<std::uint16_t>(id);
            p->PasspCipher = QStringLiteral("D%1").arg(id);
            g->DigitPassportsList.push_back(std::move(p));
        }
        store.AddConnectInfo(std::move(g));
        nav.ids = {1, 3, 5};
    }
    // Typed as a user types it, so the change counts.
    static void TypeID(TPasspEditor &e, const QString &text)
    {
        // Key clicks raise textEdited, which the ID field passes on as Edited; setText would not.
        // Selecting all first makes the typed text replace the old number.
        QLineEdit *line = e.IDField()->findChild<QLineEdit *>();
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    // Looks up by the current ID, so it no longer finds a passport under its old number once that
    // has been saved differently.
    TAnalogParamInfo *Analog(int id) { return store.GetAnalogPassp(4, id); }
    std::unique_ptr<TFormAnalogPassport> AnalogEditor(int id, int row)
    {
        return std::make_unique<TFormAnalogPassport>(store, 4, Analog(id), row, &nav);
    }

    TPasspStore store;
    FakeNavigator nav;
};

TEST_F(EditorTest, LoadsDisablesOkAndTracksChanges)
{
    // The record has to be prepared before the editor is built, since the constructor loads it.
    Analog(3)->Measure = QStringLiteral("кПа");
    Analog(3)->CrashBorder = {true, 90, 10};
    auto e = AnalogEditor(3, 1);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Свойства аналогового паспорта"));
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("3"));
    EXPECT_EQ(e->CipherEdit()->text(), QStringLiteral("A3"));
    EXPECT_EQ(e->MeasureBox()->currentText(), QStringLiteral("кПа"));
    // Still the two units of the store: showing a known unit must not add it again.
    EXPECT_EQ(e->MeasureBox()->count(), 2);
    EXPECT_TRUE(e->CrashUse()->isChecked());
    EXPECT_EQ(e->StartID(), 3);
    // Filling the widgets while loading must not count as a change.
    EXPECT_FALSE(e->OkButton()->isEnabled());
    EXPECT_GE(e->width(), 523);
    EXPECT_GE(e->height(), 402);

    e->NameEdit()->setText(QStringLiteral("Расход"));
    EXPECT_TRUE(e->OkButton()->isEnabled());
}

TEST_F(EditorTest, AWrongIDIsRefusedAndThePreviousNumberComesBack)
{
    // One text that is no number, one below the range and one above it; all take the same path.
    for (const QString &typed :
         {QStringLiteral("12a"), QStringLiteral("0"), QStringLiteral("70000")}) {
        SCOPED_TRACE(typed.toStdString());
        // Records add up over the rounds, and the count of 1 below holds just for a fresh list.
        scopix::MessageScript::clear();
        auto e = AnalogEditor(3, 1);
        e->show();
        TypeID(*e, typed);
        e->OkButton()->click();
        ASSERT_EQ(records().size(), 1);
        EXPECT_EQ(records()[0].text,
                  QStringLiteral("Неправильно указан идентификатор паспорта. Выставлено "
                                 "предыдущее значение идентификатора"));
        EXPECT_EQ(records()[0].icon, QMessageBox::Critical);
        // Typing left the field's Value() at 3, and that is the number put back.
        EXPECT_EQ(e->IDField()->Text(), QStringLiteral("3"));
        EXPECT_NE(e->result(), QDialog::Accepted);
        EXPECT_EQ(Analog(3)->ID, 3);
    }
}

TEST_F(EditorTest, AnIDOfTheSameKindIsRefusedOneOfTheOtherKindIsTaken)
{
    auto e = AnalogEditor(3, 1);
    TypeID(*e, QStringLiteral("5"));
    e->OkButton()->click();
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].text, QStringLiteral("Паспорт с идентификатром 5 уже существует!"));
    EXPECT_EQ(e->result(), 0);

    // Drops the duplicate message, so that the empty list below speaks for the discrete editor
    // alone.
    scopix::MessageScript::clear();
    TDigitParamInfo *d = store.GetDigitPassp(4, 9);
    TFormDigitPassport digit(store, 4, d, 0, &nav);
    TypeID(digit, QStringLiteral("3")); // an analog passport has it
    digit.OkButton()->click();
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(digit.result(), QDialog::Accepted);
    EXPECT_EQ(d->ID, 3);
}

TEST_F(EditorTest, AlarmZoneDrivesThePreAlarmZoneAndSavingCopiesTheBorders)
{
    TAnalogParamInfo *p = Analog(2);
    // The values are use, upper border, lower border.
    p->CrashBorder = {true, 90, 10};
    p->PreCrashBorder = {true, 80, 20};
    auto e = AnalogEditor(2, 0);
    // Despite its name, this is the Base colour, the background of an enabled field; a locked one
    // takes Midlight.
    const QColor window = e->palette().color(QPalette::Base);
    const QColor light = e->palette().color(QPalette::Midlight);
    EXPECT_TRUE(e->PreCrashUp()->isEnabled());
    EXPECT_EQ(e->PreCrashUp()->palette().color(QPalette::Base), window);

    e->CrashUse()->setChecked(false);
    EXPECT_FALSE(e->PreCrashUse()->isChecked());
    EXPECT_FALSE(e->PreCrashUse()->isEnabled());
    // The casts give the list one element type, as the widgets are of different classes.
    for (QWidget *w :
         {static_cast<QWidget *>(e->CrashUp()), static_cast<QWidget *>(e->CrashDown()),
          static_cast<QWidget *>(e->PreCrashUp()), static_cast<QWidget *>(e->PreCrashDown())}) {
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->palette().color(QPalette::Base), light);
    }
    // Switching the alarm on again unlocks the pre-alarm's check box but does not tick it, so its
    // borders stay locked.
    e->CrashUse()->setChecked(true);
    EXPECT_TRUE(e->PreCrashUse()->isEnabled());
    EXPECT_FALSE(e->PreCrashUp()->isEnabled());
    e->CrashUse()->setChecked(false);

    e->OkButton()->click();
    ASSERT_EQ(e->result(), QDialog::Accepted);
    EXPECT_FALSE(p->CrashBorder.IsUse);
    EXPECT_FALSE(p->PreCrashBorder.IsUse);
    // An unused pre-alarm zone is saved with the alarm's borders: 80 and 20 have become 90 and 10.
    EXPECT_EQ(p->PreCrashBorder.UpBorder, 90);
    EXPECT_EQ(p->PreCrashBorder.DownBorder, 10);
}

TEST_F(EditorTest, AskingTheServerLocksTheConfiguredRights)
{
    auto e = AnalogEditor(1, 0);
    const QColor light = e->palette().color(QPalette::Midlight);
    e->RequestServer()->setChecked(true);
    for (QWidget *w :
         {static_cast<QWidget *>(e->ReadAccess()), static_cast<QWidget *>(e->WriteAccess()),
          static_cast<QWidget *>(e->TagUp()), static_cast<QWidget *>(e->TagDown())})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(e->TagUp()->palette().color(QPalette::Base), light);
    // The lock must work both ways, not just on the first switch.
    e->RequestServer()->setChecked(false);
    EXPECT_TRUE(e->ReadAccess()->isEnabled());
    EXPECT_TRUE(e->TagDown()->isEnabled());
}

TEST_F(EditorTest, StoreCutsTheTexts)
{
    auto e = AnalogEditor(1, 0);
    // Ten letters and not in the unit list; the first eight are stored.
    e->MeasureBox()->setCurrentText(QStringLiteral("миллиметры"));
    e->TagEdit()->setText(QString(300, QLatin1Char('t')));
    e->CipherEdit()->setText(QString(20, QLatin1Char('c')));
    e->ProcessType()->button(2)->setChecked(true);
    // SetValue raises no Edited. OK is already enabled by the text changes above, and click() on a
    // disabled button would do nothing.
    e->IDField()->SetValue(4);
    e->OkButton()->click();
    ASSERT_EQ(e->result(), QDialog::Accepted);
    // Taken from the editor, because the passport now has ID 4 and a lookup by 1 would miss it.
    TAnalogParamInfo *p = e->Passport();
    EXPECT_EQ(p->ID, 4);
    EXPECT_EQ(p->Measure, QStringLiteral("миллимет"));
    EXPECT_EQ(p->TagName.size(), 250);
    EXPECT_EQ(p->PasspCipher.size(), 16);
    EXPECT_EQ(p->ProcessType, 2);
    // StartID keeps the ID the passport was loaded with, even after the save changed it.
    EXPECT_EQ(e->StartID(), 1);
}

TEST_F(EditorTest, SpinButtonsOfTheIDField)
{
    auto e = AnalogEditor(3, 1);
    // 4 is the gap between the taken 3 and 5, so it is reached from both sides. Going down from 3
    // finds 2 and 1 taken and leaves the text alone.
    e->IDField()->stepBy(1);
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("4"));
    EXPECT_TRUE(e->OkButton()->isEnabled());
    e->IDField()->SetValue(5);
    e->IDField()->stepBy(-1);
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("4"));
    e->IDField()->SetValue(3);
    e->IDField()->stepBy(-1);
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("3"));
}

TEST_F(EditorTest, PageDownAndUpWalkTheRows)
{
    auto e = AnalogEditor(3, 1);
    e->show();
    QTest::keyClick(e->CipherEdit(), Qt::Key_PageDown);
    EXPECT_EQ(e->Row(), 2);
    EXPECT_EQ(e->Passport(), Analog(5));
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("5"));
    EXPECT_EQ(e->StartID(), 5);
    // The old row is deselected before the new one is selected.
    EXPECT_EQ(nav.calls, (QStringList{"-1", "+2"}));
    // The last row: nothing happens.
    EXPECT_FALSE(e->Navigate(1));
    EXPECT_EQ(e->Row(), 2);

    // The ID field takes Page Up for itself otherwise.
    QTest::keyClick(e->IDField(), Qt::Key_PageUp);
    // The second press; together they lead from row 2 to row 0. A spin box would normally use this
    // key to step its number, so the editor has to catch it first.
    QTest::keyClick(e->IDField(), Qt::Key_PageUp);
    EXPECT_EQ(e->Row(), 0);
    EXPECT_EQ(e->IDField()->Text(), QStringLiteral("1"));
    // Cleared so that the check below covers the refused move alone: without a neighbour no
    // selection call may be made.
    nav.calls.clear();
    EXPECT_FALSE(e->Navigate(-1));
    EXPECT_TRUE(nav.calls.isEmpty());
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(EditorTest, ChangedDataAsksBeforeMoving)
{
    auto e = AnalogEditor(3, 1);
    e->CipherEdit()->setText(QStringLiteral("edited"));

    // The answer must be queued before Navigate, which asks and returns within the one call.
    pushAnswer(QMessageBox::No);
    EXPECT_FALSE(e->Navigate(1));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].caption, QStringLiteral("Внимание"));
    EXPECT_EQ(records()[0].text,
              QStringLiteral("Данные были изменены. Продолжить просмотр без сохранения?"));
    EXPECT_EQ(records()[0].icon, QMessageBox::Question);
    EXPECT_EQ(e->Row(), 1);
    EXPECT_EQ(e->CipherEdit()->text(), QStringLiteral("edited"));
    // The question comes before any selection change, so a No leaves the list as it was.
    EXPECT_TRUE(nav.calls.isEmpty());

    pushAnswer(QMessageBox::Yes);
    EXPECT_TRUE(e->Navigate(1));
    EXPECT_EQ(e->Row(), 2);
    EXPECT_EQ(e->CipherEdit()->text(), QStringLiteral("A5"));
    // Loading the next passport resets the changed state.
    EXPECT_FALSE(e->OkButton()->isEnabled());
    // Moving on with Yes drops the edit; it never reaches the record.
    EXPECT_EQ(Analog(3)->PasspCipher, QStringLiteral("A3"));
}

TEST_F(EditorTest, DiscreteEditorRoundTripAndCancelSkipsValidation)
{
    TDigitParamInfo *d = store.GetDigitPassp(4, 5);
    d->RequestServer = 2;
    d->ValueInError = 1;
    d->InvertsOuts = true;
    {
        // The scope ends the first editor before the record is checked and a second one is opened
        // on it.
        TFormDigitPassport e(store, 4, d, 0, &nav);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Свойства дискретного параметра"));
        EXPECT_EQ(e.Access()->checkedId(), 2);
        // The trailing space belongs to the button's text.
        EXPECT_EQ(e.Access()->button(2)->text(), QStringLiteral("По записи "));
        EXPECT_EQ(e.ValueInError()->checkedId(), 1);
        EXPECT_TRUE(e.InvertsOuts()->isChecked());
        EXPECT_FALSE(e.OkButton()->isEnabled());
        e.Access()->button(3)->setChecked(true);
        EXPECT_TRUE(e.OkButton()->isEnabled());
        e.ValueInError()->button(2)->setChecked(true);
        e.InvertsOuts()->setChecked(false);
        e.OkButton()->click();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(d->RequestServer, 3);
    EXPECT_EQ(d->ValueInError, 2);
    EXPECT_FALSE(d->InvertsOuts);

    TFormDigitPassport e(store, 4, d, 0, &nav);
    e.show();
    // Puts a text in the field that OK would refuse. Escape must close the dialog without a
    // message and without touching the record.
    e.IDField()->findChild<QLineEdit *>()->setText(QStringLiteral("12a"));
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_EQ(e.result(), QDialog::Rejected);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(d->ID, 5);
}

} // namespace
