#pragma once

// The property editor window: the class choice over the handed objects and a
// two-column grid of their common published properties, thin over the rows
// of multipropmodel.h.

#include "multipropmodel.h"
#include "sxhostintf.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace scopix {
class TMOClass;
}
namespace scopix::edit {
class TEditHost;
}

namespace scopix::multiprop {

// What the editor needs around it; none is owned, all must be set.
struct TMultiPropServices
{
    edit::TEditHost *Edit = nullptr;
    ISXColorDialog *Colors = nullptr;
    ISXFontDialog *Fonts = nullptr;
    ISXPasspSel *Passports = nullptr;
};

class TValueDelegate;

class TMultiPropForm : public QDialog, private TPasspTextSource
{
    Q_OBJECT
public:
    static constexpr int OKTag = 29;

    explicit TMultiPropForm(const TMultiPropServices &services, QWidget *parent = nullptr);
    ~TMultiPropForm() override;

    // The class items and the first choice; false when an object's class is
    // not registered (or there is none).
    bool Setup(const TObjectList &objects, const QWidget *preferred);

    QComboBox *ObjectsTypeComboBox() const { return m_combo; }
    QLabel *ObjectsTypeLabel() const { return m_comboLabel; }
    QTableWidget *ValueListEditor() const { return m_grid; }
    QPushButton *OKBitBtn() const { return m_ok; }
    QPushButton *CancelBitBtn() const { return m_cancel; }
    QPushButton *ApplyBitBtn() const { return m_apply; }
    const TMultiPropList &Rows() const { return m_rows; }
    const TObjectList &EditedObjects() const { return m_edited; }
    bool Applied() const { return m_applied; }
    // The row of the property, or -1.
    int RowOf(const QString &name) const;

    void ObjectsTypeComboBoxChange();
    void ValueListEditorSetEditText(int row, const QString &text);
    void ValueListEditorEditButtonClick(int row);
    void ApplyOKBitBtnClick(bool ok);
    void CancelBitBtnClick();
    bool CheckInpitValues();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class TValueDelegate;
    QString PasspText(const TPasspHead &head) const override;
    void FillGrid(bool newRows);
    void Changed();
    int AllItemIndex() const;
    TMultiProp *RowAt(int row) const;

    TMultiPropServices m_services;
    QLabel *m_comboLabel;
    QComboBox *m_combo;
    QTableWidget *m_grid;
    TValueDelegate *m_delegate;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_apply;

    TObjectList m_objects;
    std::vector<const TMOClass *> m_objectClasses; // per handed object
    std::vector<const TMOClass *> m_classes;       // per class item
    TObjectList m_edited;
    TMultiPropList m_rows;
    int m_previous = -1;
    bool m_applied = false;
    bool m_refilling = true;
};

// Runs the editor modally; true when it closed with OK (or after an Apply).
bool ShowMultiPropForm(const TObjectList &objects, const QWidget *preferred,
                       const TMultiPropServices &services);

// The command: one undo step of the selected objects' elements, kept only
// when the editor answers true. False when nothing was done.
bool MultiPropActionExecute(const TMultiPropServices &services, QWidget *objectUnderCursor);

} // namespace scopix::multiprop
