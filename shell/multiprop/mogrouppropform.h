#pragma once

// The group properties window: name, binding to a discrete passport and the
// value at which the bound group is shown. It records no undo step; its
// caller marks the mnemo changed.

#include "sxhostintf.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace scopix {
class TMOGroup;
}
namespace scopix {
class TMnemo;
}
class TSelectPassp_Frame;

namespace scopix::multiprop {

class TMOGroupPropForm : public QDialog
{
    Q_OBJECT
public:
    // passports is not owned and must outlive the window.
    explicit TMOGroupPropForm(ISXPasspSel *passports, QWidget *parent = nullptr);

    void LoadFromGroup(const TMOGroup &group);
    void ConnectedCheckBoxClick();
    void ApplyBitBtnClick(TMOGroup &group);
    void OKBitBtnClick(TMOGroup &group);
    void CancelBitBtnClick();

    QLineEdit *GroupNameEdit() const { return m_name; }
    QCheckBox *ConnectedCheckBox() const { return m_connected; }
    TSelectPassp_Frame *SelPasFrm() const { return m_frame; }
    QLabel *VisibleWhenLabel() const { return m_visibleLabel; }
    QComboBox *VisibleWhenComboBox() const { return m_visible; }
    QPushButton *OKBitBtn() const { return m_ok; }
    QPushButton *CancelBitBtn() const { return m_cancel; }

private:
    ISXPasspSel *m_passports;
    QLineEdit *m_name;
    QCheckBox *m_connected;
    TSelectPassp_Frame *m_frame;
    QLabel *m_visibleLabel;
    QComboBox *m_visible;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The window at screen point (x, y), moved onto the screen; true on OK.
bool ShowMOGroupProps(TMOGroup &group, int x, int y, ISXPasspSel *passports);
// The same at the group's top-left corner on the mnemo at its zoom. On true
// the caller marks the mnemo changed without an undo step
// (TUndoList::MarkUnrecordedChange), so that undo never clears the mark.
bool ShowMOGroupPropsAtGroup(TMnemo &mnemo, TMOGroup &group, ISXPasspSel *passports);

} // namespace scopix::multiprop
