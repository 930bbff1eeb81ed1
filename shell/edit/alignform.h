#pragma once

// The alignment dialog: one horizontal and one vertical mode; its position
// is kept in the registry between runs.

#include <QDialog>

class QButtonGroup;
class QPushButton;

namespace scopix {
class Registry;
}

namespace scopix::edit {

class TAlignmentForm : public QDialog
{
    Q_OBJECT
public:
    // registry may be null: the position is then neither read nor kept.
    explicit TAlignmentForm(Registry *registry, QWidget *parent = nullptr);
    ~TAlignmentForm() override;

    int Horizontal() const;
    int Vertical() const;
    void SetHorizontal(int index);
    void SetVertical(int index);
    QPushButton *OKBtn() const { return m_ok; }
    QPushButton *CancelBtn() const { return m_cancel; }

    // The window position as the registry keeps it.
    void RestorePlacement();
    void SavePlacement() const;

    void done(int result) override;

private:
    void RadioGroupClick();

    Registry *m_registry;
    QButtonGroup *m_horiz;
    QButtonGroup *m_vert;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Shows the dialog modally. Both outputs are 0 first; false when it was
// cancelled or both modes are 0.
bool ShowAlignmentDialog(Registry *registry, QWidget *parent, int &horizontal, int &vertical);

} // namespace scopix::edit
