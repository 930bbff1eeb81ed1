#pragma once

// The value-write dialog: a passport's live value and the write of a new one.

#include "passprecords.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QTimeEdit;
class QTimer;
namespace scopix {

class TAnalogParamInfo;
class TDigitParamInfo;

// A real typed with a point (C locale) that fits a finite 32-bit float.
std::optional<float> ParseTagValue(const QString &text);
// Whether the configuration or the server lets the passport be written.
bool AnalogWritable(const TAnalogParamInfo &passp);
bool DigitWritable(const TDigitParamInfo &passp);
// The general decimal form of a value: the shortest text that reads back as it.
QString GeneralFloatText(float value);

inline const QString NoWriteAccessText = QStringLiteral("Тэг не имеет доступа по записи");
inline const QString BadValueText = QStringLiteral("Ошибка. Введено некорректное значение");

class TFormTagSave : public QDialog
{
    Q_OBJECT

public:
    // kind: PasspKindAnalog or PasspKindDigit; intervalMs: the refresh period
    // (kept in the group period's range).
    TFormTagSave(int groupId, int passpId, int kind, const QString &name, int intervalMs,
                 QWidget *parent = nullptr);

    // "Запись": the result field shows the write's result text.
    void write();
    // One refresh of the current value and the time stamp.
    void refresh();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *valueField() const { return m_value; }
    QLineEdit *resultField() const { return m_result; }
    QDoubleSpinBox *analogEdit() const { return m_analog; }
    QComboBox *digitEdit() const { return m_digit; }
    QDateEdit *dateEdit() const { return m_date; }
    QTimeEdit *timeEdit() const { return m_time; }
    QTimer *timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();

    int m_groupId;
    int m_passpId;
    int m_kind;
    bool m_prepared = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_value = nullptr;
    QLineEdit *m_quality = nullptr;
    QLineEdit *m_result = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QDoubleSpinBox *m_analog = nullptr;
    QComboBox *m_digit = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace scopix
