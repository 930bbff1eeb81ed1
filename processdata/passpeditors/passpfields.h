#pragma once

// The editors' own fields: the passport ID (free text, spin buttons that jump
// to free IDs) and real numbers shown in their shortest decimal form.

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>

#include <functional>

namespace scopix {

class TPasspIDSpin : public QAbstractSpinBox
{
    Q_OBJECT
public:
    // Where a spin button goes from the current value (+1 up, -1 down).
    using TStep = std::function<int(int current, int direction)>;

    explicit TPasspIDSpin(QWidget *parent = nullptr);

    void SetStep(TStep step) { m_step = std::move(step); }
    // The number the field was last set to (loading, a spin button); typing
    // leaves it, so a wrong text can be put back.
    int Value() const { return m_value; }
    void SetValue(int value);
    QString Text() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

signals:
    void Edited();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int m_value = 1;
    TStep m_step;
};

class TRealSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TRealSpinBox(QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
};

} // namespace scopix
