#pragma once

// The property dialog of the multiphase histogram: the number of passports,
// the four passports with their colours, the full scale, background, frame
// and alarm display. It answers whether anything was written to the object.

#include <QDialog>
#include <QTimer>

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TPhaseHist;
class TSelPasspFrame;

namespace phasehist {
class TColorShape;
}

class TPhaseHistCfgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPhaseHistCfgForm(QWidget *parent = nullptr);
    ~TPhaseHistCfgForm() override;

    void Setup(TPhaseHist *Object, bool IsNew);
    // Loads the object into the controls.
    void FormShow();
    void StartTimerTimer();
    void QuanRadioButtonClick();
    // By the sender's tag: 1 to 4 a frame's colour, 5 the background, 6 the frame.
    void ColorClick(int Tag);
    void TransparentCheckBoxClick();
    void NoBorderCheckBoxClick();
    void PaspChanged();
    void ApplyButtonClick();
    void OKButtonClick();

    bool Applied() const { return m_applied; }
    int CheckedQuan() const;

    QLabel *PasspQuanLabel;
    std::array<QRadioButton *, 4> QuanRadioButtons{};
    QLabel *MaxValueLabel;
    QDoubleSpinBox *MaxValueRxSpinEdit;
    std::array<TSelPasspFrame *, 4> SelPasspFrames{};
    QGroupBox *BkGroupBox;
    QCheckBox *TransparentCheckBox;
    phasehist::TColorShape *BkColorShape;
    QPushButton *BkColorButton;
    QGroupBox *BorderGroupBox;
    QCheckBox *NoBorderCheckBox;
    phasehist::TColorShape *BorderColorShape;
    QPushButton *BorderColorButton;
    QCheckBox *ShowAlarmsCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QPushButton *ApplyButton;
    QTimer StartTimer;

private:
    phasehist::TColorShape *shapeOf(int Tag) const;
    void changed();

    TPhaseHist *m_object = nullptr;
    bool m_isNew = false;
    bool m_applied = false;
};

// Runs the dialog for Object at (X, Y); true when settings were applied.
bool ExecuteCfgForm(TPhaseHist *Object, bool IsNew, int X, int Y);
