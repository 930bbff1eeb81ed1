/*
 * Builds the property dialog, loads a histogram into its controls and writes them back when the
 * user applies. ExecuteCfgForm drives one run: Setup stores the object, FormShow fills the
 * controls, and exec hands over to the user. Edits stay in the controls and end in changed(),
 * which enables the Apply button. That enabled state doubles as the mark for unsaved edits, and OK
 * reads it to decide whether to write. ApplyButtonClick does the writing and sets the flag that
 * becomes the answer to the caller.
 */
#include "phasehistcfgform.h"

#include "packageabi.h"
#include "phasehist.h"
#include "phasehistservices.h"
#include "selpasspframe.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

using phasehist::HostServices;
using phasehist::TColorShape;

namespace {

const QString Caption = QStringLiteral("Свойства многофазной диаграммы");
const QString NewCaption = QStringLiteral("Новая многофазная гистограмма");
// Lower bound for the fixed window size set at the end of the constructor.
constexpr QSize DesignedClient(384, 453);
// Continues the numbering of the frames, whose swatches use 1 to 4, so one number picks any of the
// six swatches in shapeOf.
constexpr int BkTag = 5;
constexpr int BorderTag = 6;

// A group box with a check box, a swatch and its button in one row.
QGroupBox *ColorGroup(const QString &title, QCheckBox *check, TColorShape *shape,
                      QPushButton *button, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // The row is installed on the box, so the widgets added to it become the box's children,
    // whatever parent they were created with.
    auto *row = new QHBoxLayout(box);
    row->addWidget(check);
    row->addStretch();
    row->addWidget(shape);
    row->addWidget(button);
    return box;
}

} // namespace

TPhaseHistCfgForm::TPhaseHistCfgForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/phasehist/ICON_PhaseHist")));
    // The designed font, else an installed one of the same metrics.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(11);
    setFont(f);
    ISXPasspSel *sel = HostServices().SXPasspSel;

    PasspQuanLabel = new QLabel(QStringLiteral("Параметров"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(PasspQuanLabel);
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::number(i + 1), this);
        r->setProperty("tag", i + 1);
        QuanRadioButtons[static_cast<size_t>(i)] = r;
        top->addWidget(r);
        // clicked fires on user action only, not on setChecked, so FormShow has to call the
        // handler itself after loading.
        connect(r, &QRadioButton::clicked, this, [this] { QuanRadioButtonClick(); });
    }
    top->addStretch();
    MaxValueLabel = new QLabel(QStringLiteral("Высота"), this);
    MaxValueRxSpinEdit = new QDoubleSpinBox(this);
    MaxValueRxSpinEdit->setRange(0, std::numeric_limits<float>::max());
    MaxValueRxSpinEdit->setDecimals(2);
    MaxValueRxSpinEdit->setMinimumWidth(90);
    top->addWidget(MaxValueLabel);
    top->addWidget(MaxValueRxSpinEdit);

    auto *frames = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *f = new TSelPasspFrame(sel, i + 1, this);
        f->setCaption(QStringLiteral(" Паспорт %1 ").arg(i + 1));
        f->SetKindFilter(PasspTypeAnalog);
        f->SetOnPassportChange([this](TSelectPasspFrame *) { PaspChanged(); });
        // The button and the swatch itself both open the colour choice. i is captured by value
        // because the handler outlives the loop; frame 0 passes tag 1.
        connect(f->ColorButton, &QPushButton::clicked, this, [this, i] { ColorClick(i + 1); });
        connect(f->ColorShape, &TColorShape::released, this, [this, i] { ColorClick(i + 1); });
        SelPasspFrames[static_cast<size_t>(i)] = f;
        // Two by two, filled row by row: i = 2 lands in row 1, column 0.
        frames->addWidget(f, i / 2, i % 2);
    }

    TransparentCheckBox = new QCheckBox(QStringLiteral("Прозрачный"), this);
    BkColorShape = new TColorShape(this);
    BkColorShape->setTag(BkTag);
    BkColorButton = new QPushButton(QStringLiteral("Изменить"), this);
    BkGroupBox =
        ColorGroup(QStringLiteral(" Фон "), TransparentCheckBox, BkColorShape, BkColorButton, this);
    NoBorderCheckBox = new QCheckBox(QStringLiteral("Отсутствует"), this);
    BorderColorShape = new TColorShape(this);
    BorderColorShape->setTag(BorderTag);
    BorderColorButton = new QPushButton(QStringLiteral("Изменить"), this);
    BorderGroupBox = ColorGroup(QStringLiteral(" Рамка "), NoBorderCheckBox, BorderColorShape,
                                BorderColorButton, this);
    auto *looks = new QHBoxLayout;
    looks->addWidget(BkGroupBox);
    looks->addWidget(BorderGroupBox);

    ShowAlarmsCheckBox = new QCheckBox(QStringLiteral("Отображать аварийные ситуации"), this);

    OKButton = new QPushButton(QStringLiteral("\u041e\u041a"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
    ApplyButton->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ApplyButton);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(6, 6, 6, 6);
    all->setSpacing(4);
    all->addLayout(top);
    // The stretch of 1 gives spare height to the passport frames rather than to the other rows.
    all->addLayout(frames, 1);
    all->addLayout(looks);
    all->addWidget(ShowAlarmsCheckBox);
    all->addLayout(buttons);

    connect(BkColorButton, &QPushButton::clicked, this, [this] { ColorClick(BkTag); });
    connect(BkColorShape, &TColorShape::released, this, [this] { ColorClick(BkTag); });
    connect(BorderColorButton, &QPushButton::clicked, this, [this] { ColorClick(BorderTag); });
    connect(BorderColorShape, &TColorShape::released, this, [this] { ColorClick(BorderTag); });
    connect(TransparentCheckBox, &QCheckBox::clicked, this, [this] { TransparentCheckBoxClick(); });
    connect(NoBorderCheckBox, &QCheckBox::clicked, this, [this] { NoBorderCheckBoxClick(); });
    connect(ShowAlarmsCheckBox, &QCheckBox::clicked, this, [this] { changed(); });
    // Unlike clicked, valueChanged also fires when code sets a different value, so loading the
    // object can enable Apply.
    connect(MaxValueRxSpinEdit, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });

    // The timeout is delivered by the event loop, so a timer started in FormShow fires only once
    // exec is running.
    StartTimer.setInterval(1);
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });

    // The designed size, or what a wider substitute font needs: as narrow as
    // the captions allow, as high as the controls like to be.
    setFixedSize(QSize(minimumSizeHint().width(), sizeHint().height()).expandedTo(DesignedClient));

    if (ISXTransparency *t = HostServices().SXTransparency)
        DialogTransparencyHook(this, t->GetCurrentAlphaBlend(), t->GetCurrentAlphaBlendValue());
}

TPhaseHistCfgForm::~TPhaseHistCfgForm() = default;

// Only stores its arguments and picks the title. It must run before FormShow, which does nothing
// without an object.
void TPhaseHistCfgForm::Setup(TPhaseHist *Object, bool IsNew)
{
    m_object = Object;
    m_isNew = IsNew;
    if (IsNew)
        setWindowTitle(NewCaption);
}

void TPhaseHistCfgForm::FormShow()
{
    if (!m_object)
        return;
    TPhaseHist &h = *m_object;
    TransparentCheckBox->setChecked(h.transparent());
    // setChecked emits no clicked signal, so the handler is called by hand to bring the swatch and
    // its button into the matching enabled state.
    TransparentCheckBoxClick();
    BkColorShape->setColor(h.bkColor());
    NoBorderCheckBox->setChecked(!h.border());
    NoBorderCheckBoxClick();
    BorderColorShape->setColor(h.borderColor());
    const int quan = h.passpQuan();
    // Counts 1, 3 and 4 select their own button; anything else selects the second. So 3 gives
    // index 2, while 2 gives index 1.
    QuanRadioButtons[static_cast<size_t>(quan == 1 || quan == 3 || quan == 4 ? quan - 1 : 1)]
        ->setChecked(true);
    QuanRadioButtonClick();
    for (int i = 0; i < 4; ++i) {
        TSelPasspFrame *f = SelPasspFrames[static_cast<size_t>(i)];
        // All four frames are loaded whatever the count, because applying writes all four back; a
        // skipped one would overwrite the object's settings.
        f->SetPasspHead(h.passpHeadObj(i)->Head());
        f->ColorShape->setColor(h.color(i));
    }
    ShowAlarmsCheckBox->setChecked(h.showAlarms());
    MaxValueRxSpinEdit->setValue(h.maxValue());
    // This and the Apply state come last: the handlers called above run changed() and would
    // otherwise leave a freshly loaded object marked as edited.
    m_applied = false;
    // A new object confirmed at once must still be applied, or the host drops it.
    ApplyButton->setEnabled(m_isNew);
    if (m_isNew)
        StartTimer.start();
}

void TPhaseHistCfgForm::StartTimerTimer()
{
    StartTimer.stop();
    // A new object starts with the passport choice of the first frame, the one that is in use at
    // every count.
    SelPasspFrames[0]->ChoosePasspBitBtnClick();
}

int TPhaseHistCfgForm::CheckedQuan() const
{
    for (int i = 0; i < 4; ++i)
        if (QuanRadioButtons[static_cast<size_t>(i)]->isChecked())
            return i + 1;
    // No button is checked, as before FormShow has run.
    return 0;
}

void TPhaseHistCfgForm::QuanRadioButtonClick()
{
    const int quan = CheckedQuan();
    // Starts at 1, so the first frame is never disabled. With a count of 2, frame 1 is enabled (2
    // > 1) and frames 2 and 3 are not. Disabled frames keep their contents.
    for (int i = 1; i < 4; ++i)
        SelPasspFrames[static_cast<size_t>(i)]->setEnabled(quan > i);
    changed();
}

TColorShape *TPhaseHistCfgForm::shapeOf(int Tag) const
{
    if (Tag >= 1 && Tag <= 4)
        return SelPasspFrames[static_cast<size_t>(Tag - 1)]->ColorShape;
    if (Tag == BkTag)
        return BkColorShape;
    if (Tag == BorderTag)
        return BorderColorShape;
    return nullptr;
}

void TPhaseHistCfgForm::ColorClick(int Tag)
{
    TColorShape *shape = shapeOf(Tag);
    ISXColorDialog *dialog = HostServices().SXColorDialog;
    if (!shape || !dialog)
        return;
    // c carries the present colour into the dialog and the chosen one out. On a false answer the
    // swatch and the Apply state stay as they were.
    TColor c = static_cast<TColor>(shape->color());
    if (!dialog->SelectColor(c))
        return;
    shape->setColor(static_cast<int>(c));
    changed();
}

void TPhaseHistCfgForm::TransparentCheckBoxClick()
{
    const bool on = !TransparentCheckBox->isChecked();
    BkColorShape->setEnabled(on);
    BkColorButton->setEnabled(on);
    changed();
}

void TPhaseHistCfgForm::NoBorderCheckBoxClick()
{
    // The box states that the frame is absent, the opposite of the object's border property, so it
    // is inverted here, on loading and on applying.
    const bool on = !NoBorderCheckBox->isChecked();
    BorderColorShape->setEnabled(on);
    BorderColorButton->setEnabled(on);
    changed();
}

void TPhaseHistCfgForm::PaspChanged()
{
    changed();
}

void TPhaseHistCfgForm::changed()
{
    ApplyButton->setEnabled(true);
}

void TPhaseHistCfgForm::ApplyButtonClick()
{
    if (!m_object)
        return;
    TPhaseHist &h = *m_object;
    h.setTransparent(TransparentCheckBox->isChecked());
    h.setBkColor(BkColorShape->color());
    h.setBorder(!NoBorderCheckBox->isChecked());
    h.setBorderColor(BorderColorShape->color());
    // The count is written apart from the passports, and the loop below also stores the frames
    // beyond it, so raising the count later brings their settings back.
    h.setPasspQuan(CheckedQuan());
    for (int i = 0; i < 4; ++i) {
        const TSelPasspFrame *f = SelPasspFrames[static_cast<size_t>(i)];
        h.passpHeadObj(i)->SetHead(f->PasspHead());
        h.setColor(i, f->ColorShape->color());
    }
    h.setShowAlarms(ShowAlarmsCheckBox->isChecked());
    h.setMaxValue(MaxValueRxSpinEdit->value());
    ApplyButton->setEnabled(false);
    m_applied = true;
    // Called after the last setter, so the object reacts to the complete new set of values and not
    // to a half-written one.
    h.AfterRestoreProperties(true);
    if (m_isNew)
        setWindowTitle(Caption);
}

void TPhaseHistCfgForm::OKButtonClick()
{
    // With no edits pending the object is left untouched, and an earlier Apply still counts in the
    // answer.
    if (ApplyButton->isEnabled())
        ApplyButtonClick();
    accept();
}

bool ExecuteCfgForm(TPhaseHist *Object, bool IsNew, int X, int Y)
{
    return sx::Guarded(false, [&] {
        TPhaseHistCfgForm form;
        // The position is set first, so that BringFormToDisplay works from the requested place.
        form.move(X, Y);
        BringFormToDisplay(&form);
        form.Setup(Object, IsNew);
        form.FormShow();
        form.exec();
        // The result of exec is ignored: cancelling after an Apply still answers true, since the
        // object has already been changed.
        return form.Applied();
    });
}
