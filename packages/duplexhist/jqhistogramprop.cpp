/*
 * Shows a modal editor for one duplex histogram, built around a preview gauge that mirrors each
 * edit before the histogram sees it. InitForm copies the histogram into the controls and the
 * preview, the control handlers change the preview and enable Apply, and ApplyBitBtnClick writes
 * the controls and parts of the preview back to the histogram. The middle value and its percent
 * are coupled: each handler derives the other field through the preview's scale and may call its
 * counterpart until the texts settle. Host dialogs for passports, colours, fonts and pictures come
 * from HostServices and are tested for null before this code calls them. InitForm has to run
 * before the event loop reaches the start timer, which opens the passport choice for a new object.
 */
#include "jqhistogramprop.h"

#include "duplexhistservices.h"
#include "jqhistogram.h"
#include "messages.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace duplexhist;

namespace duplexhist {

// A small sunken colour swatch that reports a left double click. It holds a WinColor and resolves
// it against the palette only while painting, so the stored value stays exactly what the setter
// got.
TColorPanel::TColorPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(21, 21);
}

void TColorPanel::setColor(WinColor v)
{
    m_color = v;
    update();
}

// A disabled swatch is filled with the plain window colour, so a colour the current style does not
// use is not shown. The stored colour is kept and comes back when the panel is enabled again.
void TColorPanel::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent starts its own: two painters
        // must not be active on one widget at the same time.
        QPainter p(this);
        p.fillRect(contentsRect(), isEnabled()
                                       ? ResolveColor(m_color, palette())
                                       : palette().color(QPalette::Disabled, QPalette::Window));
    }
    QFrame::paintEvent(event);
}

// Qt delivers no mouse events to a disabled widget, so the double click is available exactly when
// the swatch is enabled.
void TColorPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace duplexhist

namespace {

const QString Caption = QStringLiteral("Свойства гистограммы");
const QString NewCaption = QStringLiteral("Новая дуплекс-гистограмма");
const QString AppliedCaption = QStringLiteral("Свойства дуплекс-гистограммы");
constexpr QSize DesignedClient(493, 485);
// Pixels across the preview bar, whichever way it lies; layoutExample stretches only the other
// dimension.
constexpr int ExampleThickness = 45;
constexpr WinColor White = 0xFFFFFF;
// The state whose alarm colour the dialog shows.
constexpr std::uint8_t SampleAlarmState = 4;

// Indexes of ColorComboBox, used as numbers too. BarOne to BarThree equal the count of swatches in
// use, and the entry minus 1 is the bar style: BarTwo is 2, so two swatches are enabled and style
// 1 is set. Reordering the entries breaks both uses.
enum BarEntry { BarAlarm, BarOne, BarTwo, BarThree, BarPicture };
// Indexes of BorderComboBox. As with the bar entries, the value is the number of enabled swatches,
// and the value minus BorderOne is the stored border style.
enum BorderEntry { BorderAlarm, BorderOne, BorderTwo };
// Continues the tags passed to ColorButtonClick: 1 to 3 are the bar colours, 4 and 5 the frame
// colours.
constexpr int BackgroundTag = 6;
// The style an applied picture stores; the drawing does not consult it.
constexpr int PictureStyle = 3;

// The project's colour for the sample alarm state, or 0 when the host supplies no project info.
WinColor AlarmColor()
{
    ISXProjectInfo *info = HostServices().SXProjectInfo;
    return info ? static_cast<WinColor>(info->GetAlarmColor(SampleAlarmState)) : 0;
}

// Writes a field without its change signal; its handler runs only when the
// text changed, so the two middle fields do not round each other's values.
template <class Field, class Write, class Handler>
void WriteField(Field *field, const Write &write, const Handler &handler)
{
    // The text is compared, not the number, so a difference below the shown digits does not count.
    // A field at 50.00 that is given 50.001 still reads 50.00, and the handler stays out.
    const QString before = field->text();
    {
        // Without the block the field's own valueChanged would run the handler during the write,
        // and the call below would run it a second time.
        const QSignalBlocker block(field);
        write();
    }
    if (field->text() != before)
        handler();
}

// A swatch with its button in one row.
QHBoxLayout *SwatchRow(TColorPanel *panel, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    row->addWidget(panel);
    row->addWidget(button);
    return row;
}

} // namespace

TJQHistogramPropForm::TJQHistogramPropForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    // The font names are mapped before the dialog picks its own font by name a few lines below.
    MapWindowsFonts();
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/duplexhist/JQHistogram")));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    SelectPasspFrame = new TSelectPasspFrame(HostServices().SXPasspSel, this);
    PropertiesGroupBox = new QGroupBox(QStringLiteral(" Свойства дуплекс-гистограммы "), this);
    QWidget *pg = PropertiesGroupBox;

    // Style.
    GroupBox1 = new QGroupBox(QStringLiteral("Стиль"), pg);
    ColorComboBox = new QComboBox(GroupBox1);
    // The order of the items must match BarEntry, because the handlers cast the index directly.
    ColorComboBox->addItems({QStringLiteral("аварийные цвета"), QStringLiteral("одноцветная"),
                             QStringLiteral("двухцветная"), QStringLiteral("трёхцветная"),
                             QStringLiteral("изображение")});
    ColorComboBox->setCurrentIndex(BarThree);
    BackgroundColorPanel = new TColorPanel(GroupBox1);
    BackgroundColorButton = new QPushButton(QStringLiteral("Цвет фона"), GroupBox1);
    BitmapButton = new QPushButton(QStringLiteral("Выбрать изображение"), GroupBox1);
    // This button shares a row with the three swatches. ColorComboBoxChange shows either the
    // swatches or the button, never both.
    BitmapButton->hide();
    auto *styleTop = new QHBoxLayout;
    styleTop->addWidget(ColorComboBox, 1);
    styleTop->addSpacing(8);
    styleTop->addLayout(SwatchRow(BackgroundColorPanel, BackgroundColorButton));
    auto *styleColors = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *panel = new TColorPanel(GroupBox1);
        auto *button = new QPushButton(QStringLiteral("Цвет %1").arg(i + 1), GroupBox1);
        ColorPanels[static_cast<size_t>(i)] = panel;
        ColorButtons[static_cast<size_t>(i)] = button;
        styleColors->addLayout(SwatchRow(panel, button));
        // The index is captured by value and turned into a tag, 1 to 3 here and 4 or 5 for the
        // frame. Button and swatch lead to the same handler, so both ways of choosing a colour
        // behave alike.
        connect(button, &QPushButton::clicked, this, [this, i] { ColorButtonClick(i + 1); });
        connect(panel, &TColorPanel::doubleClicked, this, [this, i] { ColorButtonClick(i + 1); });
    }
    styleColors->addWidget(BitmapButton);
    styleColors->addStretch();
    auto *styleBox = new QVBoxLayout(GroupBox1);
    styleBox->addLayout(styleTop);
    styleBox->addLayout(styleColors);

    // Middle value.
    GroupBox3 = new QGroupBox(QStringLiteral("Граница перехода"), pg);
    Label2 = new QLabel(QStringLiteral("Процент"), GroupBox3);
    MidlValueP = new QSpinBox(GroupBox3);
    // The full int range lets any number into the field; MidlValuePChange then limits it to the
    // preview's own min and max, which a fixed range here could not follow.
    MidlValueP->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    MidlValueP->setValue(75);
    // The percent is for display: the user enters the value, and the percent is written by code
    // through showMidlP.
    MidlValueP->setEnabled(false);
    MidlValueP->setReadOnly(true);
    MidlValueP->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Label1 = new QLabel(QStringLiteral("Значение"), GroupBox3);
    MidlValueV = new QDoubleSpinBox(GroupBox3);
    // Deliberately wide, since the real limits are the passport's borders. MidlValueVChange cuts
    // an entry to them.
    MidlValueV->setRange(-1e15, 1e15);
    MidlValueV->setDecimals(2);
    MidlValueV->setValue(50);
    // The coupled fields follow a finished entry, not every keystroke.
    MidlValueV->setKeyboardTracking(false);
    MidlValueV->setMinimumWidth(90);
    auto *midGrid = new QGridLayout(GroupBox3);
    midGrid->addWidget(Label2, 0, 0);
    midGrid->addWidget(MidlValueP, 0, 1);
    midGrid->addWidget(Label1, 1, 0);
    midGrid->addWidget(MidlValueV, 1, 1);

    // Preview and direction.
    ExamplePanel = new QFrame(pg);
    ExamplePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ExamplePanel->setLineWidth(1);
    // Needed for the palette colour that InitForm takes from the histogram's parent to be painted
    // behind the preview.
    ExamplePanel->setAutoFillBackground(true);
    ExamplePanel->setFixedSize(229, 161);
    DirectionRadioGroup = new QGroupBox(QStringLiteral("Расположение"), pg);
    auto *dirRow = new QHBoxLayout(DirectionRadioGroup);
    const QString directions[] = {QStringLiteral("Горизонтально    "),
                                  QStringLiteral("Вертикально")};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(directions[i], DirectionRadioGroup);
        DirectionButtons[static_cast<size_t>(i)] = r;
        dirRow->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { DirectionRadioGroupClick(); });
    }
    DirectionButtons[0]->setChecked(true);

    // Frame.
    BorderGroupBox = new QGroupBox(QStringLiteral("      Ободок "), pg);
    BorderCheckBox = new QCheckBox(QStringLiteral("Ободок"), BorderGroupBox);
    BorderCheckBox->setChecked(true);
    // Filling its own background lets the check box cover the group title underneath instead of
    // mixing with it.
    BorderCheckBox->setAutoFillBackground(true);
    BorderComboBox = new QComboBox(BorderGroupBox);
    BorderComboBox->addItems({QStringLiteral("аварийные цвета"), QStringLiteral("одноцветный"),
                              QStringLiteral("двухцветный")});
    BorderComboBox->setCurrentIndex(BorderTwo);
    auto *borderColors = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto *panel = new TColorPanel(BorderGroupBox);
        auto *button = new QPushButton(QStringLiteral("Цвет %1").arg(i + 1), BorderGroupBox);
        BorderColorPanels[static_cast<size_t>(i)] = panel;
        BorderColorButtons[static_cast<size_t>(i)] = button;
        borderColors->addLayout(SwatchRow(panel, button));
        connect(button, &QPushButton::clicked, this, [this, i] { ColorButtonClick(i + 4); });
        connect(panel, &TColorPanel::doubleClicked, this, [this, i] { ColorButtonClick(i + 4); });
    }
    auto *borderBox = new QVBoxLayout(BorderGroupBox);
    borderBox->addWidget(BorderComboBox);
    borderBox->addLayout(borderColors);

    // Text.
    GroupBox2 = new QGroupBox(QStringLiteral("Надпись"), pg);
    // The order matches the items of TextRadioGroup, whose index is cast to TProgressText.
    const QString kinds[] = {QStringLiteral("Только текст"), QStringLiteral("значение"),
                             QStringLiteral("процент")};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(kinds[i], GroupBox2);
        RadioButtons[static_cast<size_t>(i)] = r;
        connect(r, &QRadioButton::clicked, this, [this, i] { TextRadioButtonClick(i); });
    }
    RadioButtons[2]->setChecked(true);
    PrecisionLabel = new QLabel(QStringLiteral("Значащих цифр"), GroupBox2);
    Precision = new QSpinBox(GroupBox2);
    // Both digit counts are limited to a byte, the type in which TJQHistogram keeps its saved
    // design values for them.
    Precision->setRange(0, 255);
    Precision->setValue(7);
    DigitsLabel = new QLabel(QStringLiteral("после запятой"), GroupBox2);
    Digits = new QSpinBox(GroupBox2);
    Digits->setRange(0, 255);
    Digits->setValue(2);
    TextLabel = new QLabel(QStringLiteral("Текст"), GroupBox2);
    TextEdit = new QLineEdit(GroupBox2);
    FontButton = new QPushButton(QStringLiteral("Шрифт"), GroupBox2);
    // Hidden from the user, yet it holds the chosen kind of text: the radio buttons write its
    // index, and the preview and Apply read it.
    TextRadioGroup = new QComboBox(GroupBox2);
    TextRadioGroup->addItems(
        {QStringLiteral("только текст"), QStringLiteral("значение"), QStringLiteral("процент")});
    TextRadioGroup->setCurrentIndex(2);
    TextRadioGroup->hide();
    // Also hidden. It carries the histogram's baseShowPosText from InitForm to Apply, and decides
    // whether the prefix field is enabled.
    ShowPercentCheckBox = new QCheckBox(GroupBox2);
    ShowPercentCheckBox->setChecked(true);
    ShowPercentCheckBox->hide();
    auto *textGrid = new QGridLayout(GroupBox2);
    textGrid->addWidget(RadioButtons[0], 0, 0);
    textGrid->addWidget(RadioButtons[1], 1, 0);
    textGrid->addWidget(RadioButtons[2], 2, 0);
    textGrid->addWidget(PrecisionLabel, 0, 1);
    textGrid->addWidget(Precision, 0, 2);
    textGrid->addWidget(DigitsLabel, 1, 1);
    textGrid->addWidget(Digits, 1, 2);
    textGrid->addWidget(FontButton, 2, 1, 1, 2, Qt::AlignRight);
    textGrid->addWidget(TextLabel, 3, 0);
    textGrid->addWidget(TextEdit, 3, 1, 1, 2);

    auto *rowA = new QHBoxLayout;
    rowA->addWidget(GroupBox1, 1);
    rowA->addWidget(GroupBox3);
    auto *left = new QVBoxLayout;
    left->addWidget(ExamplePanel);
    left->addWidget(DirectionRadioGroup);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(BorderGroupBox);
    right->addWidget(GroupBox2);
    right->addStretch();
    auto *rowB = new QHBoxLayout;
    rowB->addLayout(left);
    rowB->addLayout(right, 1);
    auto *props = new QVBoxLayout(PropertiesGroupBox);
    props->setSpacing(4);
    props->addLayout(rowA);
    props->addLayout(rowB);

    OKBitBtn = new QPushButton(QStringLiteral("\u041e\u041a"), this);
    OKBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyBitBtn = new QPushButton(QStringLiteral("&Применить"), this);
    ApplyBitBtn->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(CancelBitBtn);
    buttons->addWidget(ApplyBitBtn);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(2, 1, 2, 6);
    all->setSpacing(2);
    all->addWidget(SelectPasspFrame);
    all->addWidget(PropertiesGroupBox, 1);
    all->addLayout(buttons);

    // QComboBox::activated comes only from a user's choice, not from setCurrentIndex. Code that
    // sets the index, as InitForm and BitmapButtonClick do, must therefore call the handler
    // itself.
    connect(ColorComboBox, &QComboBox::activated, this, [this] { ColorComboBoxChange(); });
    connect(BitmapButton, &QPushButton::clicked, this, [this] { BitmapButtonClick(); });
    connect(BackgroundColorButton, &QPushButton::clicked, this,
            [this] { ColorButtonClick(BackgroundTag); });
    connect(BackgroundColorPanel, &TColorPanel::doubleClicked, this,
            [this] { ColorButtonClick(BackgroundTag); });
    // The clicked signal is not sent by setChecked either, so InitForm follows its setChecked with
    // a direct call.
    connect(BorderCheckBox, &QCheckBox::clicked, this, [this] { BorderCheckBoxClick(); });
    connect(BorderComboBox, &QComboBox::activated, this, [this] { BorderComboBoxChange(); });
    connect(TextEdit, &QLineEdit::textChanged, this, [this] { TextEditChange(); });
    connect(ShowPercentCheckBox, &QCheckBox::clicked, this, [this] { ShowPercentCheckBoxClick(); });
    connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });
    // Unlike activated and clicked, valueChanged is also sent for writes from code. That is why
    // InitForm blocks the four spin boxes and later writes to the middle fields go through
    // WriteField.
    connect(Precision, &QSpinBox::valueChanged, this, [this] { PrecisionChange(); });
    connect(Digits, &QSpinBox::valueChanged, this, [this] { DigitsChange(); });
    connect(MidlValueP, &QSpinBox::valueChanged, this, [this] { MidlValuePChange(); });
    connect(MidlValueV, &QDoubleSpinBox::valueChanged, this, [this] { MidlValueVChange(); });
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBitBtn, &QPushButton::clicked, this, [this] { ApplyBitBtnClick(); });

    m_example = new TJQProgressBar(nullptr);
    m_example->setParent(ExamplePanel);
    m_example->setPosTextSuffix(QStringLiteral(" %"));
    m_example->setPosition(SamplePosition);
    m_example->show();

    StartTimer.setInterval(1);
    // The timer fires once, when the event loop first runs after construction. By then InitForm
    // must have set m_forNewObject, or a new object would not get the passport choice.
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    StartTimer.start();

    // The designed size, or what a wider substitute font needs: as narrow as
    // the captions allow, as high as the controls like to be.
    setFixedSize(QSize(minimumSizeHint().width(), sizeHint().height()).expandedTo(DesignedClient));
    DragByFreePoint(this);
}

TJQHistogramPropForm::~TJQHistogramPropForm()
{
    // The preview is also a child of ExamplePanel. Deleting it here removes it from that parent,
    // so the later destruction of the children does not delete it twice.
    delete m_example;
}

void TJQHistogramPropForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The check box is in no layout, so it is placed by hand at the title line of the group box.
    BorderCheckBox->setGeometry(QRect(QPoint(8, 0), BorderCheckBox->sizeHint()));
    layoutExample();
}

int TJQHistogramPropForm::directionEntry() const
{
    return DirectionButtons[1]->isChecked() ? 1 : 0;
}

// Centres the bar across the panel and leaves 3 pixels at each end. The 229 x 161 panel with a
// 1-pixel frame has 227 x 159 inside: a horizontal bar becomes 221 x 45 at (4, 58), a vertical one
// 45 x 153 at (92, 4).
void TJQHistogramPropForm::layoutExample()
{
    const QRect c = ExamplePanel->contentsRect();
    if (directionEntry() == 0)
        m_example->setGeometry(c.left() + 3, c.top() + (c.height() - ExampleThickness) / 2,
                               c.width() - 6, ExampleThickness);
    else
        m_example->setGeometry(c.left() + (c.width() - ExampleThickness) / 2, c.top() + 3,
                               ExampleThickness, c.height() - 6);
}

// Loads the histogram into the controls and the preview. The order matters: the swatches are
// filled before the handlers that read them, the handlers are called by hand where a write sends
// no signal, and the Apply state is set last because almost every handler enables the button. The
// pointer is kept for Apply without taking ownership, so the histogram must outlive its use here.
void TJQHistogramPropForm::InitForm(int X, int Y, bool New, TJQHistogram *Histogram)
{
    move(X, Y);
    BringFormToDisplay(this);
    m_histogram = Histogram;
    m_forNewObject = New;
    if (New)
        setWindowTitle(NewCaption);
    SelectPasspFrame->SetKindFilter(PasspTypeAnalog);
    SelectPasspFrame->SetOnPassportChange([this](TSelectPasspFrame *) { PasspChanged(); });
    // Without a histogram the dialog keeps its initial values, and ApplyBitBtnClick returns
    // without doing anything.
    if (!Histogram)
        return;
    TJQHistogram &h = *Histogram;
    TJQProgressBar &ex = *m_example;
    // The preview stands on the background colour of the histogram's parent, so the colours are
    // judged as they will look in place.
    if (QWidget *mnemo = h.parentWidget()) {
        QPalette pal = ExamplePanel->palette();
        pal.setColor(QPalette::Window, mnemo->palette().color(mnemo->backgroundRole()));
        ExamplePanel->setPalette(pal);
    }
    ShowPercentCheckBox->setChecked(h.baseShowPosText());
    ShowPercentCheckBoxClick();
    TextEdit->setText(h.posTextPrefix());
    // setText sends textChanged only if the text differs, so this call covers a prefix equal to
    // what the field already holds.
    TextEditChange();
    QFont font = h.font();
    // The preview uses the base size and not the size in the histogram's current font. The lower
    // limit of 1 is there because QFont refuses point sizes of zero or less.
    font.setPointSize(std::max(1, h.baseFontSize()));
    ex.setFont(font);

    ex.setDMax(h.dMax());
    ex.setDMin(h.dMin());
    ex.setDPrecision(h.dPrecision());
    ex.setDDigits(h.dDigits());
    ex.setMidl(h.midl());
    ex.setDMid(h.dMid());
    {
        // Filling the fields is not an edit: their handlers stay silent.
        const QSignalBlocker b1(Precision), b2(Digits), b3(MidlValueP), b4(MidlValueV);
        Precision->setValue(h.dPrecision());
        Digits->setValue(h.dDigits());
        MidlValueP->setValue(h.midl());
        // The decimals go first: QDoubleSpinBox rounds a value to its current decimals when it is
        // set, so 1.2345 written at two digits would be kept as 1.23 even if four were set
        // afterwards.
        MidlValueV->setDecimals(h.dDigits());
        MidlValueV->setValue(h.dMid());
    }

    // A picture is stored with style 3, which gives 4 here and is cut to BarThree; the picture
    // itself is recognised below by its bitmap. The alarm flag is tested first and wins over a
    // bitmap.
    int entry = std::clamp(h.barColorStyle() + 1, int(BarOne), int(BarThree));
    if (h.alarmColor())
        entry = BarAlarm;
    else if (!h.barBitmap().isNull())
        entry = BarPicture;
    ColorComboBox->setCurrentIndex(entry);
    const WinColor barColors[] = {h.barColor1(), h.barColor2(), h.barColor3()};
    for (int i = 0; i < 3; ++i)
        ColorPanels[static_cast<size_t>(i)]->setColor(barColors[i]);
    // Reads the swatches filled just above, and sets the preview's style and bitmap along with
    // which controls are shown.
    ColorComboBoxChange();
    ex.setBarColor1(h.barColor1());
    ex.setBarColor2(h.barColor2());
    ex.setBarColor3(h.barColor3());
    // The three writes above replaced the colour that ColorComboBoxChange had chosen for these two
    // entries, so it is set again. The swatch itself keeps the histogram's own colour.
    if (ColorComboBox->currentIndex() == BarAlarm)
        ex.setBarColor1(AlarmColor());
    else if (ColorComboBox->currentIndex() == BarPicture)
        ex.setBarColor1(White);

    BorderCheckBox->setChecked(h.showBorder());
    BorderCheckBoxClick();
    // The alarm flag decides before the stored style: bcs1Color, 0, becomes entry 1 and bcs2Color,
    // 1, becomes entry 2.
    BorderComboBox->setCurrentIndex(h.alarmBorder() ? BorderAlarm
                                                    : int(h.borderColorStyle()) + BorderOne);
    BorderColorPanels[0]->setColor(h.borderColor1());
    BorderColorPanels[1]->setColor(h.borderColor2());
    ex.setBorderColor1(h.borderColor1());
    ex.setBorderColor2(h.borderColor2());
    BorderComboBoxChange();

    BackgroundColorPanel->setColor(h.backgroundColor());
    ex.setBackgroundColor(h.backgroundColor());
    DirectionButtons[h.direction() == TJQProgressBar::pdVertical ? 1 : 0]->setChecked(true);
    DirectionRadioGroupClick();
    // Limits the stored kind to the three entries that exist, so the index and the radio buttons
    // agree.
    const int kind = std::clamp(int(h.text()), 0, 2);
    TextRadioGroup->setCurrentIndex(kind);
    for (int i = 0; i < 3; ++i)
        RadioButtons[static_cast<size_t>(i)]->setChecked(i == kind);
    TextRadioGroupClick();

    SelectPasspFrame->SetPasspHead(h.passport());
    // The handlers called above have enabled Apply, so this must stay after them. For a new object
    // it stays enabled, which makes OK apply the defaults even when the user edits nothing.
    ApplyBitBtn->setEnabled(New);
    m_applied = false;
}

void TJQHistogramPropForm::StartTimerTimer()
{
    StartTimer.stop();
    if (m_forNewObject)
        SelectPasspFrame->ChoosePasspBitBtnClick();
}

// Asks the host about the passport chosen in the frame. On false, which includes a host without
// the service, the callers do not read info.
bool TJQHistogramPropForm::passpInfo(TPasspInfo &info) const
{
    ISXPasspSel *sel = HostServices().SXPasspSel;
    return sel && sel->GetPasspInfo(SelectPasspFrame->PasspHead(), &info);
}

// Length of the preview's scale, with 1 in place of 0 because valueToPercent divides by it. For
// equal borders the scale then counts as one unit long.
double TJQHistogramPropForm::span() const
{
    const double s = m_example->dMax() - m_example->dMin();
    return s == 0 ? 1.0 : s;
}

// Maps a bar position to a scale value. With dMin 0, dMax 200 and max 100, position 25 gives 0 +
// 25 * 200 / 100 = 50. A max of 0 gives dMin instead of dividing by zero.
double TJQHistogramPropForm::percentToValue(int midl) const
{
    const int max = m_example->max();
    return m_example->dMin() + (max != 0 ? midl * span() / max : 0.0);
}

// The reverse of percentToValue, rounded to a whole position. On the same 0 to 200 scale, 50 gives
// 50 * 100 / 200 = 25. Because of the rounding, several values share one position.
int TJQHistogramPropForm::valueToPercent(double v) const
{
    return RoundPosition((v - m_example->dMin()) * m_example->max() / span());
}

// Moves the preview to the new passport's scale. A middle value that still fits is kept and its
// percent recomputed; otherwise the percent is kept and the value recomputed. With max 100 and a
// middle of 50 at position 50, borders 0 to 200 leave 50 and give 25 percent, while borders 200 to
// 400 leave 50 percent and give 300.
void TJQHistogramPropForm::PasspChanged()
{
    TPasspInfo info;
    if (passpInfo(info)) {
        TJQProgressBar &ex = *m_example;
        ex.setDMax(info.UpBorder);
        ex.setDMin(info.DownBorder);
        if (ex.dMid() < ex.dMin() || ex.dMid() > ex.dMax()) {
            ex.setDMid(percentToValue(ex.midl()));
            showMidlV(ex.dMid());
        } else {
            ex.setMidl(valueToPercent(ex.dMid()));
            showMidlP(ex.midl());
        }
    }
    // Done also when no passport info was found, since SampleValue has a fallback that depends
    // only on the digit fields.
    m_example->setDValue(SampleValue());
    markChanged();
}

// Picks a value whose text is about as wide as the gauge will have to show, so the font and prefix
// can be judged. With two different borders it is the one with the wider text, the lower one on a
// tie: for -100 to 100 the minus sign makes it -100.
double TJQHistogramPropForm::SampleValue() const
{
    const int p = Precision->value();
    const int d = Digits->value();
    TPasspInfo info;
    if (passpInfo(info)) {
        if (info.UpBorder != info.DownBorder) {
            const QFontMetrics fm = fontMetrics();
            const int up = fm.horizontalAdvance(sx::FormatFixed(info.UpBorder, p, d));
            const int down = fm.horizontalAdvance(sx::FormatFixed(info.DownBorder, p, d));
            return up > down ? info.UpBorder : info.DownBorder;
        }
        // Equal borders leave a single candidate. Zero is passed over, being too short to serve as
        // a sample.
        if (info.UpBorder != 0)
            return info.UpBorder;
    }
    // The largest number with p digits, d of them after the point. For p = 7 and d = 2 this is
    // 100000 - 0.01 = 99999.99; for d = 0 it is 10000000 - 1 = 9999999.
    return std::pow(10.0, p - d) - (d == 0 ? 1.0 : std::pow(10.0, -d));
}

// Brings swatches, picture button and preview in line with the chosen bar style. The swatches are
// only read, so colours of entries not in use survive a switch to another style and back.
void TJQHistogramPropForm::ColorComboBoxChange()
{
    const int entry = ColorComboBox->currentIndex();
    TJQProgressBar &ex = *m_example;
    const bool picture = entry == BarPicture;
    for (int i = 0; i < 3; ++i) {
        // BarOne enables one swatch, BarTwo two and BarThree three; the alarm entry disables all
        // of them because its colour comes from the project.
        const bool enabled = entry != BarAlarm && i < entry;
        for (QWidget *w : {static_cast<QWidget *>(ColorPanels[static_cast<size_t>(i)]),
                           static_cast<QWidget *>(ColorButtons[static_cast<size_t>(i)])}) {
            w->setVisible(!picture);
            w->setEnabled(enabled);
        }
    }
    BitmapButton->setVisible(picture);
    switch (entry) {
    case BarAlarm:
        ex.setBarColor1(AlarmColor());
        ex.setBarColorStyle(TJQProgressBar::cs1Color);
        // An empty image removes the picture from the preview. Apply copies the preview's bitmap,
        // so leaving the picture entry also clears the histogram's picture on Apply.
        ex.setBarBitmap(QImage());
        break;
    case BarOne:
    case BarTwo:
    case BarThree:
        ex.setBarColor1(ColorPanels[0]->color());
        if (entry >= BarTwo)
            ex.setBarColor2(ColorPanels[1]->color());
        if (entry == BarThree)
            ex.setBarColor3(ColorPanels[2]->color());
        ex.setBarColorStyle(static_cast<TJQProgressBar::TBarColorStyle>(entry - 1));
        ex.setBarBitmap(QImage());
        break;
    case BarPicture:
        ex.setBarColor1(White);
        ex.setBarColorStyle(TJQProgressBar::cs1Color);
        ex.setBarBitmap(m_histogram ? m_histogram->barBitmap() : QImage());
        // The histogram has no picture to start from, so the file choice opens at once. If it ends
        // without an image, BitmapButtonClick sets the entry to BarThree and calls this method
        // again before the outer call finishes.
        if (ex.barBitmap().isNull())
            BitmapButtonClick();
        break;
    default:
        break;
    }
    markChanged();
}

// Loads a bitmap into the preview only; the histogram gets it on Apply. Cancelling keeps the
// picture already shown, while a file that cannot be read clears it after an error message.
void TJQHistogramPropForm::BitmapButtonClick()
{
    ISXOpenDialog *dialog = HostServices().SXOpenDialog;
    QString name;
    if (dialog && dialog->SelectImage(name, QStringLiteral("Bitmaps (*.bmp)|*.bmp"),
                                      QStringLiteral("Выберите изображение"), QString())) {
        QImageReader reader(name);
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_example->setBarBitmap(image);
            m_example->update();
            markChanged();
        } else {
            scopix::Ask(QStringLiteral("Ошибка !"),
                        QStringLiteral("Ошибка при загрузке изображения из файла '") + name +
                            QStringLiteral("'\n\r(") + reader.errorString() + QLatin1Char(')'),
                        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
            m_example->setBarBitmap(QImage());
        }
    }
    // The picture entry cannot stay selected without a picture. This covers a cancelled choice, a
    // missing host dialog and a failed load alike, and returns to the three-colour style.
    if (m_example->barBitmap().isNull()) {
        ColorComboBox->setCurrentIndex(BarThree);
        ColorComboBoxChange();
    }
}

// One handler for all six swatches. The tag selects the panel, the host dialog starts from the
// panel's colour, and the result goes to both the panel, which Apply reads, and the preview. An
// unknown tag, a missing dialog or a cancelled choice changes nothing.
void TJQHistogramPropForm::ColorButtonClick(int Tag)
{
    TColorPanel *panel = nullptr;
    if (Tag >= 1 && Tag <= 3)
        panel = ColorPanels[static_cast<size_t>(Tag - 1)];
    else if (Tag == 4 || Tag == 5)
        panel = BorderColorPanels[static_cast<size_t>(Tag - 4)];
    else if (Tag == BackgroundTag)
        panel = BackgroundColorPanel;
    ISXColorDialog *dialog = HostServices().SXColorDialog;
    if (!panel || !dialog)
        return;
    TColor c = static_cast<TColor>(panel->color());
    if (!dialog->SelectColor(c))
        return;
    const auto v = static_cast<WinColor>(c);
    panel->setColor(v);
    TJQProgressBar &ex = *m_example;
    switch (Tag) {
    case 1:
        ex.setBarColor1(v);
        break;
    case 2:
        ex.setBarColor2(v);
        break;
    case 3:
        ex.setBarColor3(v);
        break;
    case 4:
        ex.setBorderColor1(v);
        break;
    case 5:
        ex.setBorderColor2(v);
        break;
    default:
        ex.setBackgroundColor(v);
        break;
    }
    markChanged();
}

// Switches the frame on the preview and the controls that belong to it. It does not look at the
// border style; BorderComboBoxChange enables the swatches by style.
void TJQHistogramPropForm::BorderCheckBoxClick()
{
    const bool on = BorderCheckBox->isChecked();
    BorderComboBox->setEnabled(on);
    for (int i = 0; i < 2; ++i) {
        BorderColorPanels[static_cast<size_t>(i)]->setEnabled(on);
        BorderColorButtons[static_cast<size_t>(i)]->setEnabled(on);
    }
    m_example->setShowBorder(on);
    markChanged();
}

void TJQHistogramPropForm::BorderComboBoxChange()
{
    const int entry = BorderComboBox->currentIndex();
    TJQProgressBar &ex = *m_example;
    for (int i = 0; i < 2; ++i) {
        const bool on = entry != BorderAlarm && i < entry;
        BorderColorPanels[static_cast<size_t>(i)]->setEnabled(on);
        BorderColorButtons[static_cast<size_t>(i)]->setEnabled(on);
    }
    // The alarm entry paints both sides in the sample alarm colour and leaves the swatches alone,
    // so the user's own colours return when another entry is chosen.
    if (entry == BorderAlarm) {
        ex.setBorderColor1(AlarmColor());
        ex.setBorderColor2(AlarmColor());
    } else {
        ex.setBorderColor1(BorderColorPanels[0]->color());
        // With one colour, the first swatch serves both sides; the second keeps its colour for a
        // return to two.
        ex.setBorderColor2(BorderColorPanels[entry == BorderOne ? 0 : 1]->color());
    }
    markChanged();
}

void TJQHistogramPropForm::DirectionRadioGroupClick()
{
    m_example->setDirection(directionEntry() == 0 ? TJQProgressBar::pdHorizont
                                                  : TJQProgressBar::pdVertical);
    // The bar's long side changes with the direction, so the preview needs new geometry and not
    // only a repaint.
    layoutExample();
    markChanged();
}

void TJQHistogramPropForm::TextRadioButtonClick(int Entry)
{
    if (!RadioButtons[static_cast<size_t>(Entry)]->isChecked())
        return;
    for (int i = 0; i < 3; ++i)
        if (i != Entry)
            RadioButtons[static_cast<size_t>(i)]->setChecked(false);
    // The hidden combo has no handler connected, so its follow-up is called directly on the next
    // line.
    TextRadioGroup->setCurrentIndex(Entry);
    TextRadioGroupClick();
}

void TJQHistogramPropForm::TextRadioGroupClick()
{
    const int kind = TextRadioGroup->currentIndex();
    m_example->setText(static_cast<TJQProgressBar::TProgressText>(kind));
    // The digit fields matter only when the value is written as text, so they are hidden for plain
    // text and percent.
    const bool value = kind == TJQProgressBar::ptValue;
    for (QWidget *w : {static_cast<QWidget *>(Precision), static_cast<QWidget *>(Digits),
                       static_cast<QWidget *>(PrecisionLabel), static_cast<QWidget *>(DigitsLabel)})
        w->setVisible(value);
    markChanged();
}

void TJQHistogramPropForm::TextEditChange()
{
    m_example->setPosTextPrefix(TextEdit->text());
    markChanged();
}

void TJQHistogramPropForm::ShowPercentCheckBoxClick()
{
    const bool on = ShowPercentCheckBox->isChecked();
    TextEdit->setEnabled(on);
    TextLabel->setEnabled(on);
    m_example->setShowPosText(on);
    markChanged();
}

// The chosen font lives only in the preview until Apply reads it from there, together with its
// point size.
void TJQHistogramPropForm::FontButtonClick()
{
    ISXFontDialog *dialog = HostServices().SXFontDialog;
    QFont font = m_example->font();
    if (!dialog || !dialog->SelectFont(font))
        return;
    m_example->setFont(font);
    markChanged();
}

void TJQHistogramPropForm::PrecisionChange()
{
    m_example->setDPrecision(Precision->value());
    markChanged();
}

// A new digit count also changes how the middle value is shown and rounded. Going from 2 digits to
// 1 turns 12.34 into 12.3; the text differs, so MidlValueVChange runs and the preview takes the
// rounded value.
void TJQHistogramPropForm::DigitsChange()
{
    m_example->setDDigits(Digits->value());
    WriteField(
        MidlValueV, [&] { MidlValueV->setDecimals(Digits->value()); },
        [this] { MidlValueVChange(); });
    markChanged();
}

void TJQHistogramPropForm::showMidlP(int v)
{
    WriteField(
        MidlValueP, [&] { MidlValueP->setValue(v); }, [this] { MidlValuePChange(); });
}

void TJQHistogramPropForm::showMidlV(double v)
{
    WriteField(
        MidlValueV, [&] { MidlValueV->setValue(v); }, [this] { MidlValueVChange(); });
}

// Takes the percent as given and derives the value from it. On a 0 to 200 scale with max 100, 25
// gives 50; showMidlV writes it and, if that changed the text, runs MidlValueVChange, which
// computes 25 again. The percent text is then unchanged, and the mutual calls end.
void TJQHistogramPropForm::MidlValuePChange()
{
    TJQProgressBar &ex = *m_example;
    const auto take = [&] {
        ex.setMidl(MidlValueP->value());
        ex.setDMid(percentToValue(ex.midl()));
        showMidlV(ex.dMid());
        markChanged();
    };
    int v = MidlValueP->value();
    if (v > ex.min() && v < ex.max())
        take();
    // At or beyond the end the field is first set to the limit, and take then reads the field, not
    // v. The order is needed, or the preview would get the uncut number.
    if (v >= ex.max()) {
        showMidlP(ex.max());
        take();
    }
    // Read again because the steps above, and the handlers they call, may have rewritten the
    // field.
    v = MidlValueP->value();
    if (v <= ex.min()) {
        showMidlP(ex.min());
        take();
    }
}

// Takes the value as given and derives the percent, the counterpart of MidlValuePChange. If the
// percent text changes, that handler runs and derives the value back from the whole percent, so
// the two fields end up in agreement.
void TJQHistogramPropForm::MidlValueVChange()
{
    TJQProgressBar &ex = *m_example;
    const double lower = ex.dMin();
    // Built from span and not from dMax, so that equal borders still leave a range one unit long.
    const double upper = ex.dMin() + span();
    const auto take = [&] {
        ex.setDMid(MidlValueV->value());
        ex.setMidl(valueToPercent(ex.dMid()));
        showMidlP(ex.midl());
        markChanged();
    };
    double v = MidlValueV->value();
    if (lower < v && v < upper)
        take();
    // An entry of 250 on a 0 to 200 scale is written back as 200. The changed text runs this
    // handler once more with 200, which finds nothing left to cut and takes it.
    if (v >= upper) {
        showMidlV(upper);
        take();
    }
    v = MidlValueV->value();
    if (v <= lower) {
        showMidlV(lower);
        take();
    }
}

void TJQHistogramPropForm::markChanged()
{
    ApplyBitBtn->setEnabled(true);
}

// Writes the whole dialog state to the histogram and can run repeatedly while the dialog stays
// open. Colours come from the swatches, because the preview may hold an alarm colour or the white
// used with a picture; only the alarm choices are then overwritten from the preview.
void TJQHistogramPropForm::ApplyBitBtnClick()
{
    if (!m_histogram)
        return;
    TJQHistogram &h = *m_histogram;
    const TJQProgressBar &ex = *m_example;
    h.setBaseShowPosText(ShowPercentCheckBox->isChecked());
    h.setPosTextPrefix(TextEdit->text());
    h.setFont(ex.font());
    h.setBaseFontSize(ex.font().pointSize());

    const int entry = ColorComboBox->currentIndex();
    // The alarm entry matches neither branch; its style is taken from the preview below.
    if (entry >= BarOne && entry <= BarThree)
        h.setBarColorStyle(static_cast<TJQProgressBar::TBarColorStyle>(entry - 1));
    else if (entry == BarPicture)
        h.setBarColorStyle(static_cast<TJQProgressBar::TBarColorStyle>(PictureStyle));
    h.setBarColor1(ColorPanels[0]->color());
    h.setBarColor2(ColorPanels[1]->color());
    h.setBarColor3(ColorPanels[2]->color());
    h.setAlarmColor(entry == BarAlarm);
    // Comes after the swatch colours so that the alarm colour replaces colour 1. The preview
    // already holds it, together with the one-colour style.
    if (h.alarmColor()) {
        h.setBarColor1(ex.barColor1());
        h.setBarColorStyle(ex.barColorStyle());
    }
    // Null for every entry but the picture, so applying a plain colour style removes an earlier
    // picture.
    h.setBarBitmap(ex.barBitmap());

    h.setShowBorder(BorderCheckBox->isChecked());
    const int border = BorderComboBox->currentIndex();
    if (border == BorderOne) {
        h.setBorderColorStyle(TJQHistogram::bcs1Color);
        h.setBorderColor1(BorderColorPanels[0]->color());
        h.setBorderColor2(BorderColorPanels[0]->color());
    } else if (border == BorderTwo) {
        h.setBorderColorStyle(TJQHistogram::bcs2Color);
        h.setBorderColor1(BorderColorPanels[0]->color());
        h.setBorderColor2(BorderColorPanels[1]->color());
    }
    h.setAlarmBorder(border == BorderAlarm);
    // The preview has the alarm colour on both sides here. The border style is left as it was,
    // since the alarm flag takes precedence when the dialog is opened again.
    if (h.alarmBorder()) {
        h.setBorderColor1(ex.borderColor1());
        h.setBorderColor2(ex.borderColor2());
    }
    h.setBackgroundColor(BackgroundColorPanel->color());
    h.setDirection(directionEntry() == 0 ? TJQProgressBar::pdHorizont : TJQProgressBar::pdVertical);
    h.setText(static_cast<TJQProgressBar::TProgressText>(TextRadioGroup->currentIndex()));
    h.setPassport(SelectPasspFrame->PasspHead());
    h.setPosition(SamplePosition);
    // Taken from the fields, so the histogram gets the middle as the user sees it, rounded to the
    // shown digits.
    h.setDMid(MidlValueV->value());
    h.setMidl(MidlValueP->value());
    h.setDPrecision(Precision->value());
    h.setDDigits(Digits->value());
    h.update();
    // Remembered for done, which reports this and not the button that closed the dialog. InitForm
    // clears it.
    m_applied = true;
    setWindowTitle(AppliedCaption);
    ApplyBitBtn->setEnabled(false);
    // The object's edit window starts from the saved design values: they must
    // be what was applied, or the next dialog undoes this one.
    h.TakeDesignValues();
}

void TJQHistogramPropForm::OKBitBtnClick()
{
    // Apply is enabled exactly while there are changes not yet applied, so OK does not write the
    // same state twice.
    if (ApplyBitBtn->isEnabled())
        ApplyBitBtnClick();
    done(Accepted);
}

// Ignores the requested code: the result is Accepted if anything was applied since InitForm.
// Cancel after Apply therefore returns Accepted, and OK without a change returns Rejected. Cancel,
// Escape and the close button also end here, because QDialog::reject calls this virtual method.
void TJQHistogramPropForm::done(int)
{
    QDialog::done(m_applied ? Accepted : Rejected);
}
