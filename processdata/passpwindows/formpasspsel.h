#pragma once

// The passport selection dialog: every passport of the store in a tree of
// kinds and groups, for one passport or, with check boxes, for several.

#include "passprecords.h"

#include <QDialog>
#include <QLabel>
#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace scopix {

class TPasspStore;

// One panel of a status bar: a sunken text field.
class TStatusPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TStatusPanel(QWidget *parent = nullptr);
};

class TFormPasspSel : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPasspSel(const TPasspStore &store, QWidget *parent = nullptr);
    ~TFormPasspSel() override;

    // 0 both kinds, 1 analog only, 2 discrete only.
    void SetTypeFilter(std::uint8_t filter) { m_filter = filter; }
    // The caller's passport, preselected; set to zeros when it no longer exists.
    void SetCurrentHead(TPasspHead *head) { m_current = head; }
    void SetMultiSelect(bool on) { m_multi = on; }

    // The heads chosen by "OK"; empty after "Отмена".
    const QList<TPasspHead> &Result() const { return m_result; }
    // The passport the tree's selection points at (zeros when none).
    const TPasspHead &Selection() const { return m_selection; }
    bool Filled() const { return m_filled; }
    // Filled on a timer after the window appeared; tests may call it directly.
    void FillTree();

    QTreeWidget *Tree() const { return m_tree; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *InfoButton() const { return m_info; }
    QString PanelText(int index) const;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CurrentItemChanged(QTreeWidgetItem *item);
    void ItemChanged(QTreeWidgetItem *item, int column);
    void ItemDoubleClicked(QTreeWidgetItem *item);
    void InfoClick();
    QTreeWidgetItem *AddPasspItem(QTreeWidgetItem *group, int groupId, int passpId,
                                  const struct TPasspTreeColumns &columns);
    QList<QTreeWidgetItem *> PasspItems() const;
    TPasspHead HeadOf(const QTreeWidgetItem *item) const;

    const TPasspStore &m_store;
    std::uint8_t m_filter = 0;
    TPasspHead *m_current = nullptr;
    bool m_multi = false;
    bool m_filled = false;
    int m_checked = 0;
    TPasspHead m_selection;
    QList<TPasspHead> m_result;
    QTreeWidget *m_tree;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_info;
    TStatusPanel *m_panels[3];
};

} // namespace scopix
