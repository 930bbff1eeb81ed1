#pragma once

// The number dialog of passport re-binding: the shift of the passport
// numbers, or the new station or group of the main passports.

#include "editseams.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace scopix::edit {

class TShiftPasspForm : public QDialog
{
    Q_OBJECT
public:
    explicit TShiftPasspForm(TPasspNumberAsk ask, QWidget *parent = nullptr);

    QSpinBox *ShiftRxSpinEdit() const { return m_spin; }
    QLabel *ShiftLabel() const { return m_label; }
    QPushButton *OKButton() const { return m_ok; }
    // The value for the caller: the number, or the cancel answer (0 for the
    // shift, -1 for station and group) when result is not Accepted.
    int Answer(int result) const;

private:
    TPasspNumberAsk m_ask;
    QLabel *m_label;
    QSpinBox *m_spin;
    QPushButton *m_ok;
};

// Show the dialog modally. The shift: its value, 0 when cancelled; station
// and group: 0..255, -1 when cancelled.
int AskPasspIDShift(QWidget *parent);
int AskStationIDChange(QWidget *parent);
int AskGroupIDChange(QWidget *parent);

} // namespace scopix::edit
