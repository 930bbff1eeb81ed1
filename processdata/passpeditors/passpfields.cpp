/*
 * Two input fields that accept loose typing and turn it into numbers. The ID field leaves judging
 * to its owner, takes its next number from the step callback and reports user changes through
 * Edited. The real field parses and prints through the sx helpers.
 */
#include "passpfields.h"

#include "passpcheck.h"
#include "sxutils.h"

#include <QLineEdit>

namespace scopix {

TPasspIDSpin::TPasspIDSpin(QWidget *parent) : QAbstractSpinBox(parent)
{
    setWrapping(false);
    setAccelerated(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TPasspIDSpin::Edited);
}

void TPasspIDSpin::SetValue(int value)
{
    m_value = value;
    lineEdit()->setText(QString::number(value));
}

QString TPasspIDSpin::Text() const
{
    return lineEdit()->text();
}

void TPasspIDSpin::stepBy(int steps)
{
    if (!m_step || steps == 0)
        return;
    // Unreadable text falls back to the last set number, so with "12a" typed over 3 the step
    // starts from 3.
    const int current = ParsePasspID(Text()).value_or(m_value);
    const int next = m_step(current, steps > 0 ? 1 : -1);
    if (next == current && Text() == QString::number(current))
        return;
    // setText does not raise textEdited, so SetValue stays silent and the step has to emit Edited
    // itself.
    SetValue(next);
    emit Edited();
}

QValidator::State TPasspIDSpin::validate(QString &, int &) const
{
    // Anything may be typed; "OK" tells a wrong ID.
    return QValidator::Acceptable;
}

TRealSpinBox::TRealSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setDecimals(7);
    setRange(-1e15, 1e15);
    setSingleStep(1);
    setAccelerated(true);
}

QString TRealSpinBox::textFromValue(double value) const
{
    return sx::FormatReal(static_cast<float>(value));
}

double TRealSpinBox::valueFromText(const QString &text) const
{
    return sx::ParseReal(text).value_or(value());
}

QValidator::State TRealSpinBox::validate(QString &input, int &) const
{
    if (sx::ParseReal(input))
        return QValidator::Acceptable;
    // Beginnings such as "-", "1e" or "2." must stay typeable.
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") ||
        t.endsWith(QLatin1Char('e'), Qt::CaseInsensitive) || t.endsWith(QLatin1Char('.')))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

} // namespace scopix
