/*
 * Builds a row of three number fields and reports their changes through one handler, with
 * NumAction telling which axis is meant. A changed field goes to fieldChanged, which sets
 * NumAction and calls the handler; the handler calls TakeChange, which copies the axis concerned
 * and marks the change as taken. SetParams runs the same path for each field that changes and then
 * reports all three.
 */
#include "framexyz.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr double Unlimited = 1e9;

} // namespace

TFrameXYZ::TFrameXYZ(QWidget *parent) : QWidget(parent)
{
    resize(255, 45);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_box = new QGroupBox(QStringLiteral(" Название "), this);
    outer->addWidget(m_box);
    auto *row = new QHBoxLayout(m_box);
    // The X is the Cyrillic letter.
    const struct
    {
        const char *text;
        Qt::GlobalColor colour;
    } labels[] = {{"Х :", Qt::red}, {"Y :", Qt::green}, {"Z :", Qt::blue}};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i].text), m_box);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, labels[i].colour);
        label->setPalette(pal);
        auto *f = new QDoubleSpinBox(m_box);
        // Values are rounded to two decimals on the way in, so 0.126 becomes 0.13.
        f->setDecimals(2);
        f->setSingleStep(0.01);
        // Until the limits are removed, setValue clamps to this range: -1 becomes 0 and 120
        // becomes 99.
        f->setRange(0, 99);
        f->setProperty("Tag", i + 1);
        label->setBuddy(f);
        row->addWidget(label);
        row->addWidget(f);
        m_fields[i] = f;
        connect(f, &QDoubleSpinBox::valueChanged, this, [this, i] { fieldChanged(i + 1); });
    }
}

void TFrameXYZ::fieldChanged(int tag)
{
    // Set before the handler runs, because TakeChange reads it there.
    NumAction = std::uint8_t(tag);
    if (OnParamChange)
        OnParamChange(this);
}

void TFrameXYZ::SetPropertes(const QString &Title, bool unlimited)
{
    m_box->setTitle(Title);
    // Works one way only: passing false later does not bring the limits back.
    if (unlimited)
        for (QDoubleSpinBox *f : m_fields)
            f->setRange(-Unlimited, Unlimited);
}

void TFrameXYZ::SetParams(float X, float Y, float Z)
{
    m_fields[0]->setValue(X);
    m_fields[1]->setValue(Y);
    m_fields[2]->setValue(Z);
    // Set again here, since a handler may have taken the single changes. Going from (1, 1, 1) to
    // (1, 2, 1) reports Y alone, then all three.
    NumAction = SetAll;
    if (OnParamChange)
        OnParamChange(this);
}

float TFrameXYZ::GetParamX() const
{
    return float(m_fields[0]->value());
}
float TFrameXYZ::GetParamY() const
{
    return float(m_fields[1]->value());
}
float TFrameXYZ::GetParamZ() const
{
    return float(m_fields[2]->value());
}

void TFrameXYZ::SetNewFontColor(const QColor &Colour)
{
    for (QDoubleSpinBox *f : m_fields) {
        QPalette pal = f->palette();
        pal.setColor(QPalette::Text, Colour);
        f->setPalette(pal);
    }
}

void TFrameXYZ::SetNewIncrement(double Step)
{
    for (QDoubleSpinBox *f : m_fields)
        f->setSingleStep(Step);
}

bool TFrameXYZ::TakeChange(solidfig::Vector3 &Into)
{
    if (NumAction == Taken)
        return false;
    // Axes that did not change keep the caller's value, with any decimals the fields cannot show.
    const solidfig::Vector3 v = Values();
    for (int i = 0; i < 3; ++i)
        if (NumAction == SetAll || NumAction == i + 1)
            Into[size_t(i)] = v[size_t(i)];
    SetNumActionNil();
    return true;
}

QString TFrameXYZ::title() const
{
    return m_box->title();
}

QDoubleSpinBox *TFrameXYZ::field(int tag) const
{
    return m_fields[tag - 1];
}
