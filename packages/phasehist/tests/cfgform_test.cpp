// The property dialog: what it loads, what Apply writes, the frames that the
// passport count switches, the colour tags, and what the dialog answers.

#include "fakehost.h"
#include "phasehist.h"
#include "phasehistcfgform.h"
#include "phasehistservices.h"
#include "selpasspframe.h"

#include "qtgtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace phasehist;

namespace {

TPasspHead Head(int n)
{
    return TPasspHead::make(0, PasspTypeAnalog, 2, static_cast<std::uint16_t>(n));
}

// Runs the property dialog against a fake host. The services live in a process-wide static, so
// SetUp fills them from this fixture's host and TearDown clears them before that host is
// destroyed; otherwise the next test would find dangling pointers.
class PhaseHistDialog : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QueryHostServices(&host)); }
    void TearDown() override { HostServices() = {}; }

    void open(bool isNew)
    {
        // The form is driven directly here, without a modal loop, so a test can call its handlers
        // and read its widgets between steps.
        form = std::make_unique<TPhaseHistCfgForm>();
        form->Setup(&obj, isNew);
        form->FormShow();
    }
    // Runs the object's own dialog, acting on it once it is up.
    bool runDialog(bool isNew, const std::function<void(TPhaseHistCfgForm &)> &act)
    {
        // One test runs several dialogs on the same host, so the wait below compares with the
        // count at this moment instead of with zero.
        const int before = host.selections;
        // The timer has to be armed before ShowEditWindow, which does not return until the dialog
        // closes. The callback then runs inside the dialog's event loop, while the captured locals
        // are still alive.
        QTimer::singleShot(20, [&] {
            auto *f = qobject_cast<TPhaseHistCfgForm *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            // A new object's dialog opens the passport selection first.
            EXPECT_TRUE(!isNew || QTest::qWaitFor([&] { return host.selections > before; }));
            act(*f);
        });
        return obj.ShowEditWindow(isNew, 30, 30);
    }

    // Members are destroyed in reverse order: the form goes first, then the object it edits, then
    // the host.
    FakeHost host;
    TPhaseHist obj;
    std::unique_ptr<TPhaseHistCfgForm> form;
};

} // namespace

// Values are chosen to differ from the object's defaults, so a widget that was never loaded shows
// up. The second half changes three settings and checks that the untouched ones come back from
// Apply as they were.
TEST_F(PhaseHistDialog, LoadsTheObjectAndApplyWritesItBack)
{
    obj.setTransparent(false);
    obj.setBkColor(0x112233);
    obj.setBorder(false);
    obj.setPasspQuan(3);
    obj.setShowAlarms(true);
    obj.setMaxValue(250.0);
    for (int i = 0; i < MaxPassps; ++i)
        obj.passpHeadObj(i)->SetHead(Head(10 + i));
    open(false);
    EXPECT_EQ(form->windowTitle(), "Свойства многофазной диаграммы");
    EXPECT_FALSE(form->TransparentCheckBox->isChecked());
    EXPECT_TRUE(form->BkColorButton->isEnabled());
    // The check box is the inverse of the property: border false loads as checked, and the border
    // colour controls are then disabled.
    EXPECT_TRUE(form->NoBorderCheckBox->isChecked());
    EXPECT_FALSE(form->BorderColorButton->isEnabled());
    EXPECT_FALSE(form->BorderColorShape->isEnabled());
    EXPECT_TRUE(form->QuanRadioButtons[2]->isChecked());
    // Passport 4 lies beyond the count of 3 set above, yet its head is loaded into its frame all
    // the same.
    EXPECT_EQ(form->SelPasspFrames[3]->PasspHead(), Head(13));
    // Colours are in Windows order with red in the low byte, so 0x008000 is the default green of
    // the first segment.
    EXPECT_EQ(form->SelPasspFrames[0]->ColorShape->color(), 0x008000);
    EXPECT_EQ(form->MaxValueRxSpinEdit->value(), 250.0);
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    EXPECT_FALSE(form->StartTimer.isActive());
    EXPECT_EQ(form->SelPasspFrames[0]->KindFilter(), PasspTypeAnalog);

    form->TransparentCheckBox->click();
    form->QuanRadioButtons[1]->click();
    // Zero is accepted by the spin box and becomes 500 when Apply passes it to the object.
    form->MaxValueRxSpinEdit->setValue(0);
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    form->ApplyButton->click();
    EXPECT_TRUE(form->Applied());
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    EXPECT_TRUE(obj.transparent());
    // Making the object transparent must not lose the background colour, which is needed again
    // once transparency is turned off.
    EXPECT_EQ(obj.bkColor(), 0x112233);
    EXPECT_FALSE(obj.border());
    EXPECT_EQ(obj.passpQuan(), 2);
    EXPECT_TRUE(obj.showAlarms());
    EXPECT_EQ(obj.maxValue(), 500.0) << "0 goes through the setter";
    EXPECT_EQ(obj.passpHeadObj(3)->Head(), Head(13));
}

// Each count enables the frames below it: with quan 2, frames 0 and 1 are enabled and 2 and 3 are
// not. Disabling a frame must leave its passport in place, so that raising the count later brings
// it back.
TEST_F(PhaseHistDialog, OnePassportDisablesFramesTwoToFourAndKeepsTheirPassports)
{
    obj.setPasspQuan(4);
    for (int i = 0; i < MaxPassps; ++i)
        obj.passpHeadObj(i)->SetHead(Head(20 + i));
    open(false);
    for (int quan = 1; quan <= 4; ++quan) {
        SCOPED_TRACE(quan);
        form->QuanRadioButtons[static_cast<size_t>(quan - 1)]->click();
        for (int i = 0; i < MaxPassps; ++i) {
            TSelPasspFrame *f = form->SelPasspFrames[static_cast<size_t>(i)];
            EXPECT_EQ(f->isEnabled(), i < quan) << i;
            EXPECT_EQ(f->ChooseButton()->isEnabled(), i < quan) << i;
            EXPECT_EQ(f->ColorButton->isEnabled(), i < quan) << i;
        }
    }
    // The loop ended with all four frames enabled, so this returns to one passport before
    // applying.
    form->QuanRadioButtons[0]->click();
    form->ApplyButtonClick();
    EXPECT_EQ(obj.passpQuan(), 1);
    for (int i = 0; i < MaxPassps; ++i)
        EXPECT_EQ(obj.passpHeadObj(i)->Head(), Head(20 + i));
}

// Tags 1 to 4 stand for the passport swatches, 5 for the background and 6 for the border; the
// array below is in that order, so tag n is shapes[n - 1].
TEST_F(PhaseHistDialog, ColourTagsPickTheirSwatch)
{
    open(false);
    const std::function<TColorShape *()> shapes[] = {
        [&] { return form->SelPasspFrames[0]->ColorShape; },
        [&] { return form->SelPasspFrames[1]->ColorShape; },
        [&] { return form->SelPasspFrames[2]->ColorShape; },
        [&] { return form->SelPasspFrames[3]->ColorShape; },
        [&] { return form->BkColorShape; },
        [&] { return form->BorderColorShape; },
    };
    // An empty pickedColor makes the fake colour dialog act as if the user cancelled it.
    host.pickedColor.reset();
    form->ColorClick(2);
    EXPECT_EQ(host.colorStarts, QList<TColor>({0x00FFFF})) << "starts at the swatch's colour";
    EXPECT_FALSE(form->ApplyButton->isEnabled()) << "a cancelled choice changes nothing";
    for (int tag = 1; tag <= 6; ++tag) {
        SCOPED_TRACE(tag);
        // Each tag gets a colour of its own, such as 0x030303 for tag 3, that matches no default
        // and no earlier pick. The inner loop can therefore prove that the tagged swatch changed
        // and the other five did not take its colour.
        host.pickedColor = static_cast<TColor>(0x010101 * tag);
        form->ColorClick(tag);
        for (int other = 1; other <= 6; ++other)
            EXPECT_EQ(shapes[other - 1]()->color() == 0x010101 * tag, other == tag) << other;
    }
    // A mouse release on a swatch acts as its button.
    host.pickedColor = 0x00ABCDEF;
    TColorShape *bk = form->BkColorShape;
    // The object starts transparent, and a disabled swatch would receive no mouse release.
    // setChecked emits no clicked signal, so the handler is called by hand.
    form->TransparentCheckBox->setChecked(false);
    form->TransparentCheckBoxClick();
    form->show();
    QTest::mouseClick(bk, Qt::LeftButton);
    EXPECT_EQ(bk->color(), 0x00ABCDEF);
    form->ApplyButtonClick();
    EXPECT_EQ(obj.bkColor(), 0x00ABCDEF);
    // The index is zero-based while the tags start at one: color(3) is the fourth segment, given
    // 0x040404 under tag 4.
    EXPECT_EQ(obj.color(3), 0x040404);
    EXPECT_EQ(obj.borderColor(), 0x060606);
}

// The cases share one object and run in order, so changes made by one are present in the next. The
// answer is true when settings were written at some point in the dialog, by Apply or OK, and for a
// new object accepted without a change.
TEST_F(PhaseHistDialog, AnswersWhetherSettingsWereApplied)
{
    const struct
    {
        const char *name;
        bool isNew;
        std::function<void(TPhaseHistCfgForm &)> act;
        bool answer;
    } cases[] = {
        {"unchanged OK", false, [](TPhaseHistCfgForm &f) { f.OKButton->click(); }, false},
        {"Cancel", false, [](TPhaseHistCfgForm &f) { f.CancelButton->click(); }, false},
        {"a change, OK", false,
         [](TPhaseHistCfgForm &f) {
             // A click toggles the box, so this is a change whatever value the object holds at
             // this point.
             f.ShowAlarmsCheckBox->click();
             f.OKButton->click();
         },
         true},
        {"Apply, then Cancel", false,
         [](TPhaseHistCfgForm &f) {
             f.QuanRadioButtons[3]->click();
             f.ApplyButton->click();
             f.CancelButton->click();
         },
         true},
        {"a new object, OK", true, [](TPhaseHistCfgForm &f) { f.OKButton->click(); }, true},
        {"a new object, Cancel", true, [](TPhaseHistCfgForm &f) { f.CancelButton->click(); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runDialog(c.isNew, c.act), c.answer);
    }
    // The fourth case applied a count of 4 before cancelling, and the two later cases do not touch
    // it.
    EXPECT_EQ(obj.passpQuan(), 4) << "what Apply wrote stays after Cancel";
}

TEST_F(PhaseHistDialog, ANewObjectOpensThePassportSelectionAtOnce)
{
    // The fake's passport selection answers with this head, which is expected to land in the first
    // passport.
    host.pickedPassp = Head(42);
    QString title;
    bool applyEnabled = false;
    EXPECT_TRUE(runDialog(true, [&](TPhaseHistCfgForm &f) {
        // The title and button state are copied out here because they must be read while the
        // dialog is still up.
        title = f.windowTitle();
        applyEnabled = f.ApplyButton->isEnabled();
        f.OKButton->click();
    }));
    EXPECT_EQ(title, "Новая многофазная гистограмма");
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(host.selections, 1);
    EXPECT_EQ(obj.passpHeadObj(0)->Head(), Head(42));

    // The selection cancelled: OK still keeps the new object.
    host.pickedPassp.reset();
    TPhaseHist fresh;
    // runDialog works on the fixture's own object, so the steps are written out for this second
    // one. The host goes on counting from the first dialog, hence 2.
    QTimer::singleShot(20, [this] {
        auto *f = qobject_cast<TPhaseHistCfgForm *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([this] { return host.selections == 2; }));
        f->OKButton->click();
    });
    EXPECT_TRUE(fresh.ShowEditWindow(true, 0, 0));
    EXPECT_EQ(host.selections, 2);
}

TEST_F(PhaseHistDialog, NoCaptionIsCutOff)
{
    // Demo passports, so that the frames show what a user sees.
    const char *demo[][2] = {{"TK1", "Температура воды в котле"},
                             {"PK1", "Давление в котле"},
                             {"LK1", "Уровень воды в котле"},
                             {"FN1", "Расход насоса"}};
    for (int i = 0; i < MaxPassps; ++i) {
        // The fake looks up passport details by number, so entry i + 1 answers for Head(i + 1) set
        // below.
        TPasspInfo info;
        info.PasspTypeName = QStringLiteral("Аналоговый");
        info.Cipher = QString::fromUtf8(demo[i][0]);
        info.PasspName = QString::fromUtf8(demo[i][1]);
        host.infos[i + 1] = info;
        obj.passpHeadObj(i)->SetHead(Head(i + 1));
    }
    obj.setPasspQuan(3);
    open(true);
    // Widget widths are final only after the form is shown and the event loop has run the layouts.
    form->show();
    QTest::qWait(20);
    // SCOPIX_GRAB_DIR set: the dialog is kept as a picture for a look at it.
    const QString grabDir = qEnvironmentVariable("SCOPIX_GRAB_DIR");
    EXPECT_TRUE(grabDir.isEmpty() || form->grab().save(grabDir + "/phasehist-dialog.png"));
    for (auto *w : form->findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        // A wrapping label may be narrower than its hint without losing text, and a hidden widget
        // may not have been laid out, so both are skipped.
        if (text.isEmpty() || !w->isVisible() ||
            (qobject_cast<QLabel *>(w) && qobject_cast<QLabel *>(w)->wordWrap()))
            continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
    }
    // A group box paints its title itself, so the loop over labels and buttons does not cover it.
    // The extra 8 pixels leave room beside the text.
    for (auto *box : form->findChildren<QGroupBox *>())
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->title()) + 8)
            << box->title().toStdString();
}
