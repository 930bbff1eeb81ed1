#pragma once

// The property dialog of the duplex histogram. It edits a free-standing bar
// gauge, the preview, which shows every change at once; Apply copies the
// dialog's state to the object, and the dialog answers OK exactly when the
// object was changed.

#include "jqprogressbar.h"
#include "selectpasspframe.h"

#include <QDialog>
#include <QFrame>
#include <QTimer>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TJQHistogram;

namespace duplexhist {

// A colour swatch; a double click on it acts as its colour button.
class TColorPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TColorPanel(QWidget *parent = nullptr);
    WinColor color() const { return m_color; }
    void setColor(WinColor v);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    WinColor m_color = 0;
};

} // namespace duplexhist

class TJQHistogramPropForm : public QDialog
{
    Q_OBJECT
public:
    explicit TJQHistogramPropForm(QWidget *parent = nullptr);
    ~TJQHistogramPropForm() override;

    void InitForm(int X, int Y, bool New, TJQHistogram *Histogram);

    void StartTimerTimer();
    void PasspChanged();
    // The value the preview's value text shows for the current passport.
    double SampleValue() const;
    void ColorComboBoxChange();
    void BitmapButtonClick();
    // By tag: 1 to 3 bar colours, 4 and 5 frame colours, 6 the background.
    void ColorButtonClick(int Tag);
    void BorderCheckBoxClick();
    void BorderComboBoxChange();
    void DirectionRadioGroupClick();
    void TextRadioButtonClick(int Entry);
    void TextRadioGroupClick();
    void TextEditChange();
    void ShowPercentCheckBoxClick();
    void FontButtonClick();
    void PrecisionChange();
    void DigitsChange();
    void MidlValuePChange();
    void MidlValueVChange();
    void ApplyBitBtnClick();
    void OKBitBtnClick();

    // Every way of closing answers by the one rule.
    void done(int) override;

    bool Applied() const { return m_applied; }
    TJQProgressBar *Example() const { return m_example; }

    TSelectPasspFrame *SelectPasspFrame;
    QGroupBox *PropertiesGroupBox;
    QFrame *ExamplePanel;
    QGroupBox *GroupBox1;
    QComboBox *ColorComboBox;
    std::array<duplexhist::TColorPanel *, 3> ColorPanels{};
    std::array<QPushButton *, 3> ColorButtons{};
    QPushButton *BitmapButton;
    duplexhist::TColorPanel *BackgroundColorPanel;
    QPushButton *BackgroundColorButton;
    QGroupBox *DirectionRadioGroup;
    std::array<QRadioButton *, 2> DirectionButtons{};
    QGroupBox *BorderGroupBox;
    QCheckBox *BorderCheckBox;
    QComboBox *BorderComboBox;
    std::array<duplexhist::TColorPanel *, 2> BorderColorPanels{};
    std::array<QPushButton *, 2> BorderColorButtons{};
    QGroupBox *GroupBox2;
    std::array<QRadioButton *, 3> RadioButtons{};
    QLabel *PrecisionLabel;
    QSpinBox *Precision;
    QLabel *DigitsLabel;
    QSpinBox *Digits;
    QLabel *TextLabel;
    QLineEdit *TextEdit;
    QPushButton *FontButton;
    // Hidden: the text kind the three radio buttons chose.
    QComboBox *TextRadioGroup;
    QCheckBox *ShowPercentCheckBox;
    QGroupBox *GroupBox3;
    QLabel *Label2;
    QSpinBox *MidlValueP;
    QLabel *Label1;
    QDoubleSpinBox *MidlValueV;
    QPushButton *OKBitBtn;
    QPushButton *CancelBitBtn;
    QPushButton *ApplyBitBtn;
    QTimer StartTimer;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void markChanged();
    void layoutExample();
    int directionEntry() const;
    // Writes a middle field; its handler runs when the text changed.
    void showMidlP(int v);
    void showMidlV(double v);
    // The passport's span; equal borders map as if the upper were one unit higher.
    double span() const;
    double percentToValue(int midl) const;
    int valueToPercent(double v) const;
    bool passpInfo(TPasspInfo &info) const;

    TJQHistogram *m_histogram = nullptr;
    bool m_applied = false;
    bool m_forNewObject = false;
    TJQProgressBar *m_example = nullptr;
};
