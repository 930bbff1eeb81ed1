#pragma once

// The property dialog of the scheme viewer object: the scheme file, the two
// bars, and a live preview that is a scheme viewer object of its own. It
// answers OK exactly when something was written to the object.

#include <QDialog>
#include <QRect>

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TSchemeWrap;

class TSchemeWrapPropForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSchemeWrapPropForm(QWidget *parent = nullptr);
    ~TSchemeWrapPropForm() override;

    void InitForm(int X, int Y, bool IsNew, TSchemeWrap *Obj);

    void SDEEditChange();
    void ChooseSDEButtonClick();
    void StatusVisibleCheckBoxClick();
    void ToolBarVisibleCheckBoxClick();
    void ApplyBitBtnClick();
    void OKBitBtnClick();
    void CancelBitBtnClick();
    void SomethingChanged();

    // Every way of closing answers by the one rule.
    void done(int) override;

    QLineEdit *SDEEdit;
    QPushButton *ChooseSDEButton;
    QFrame *ExamplePanel;
    QLabel *ExampleCaption;
    QPushButton *OKBitBtn;
    QPushButton *CancelBitBtn;
    QPushButton *ApplyBitBtn;
    QCheckBox *StatusVisibleCheckBox;
    QCheckBox *ToolBarVisibleCheckBox;

    TSchemeWrap *EditedObject = nullptr;
    TSchemeWrap *Preview = nullptr;
    bool IsNew = false;
    bool Applied = false;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    struct Placed
    {
        QWidget *widget;
        QRect designed;
        int anchors;
    };
    void place(QWidget *w, QRect designed, int anchors);
    void layoutPreview();

    std::vector<Placed> m_placed;
    bool m_previewFills = false;
};
