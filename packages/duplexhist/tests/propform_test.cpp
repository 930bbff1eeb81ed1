// The property dialog: the style table, the picture fallback, the coupled
// middle-value fields, the sample value, Apply and the one rule of its answer.

#include "fixture.h"
#include "jqhistogramprop.h"
#include "messages.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using duplexhist::WinColor;
using Form = TJQHistogramPropForm;

// Gives the tests two ways into the dialog: open() sets up a form without a modal loop, so
// handlers can be called directly, and runDialog() goes through the object's own ShowEditWindow to
// get its answer. Both work on the hist and host of the base fixture.
class PropFormTest : public HistogramTest
{
protected:
    void SetUp() override
    {
        HistogramTest::SetUp();
        scopix::MessageScript::enable();
        // The record of message boxes outlives a single test, so it is emptied before and after; a
        // test that counts boxes would otherwise see those of an earlier one.
        scopix::MessageScript::clear();
        hist.SetAdjustMode();
    }
    void TearDown() override
    {
        scopix::MessageScript::clear();
        HistogramTest::TearDown();
    }
    Form &open(bool isNew = false)
    {
        // A second call destroys the previous form, so a reference returned by an earlier open()
        // must not be used after it.
        form = std::make_unique<Form>();
        form->InitForm(10, 10, isNew, &hist);
        return *form;
    }
    // Runs the object's own dialog, acting on it once it is up.
    bool runDialog(bool isNew, const std::function<void(Form &)> &act)
    {
        // Taken before the dialog starts, because the wait below needs to see the count rise above
        // it.
        const int before = host.selections;
        // The timer is queued first since ShowEditWindow returns only after the dialog has closed;
        // it fires inside the modal loop. For the same reason the captured references to locals
        // stay valid, and act has to close the dialog or the test hangs.
        QTimer::singleShot(20, [&] {
            auto *f = qobject_cast<Form *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            // A new object's dialog opens the passport selection first.
            EXPECT_TRUE(!isNew || QTest::qWaitFor([&] { return host.selections > before; }));
            act(*f);
        });
        return hist.ShowEditWindow(isNew, 30, 30);
    }
    static void choose(QComboBox *box, int entry, const std::function<void()> &handler)
    {
        // Setting the index from code does not emit activated(), the signal of a user's choice, so
        // the handler is called by hand.
        box->setCurrentIndex(entry);
        handler();
    }
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = work.filePath(name);
        // The QFile is closed when it goes out of scope, so the data is on disk by the time the
        // caller hands the path on.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    static QImage Picture()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(10, 20, 30));
        return image;
    }

    // InitForm was given the address of hist; members of this class are destroyed before those of
    // the base fixture.
    std::unique_ptr<Form> form;
    QTemporaryDir work;
};

} // namespace

TEST_F(PropFormTest, TheStyleTable)
{
    // The object already has a picture, so entry 4 can use it without asking the host for a file;
    // the empty request list at the end checks this.
    hist.setBarBitmap(Picture());
    Form &f = open();
    // Three different values, so a swatch read from the wrong index shows in the colour of the
    // sample.
    f.ColorPanels[0]->setColor(0x000011);
    f.ColorPanels[1]->setColor(0x000022);
    f.ColorPanels[2]->setColor(0x000033);
    const struct
    {
        int entry;
        bool swatchesShown;
        int enabled; // swatches enabled, from the first
        WinColor color1;
        int style;
        bool picture;
    } cases[] = {
        {0, true, 0, WinColor(DuplexHost::AlarmColor(4)), TJQProgressBar::cs1Color, false},
        {1, true, 1, 0x000011, TJQProgressBar::cs1Color, false},
        {2, true, 2, 0x000011, TJQProgressBar::cs2Colors, false},
        {3, true, 3, 0x000011, TJQProgressBar::cs3Colors, false},
        {4, false, 0, 0xFFFFFF, TJQProgressBar::cs1Color, true},
    };
    // isVisible() is true only when the parents are shown as well, so without this the visibility
    // checks would all see false.
    f.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Switched off before each choice, so the check at the end of the loop proves that this
        // very entry enabled it again.
        f.ApplyBitBtn->setEnabled(false);
        choose(f.ColorComboBox, c.entry, [&] { f.ColorComboBoxChange(); });
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.ColorPanels[i]->isVisible(), c.swatchesShown) << i;
            EXPECT_EQ(f.ColorButtons[i]->isVisible(), c.swatchesShown) << i;
            // Hidden swatches keep what they had.
            EXPECT_TRUE(!c.swatchesShown || f.ColorButtons[i]->isEnabled() == (i < c.enabled)) << i;
        }
        EXPECT_EQ(f.BitmapButton->isVisible(), !c.swatchesShown);
        EXPECT_EQ(f.Example()->barColor1(), c.color1);
        EXPECT_EQ(f.Example()->barColorStyle(), c.style);
        EXPECT_EQ(!f.Example()->barBitmap().isNull(), c.picture);
        EXPECT_TRUE(f.ApplyBitBtn->isEnabled());
    }
    // The host was never asked for an image, and the third swatch still reaches the sample
    // although the last entry hid the swatches.
    EXPECT_TRUE(host.imageRequests.isEmpty()) << "the object's picture was taken";
    EXPECT_EQ(f.Example()->barColor3(), 0x000033);
}

TEST_F(PropFormTest, APictureThatCannotBeLoadedFallsBackToThreeColours)
{
    // This object has no picture of its own, so entry 4 has to ask the host, and with no file
    // picked the answer counts as a cancel. The entry goes back to 3 without a message.
    Form &f = open();
    // The selection cancelled.
    choose(f.ColorComboBox, 4, [&] { f.ColorComboBoxChange(); });
    EXPECT_EQ(host.imageRequests, QStringList({"|Bitmaps (*.bmp)|*.bmp|Выберите изображение|"}));
    EXPECT_EQ(f.ColorComboBox->currentIndex(), 3);
    EXPECT_EQ(f.Example()->barColorStyle(), TJQProgressBar::cs3Colors);
    EXPECT_TRUE(scopix::MessageScript::records().isEmpty());

    // A file that is no picture.
    host.pickedImage = writeFile("broken.bmp", "BM not a bitmap");
    choose(f.ColorComboBox, 4, [&] { f.ColorComboBoxChange(); });
    const auto boxes = scopix::MessageScript::records();
    // Just one box for the broken file and none from the cancel before it; the size is asserted
    // because the next lines index the list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, "Ошибка !");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].text.startsWith("Ошибка при загрузке изображения из файла '" +
                                         *host.pickedImage + "'\n\r("))
        << boxes[0].text.toStdString();
    EXPECT_EQ(f.ColorComboBox->currentIndex(), 3);
    EXPECT_TRUE(f.Example()->barBitmap().isNull());

    // A real picture, applied, then one colour applied: the picture is gone.
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        Picture().save(&buffer, "BMP");
    }
    host.pickedImage = writeFile("good.bmp", bmp);
    choose(f.ColorComboBox, 4, [&] { f.ColorComboBoxChange(); });
    EXPECT_EQ(f.ColorComboBox->currentIndex(), 4);
    // Apply is what carries the choice from the sample to the object. The object marks the picture
    // with the style number 3, while the sample uses cs1Color together with a bitmap.
    f.ApplyBitBtnClick();
    EXPECT_FALSE(hist.barBitmap().isNull());
    EXPECT_EQ(int(hist.barColorStyle()), 3) << "a value past the three styles";
    choose(f.ColorComboBox, 1, [&] { f.ColorComboBoxChange(); });
    f.ApplyBitBtnClick();
    EXPECT_TRUE(hist.barBitmap().isNull());
    EXPECT_EQ(hist.barColorStyle(), TJQProgressBar::cs1Color);
}

TEST_F(PropFormTest, TheMiddleValueFollowsThePassportScale)
{
    // Outside the new scale: the percent stays, the value follows it.
    host.scale = std::pair(0.0f, 200.0f);
    // 250 lies above the end of 200, so the stored 75 % decides: 200 * 75 / 100 = 150.
    hist.setDMid(250);
    Form &f = open();
    EXPECT_EQ(f.Example()->dMax(), 200.0);
    EXPECT_DOUBLE_EQ(f.Example()->dMid(), 150.0);
    EXPECT_EQ(f.Example()->midl(), 75);
    EXPECT_EQ(f.MidlValueV->value(), 150.0);
    EXPECT_EQ(f.MidlValueP->value(), 75);

    // Within it: the percent follows the value.
    hist.setDMid(50);
    open();
    EXPECT_EQ(form->MidlValueP->value(), 25);
    EXPECT_DOUBLE_EQ(form->Example()->dMid(), 50.0);
}

TEST_F(PropFormTest, ATypedMiddleValueIsKeptWhenThePercentStays)
{
    host.scale = std::pair(0.0f, 100.0f);
    hist.setMidl(57);
    hist.setDMid(57);
    Form &f = open();
    // 57.3 rounds to 57 %, the percent already shown, so nothing writes the value back and the
    // typed decimals survive.
    f.MidlValueV->setValue(57.3);
    EXPECT_DOUBLE_EQ(f.Example()->dMid(), 57.3);
    EXPECT_EQ(f.MidlValueP->value(), 57);
    // A new percent rewrites the value from it.
    f.MidlValueV->setValue(60.4);
    EXPECT_EQ(f.MidlValueP->value(), 60);
    EXPECT_DOUBLE_EQ(f.Example()->dMid(), 60.0);
    EXPECT_EQ(f.MidlValueV->value(), 60.0);
    // Past the scale: held at its ends.
    f.MidlValueV->setValue(500);
    EXPECT_EQ(f.MidlValueV->value(), 100.0);
    EXPECT_EQ(f.MidlValueP->value(), 100);
    f.MidlValueV->setValue(-3);
    EXPECT_EQ(f.MidlValueV->value(), 0.0);
    EXPECT_EQ(f.MidlValueP->value(), 0);
    f.ApplyBitBtnClick();
    EXPECT_EQ(hist.dMid(), 0.0);
    EXPECT_EQ(hist.midl(), 0);
}

TEST_F(PropFormTest, EqualBordersMapOneUnitAbove)
{
    host.scale = std::pair(5.0f, 5.0f);
    hist.setDMid(50);
    Form &f = open();
    // With no width between the borders the scale is taken as 5 to 6. The old value 50 lies
    // outside it, so the percent is kept: 5 + 0.75 = 5.75. A typed 5.5 is then half of that unit,
    // 50 %.
    EXPECT_DOUBLE_EQ(f.Example()->dMid(), 5.75) << "75 % of one unit above the border";
    f.MidlValueV->setValue(5.5);
    EXPECT_EQ(f.MidlValueP->value(), 50);
    EXPECT_DOUBLE_EQ(f.Example()->dMid(), 5.5);
}

TEST_F(PropFormTest, TheSampleValue)
{
    // Without a scale, or with both ends 0, the sample is the number that fills the format: 7
    // digits with 2 decimals give 99999.99. Otherwise it is a scale end, and the cases fit a
    // choice by text length: -1000.00 is longer than 10.00, 250.00 longer than 0.00, and 10.00
    // ties with 90.00, where the lower end is used.
    const struct
    {
        std::optional<std::pair<float, float>> scale;
        int precision, digits;
        double sample;
    } cases[] = {
        {std::nullopt, 7, 2, 99999.99},         {std::nullopt, 7, 0, 9999999.0},
        {std::pair(0.0f, 0.0f), 5, 1, 9999.9},  {std::pair(-1000.0f, 10.0f), 7, 2, -1000.0},
        {std::pair(0.0f, 250.0f), 7, 2, 250.0}, {std::pair(10.0f, 90.0f), 7, 2, 10.0},
        {std::pair(5.0f, 5.0f), 7, 2, 5.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        host.scale = c.scale;
        hist.setDPrecision(c.precision);
        hist.setDDigits(c.digits);
        Form &f = open();
        EXPECT_DOUBLE_EQ(f.SampleValue(), c.sample);
        EXPECT_DOUBLE_EQ(f.Example()->dValue(), c.sample);
    }
}

TEST_F(PropFormTest, TheFrameAndItsColours)
{
    Form &f = open();
    // The host answers the colour dialog with this value and records the colour that the dialog
    // started from.
    host.pickedColor = 0x123456;
    QTest::mouseDClick(f.BorderColorPanels[1], Qt::LeftButton);
    EXPECT_EQ(host.colorStarts, QList<TColor>({0xFFFFFF})) << "the second frame colour";
    EXPECT_EQ(f.Example()->borderColor2(), 0x123456);
    // With a single frame colour the picked 0x123456 gives way to 0x000000 in the sample, and
    // Apply writes that to the object too.
    choose(f.BorderComboBox, 1, [&] { f.BorderComboBoxChange(); });
    EXPECT_FALSE(f.BorderColorButtons[1]->isEnabled());
    EXPECT_EQ(f.Example()->borderColor2(), 0x000000);
    f.ApplyBitBtnClick();
    EXPECT_EQ(hist.borderColorStyle(), TJQHistogram::bcs1Color);
    EXPECT_EQ(hist.borderColor2(), 0x000000);
    choose(f.BorderComboBox, 0, [&] { f.BorderComboBoxChange(); });
    f.ApplyBitBtnClick();
    EXPECT_TRUE(hist.alarmBorder());
    EXPECT_EQ(hist.borderColor1(), WinColor(DuplexHost::AlarmColor(4)));
    // The frame is on at this point, so one click turns it off and takes the choice of frame style
    // with it.
    f.BorderCheckBox->click();
    EXPECT_FALSE(f.BorderComboBox->isEnabled());
    EXPECT_FALSE(f.Example()->showBorder());
}

TEST_F(PropFormTest, TextDirectionAndPassportAreApplied)
{
    host.pickedPassp = TPasspHead::make(0, PasspTypeAnalog, 3, 9);
    Form &f = open();
    f.SelectPasspFrame->ChoosePasspBitBtnClick();
    EXPECT_EQ(host.selections, 1);
    f.RadioButtons[1]->click();
    EXPECT_EQ(f.Example()->text(), TJQProgressBar::ptValue);
    EXPECT_FALSE(f.RadioButtons[2]->isChecked());
    // isHidden() is asked rather than isVisible() because this form is never shown; isVisible()
    // would be false for each of its widgets.
    EXPECT_FALSE(f.Precision->isHidden());
    // The number of decimals also governs the field for the middle value, so both have to change
    // together.
    f.Digits->setValue(1);
    EXPECT_EQ(f.MidlValueV->decimals(), 1);
    // The sample turns with the direction: it takes the panel's inner height less 6 pixels and a
    // width of 45.
    f.DirectionButtons[1]->click();
    EXPECT_EQ(f.Example()->height(), f.ExamplePanel->contentsRect().height() - 6);
    EXPECT_EQ(f.Example()->width(), 45);
    f.TextEdit->setText("T=");
    f.ApplyBitBtnClick();
    EXPECT_EQ(hist.passport(), *host.pickedPassp);
    EXPECT_EQ(hist.text(), TJQProgressBar::ptValue);
    EXPECT_EQ(hist.direction(), TJQProgressBar::pdVertical);
    EXPECT_EQ(hist.posTextPrefix(), "T=");
    EXPECT_EQ(hist.dDigits(), 1);
    EXPECT_EQ(f.windowTitle(), "Свойства дуплекс-гистограммы");
    EXPECT_FALSE(f.ApplyBitBtn->isEnabled());
}

TEST_F(PropFormTest, AnswersOkExactlyWhenTheObjectWasChanged)
{
    // The answer tells whether the object was changed, not which button closed the dialog: OK
    // without an edit gives false, while Cancel after Apply gives true. A new object confirmed
    // with OK counts as changed even without an edit. The cases share one object, so the texts "x"
    // and "y" differ to make each a real change.
    const struct
    {
        const char *name;
        bool isNew;
        std::function<void(Form &)> act;
        bool answer;
    } cases[] = {
        {"unchanged OK", false, [](Form &f) { f.OKBitBtn->click(); }, false},
        {"Cancel", false, [](Form &f) { f.CancelBitBtn->click(); }, false},
        {"Escape", false, [](Form &f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
        {"a change, OK", false,
         [](Form &f) {
             f.TextEdit->setText("x");
             f.OKBitBtn->click();
         },
         true},
        {"Apply, then Cancel", false,
         [](Form &f) {
             f.TextEdit->setText("y");
             f.ApplyBitBtn->click();
             f.CancelBitBtn->click();
         },
         true},
        {"a new object, OK", true, [](Form &f) { f.OKBitBtn->click(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runDialog(c.isNew, c.act), c.answer);
    }
    // "y" came in through Apply and must outlast both the Cancel after it and the new-object case
    // that ran last.
    EXPECT_EQ(hist.posTextPrefix(), "y");
    EXPECT_EQ(host.selections, 1) << "a new object opens the passport selection at once";
}

TEST_F(PropFormTest, ReopeningAfterApplyAndCancelKeepsTheAppliedMiddleValue)
{
    EXPECT_TRUE(runDialog(false, [](Form &f) {
        f.MidlValueV->setValue(30);
        f.ApplyBitBtn->click();
        f.CancelBitBtn->click();
    }));
    EXPECT_EQ(hist.dMid(), 30.0);
    EXPECT_EQ(hist.midl(), 30);
    double shown = 0;
    // The second run edits nothing and cancels, so it must answer false and leave the object as it
    // was; the value on show is copied out because the form is gone once the call returns.
    EXPECT_FALSE(runDialog(false, [&](Form &f) {
        shown = f.MidlValueV->value();
        f.CancelBitBtn->click();
    }));
    EXPECT_EQ(shown, 30.0);
    EXPECT_EQ(hist.dMid(), 30.0);
    EXPECT_EQ(hist.midl(), 30);
}

TEST_F(PropFormTest, NoCaptionIsCutOff)
{
    // A demo passport, so that the frame shows what a user sees.
    host.scale = std::pair(0.0f, 200.0f);
    host.typeName = QStringLiteral("Аналоговый");
    host.cipher = QStringLiteral("TK1");
    host.name = QStringLiteral("Температура воды в котле");
    hist.setText(TJQProgressBar::ptValue);
    open(true).show();
    // Lets pending events run, so that the layout has given the widgets their final sizes before
    // they are measured.
    QTest::qWait(20);
    // SCOPIX_GRAB_DIR set: the dialog is kept as a picture for a look at it.
    const QString grabDir = qEnvironmentVariable("SCOPIX_GRAB_DIR");
    EXPECT_TRUE(grabDir.isEmpty() || form->grab().save(grabDir + "/duplexhist-dialog.png"));
    // Labels that wrap are left out, as they can break a long text into lines; other widgets leave
    // the text empty and are skipped. Hidden widgets are skipped as well.
    for (auto *w : form->findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->wordWrap() ? QString() : l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty() || !w->isVisible())
            continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
    }
    // The title is measured by itself, with 8 pixels to spare for the box around it.
    for (auto *box : form->findChildren<QGroupBox *>())
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->title()) + 8)
            << box->title().toStdString();
    for (auto *combo : form->findChildren<QComboBox *>()) {
        EXPECT_TRUE(!combo->isVisible() || combo->width() >= combo->minimumSizeHint().width());
    }
}

TEST_F(PropFormTest, TheDialogTakesTheObjectsTransparencyAndTheMnemosBackground)
{
    QWidget mnemo;
    QPalette pal = mnemo.palette();
    pal.setColor(mnemo.backgroundRole(), QColor(1, 2, 3));
    mnemo.setPalette(pal);
    hist.setParent(&mnemo);
    // 204 of 255 is 0.8, the window opacity expected below.
    hist.AlphaBlendChanged(true, 204);
    double opacity = 0;
    QColor panel;
    EXPECT_FALSE(runDialog(false, [&](Form &f) {
        opacity = f.windowOpacity();
        panel = f.ExamplePanel->palette().color(QPalette::Window);
        f.CancelBitBtn->click();
    }));
    // mnemo is destroyed at the end of the test and deletes its children, so hist has to be
    // detached before that.
    hist.setParent(nullptr);
    EXPECT_NEAR(opacity, 0.8, 0.01);
    EXPECT_EQ(panel, QColor(1, 2, 3));
}
