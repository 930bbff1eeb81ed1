/*
 * Declares two classes that work as a pair: one implements the child dialogs behind an interface,
 * the other is the window that owns the controller and presents its data in a tree, a list, pages
 * and a memo. The window receives the dialogs object from outside through that interface, so
 * another implementation can take its place. The dialogs object therefore has to exist before the
 * window does, and its owner widget can be set afterwards.
 */
#pragma once

// The passport configuration window over its controller, and the call that
// opens it from the main window.

#include "passpconfig.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scopix {

// The windows of the configuration window, opened for real.
class TPasspConfigWindowDialogs : public IPasspConfigDialogs
{
public:
    explicit TPasspConfigWindowDialogs(QWidget *owner) : m_owner(owner) {}
    // Needed because the window's constructor already asks for a dialogs object, so the window
    // cannot yet be its owner when that object is built.
    void setOwner(QWidget *owner) { m_owner = owner; }

    bool EditGroup(TGroupDialogMode mode, TGroupDialogData *data) override;
    bool BrowseTags(const QString &serverText, QList<TCheckedTag> *checked,
                    QStringList *log) override;
    // passp is a pointer to a pointer, so the callee can change which record the caller holds, not
    // just the record's fields.
    bool EditAnalogPassport(TConnectInfo *group, TAnalogParamInfo **passp, int row, int *startId,
                            IPasspRowNavigator &rows) override;
    bool EditDigitPassport(TConnectInfo *group, TDigitParamInfo **passp, int row, int *startId,
                           IPasspRowNavigator &rows) override;
    void WriteValue(int groupId, int passpId, int kind, const QString &name,
                    int intervalMs) override;

private:
    // A plain pointer that is not owned here; the widget has to outlive its use, or setOwner must
    // replace it first.
    QWidget *m_owner;
};

class TFormPassportsConfig : public QDialog
{
    Q_OBJECT

public:
    // dialogs is taken by reference and no member here owns it, so the caller keeps it alive as
    // long as it is in use.
    TFormPassportsConfig(const QString &passpFolder, IPasspConfigDialogs &dialogs,
                         QWidget *parent = nullptr);
    ~TFormPassportsConfig() override;

    TPasspConfigController &controller() { return *m_controller; }
    QTreeWidget *groupTree() const { return m_groups; }
    QTreeWidget *passportList() const { return m_list; }
    QTabWidget *pages() const { return m_pages; }
    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *applyButton() const { return m_apply; }
    QAction *action(const QString &text) const;
    QMenu *addGroupMenu() const { return m_addGroupMenu; }
    QString panelText(int panel) const;

    // The group item of a group under a root (0 analog, 1 discrete).
    QTreeWidgetItem *groupItem(int root, int groupIndex) const;

    // Esc and "Отмена": the same questions as closing.
    void reject() override;

protected:
    // Qt calls this for the title bar's close button, while Esc goes straight to reject().
    // QDialog's own closeEvent calls reject() on a visible dialog, so passing the event on enters
    // the override above.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildLayout();
    void fillGroupTree();
    void fillList();
    void updateRow(int row);
    void syncSelection();
    void syncState();
    void onGroupItemChanged();
    void onListSelection();
    void toggleMonitoring(bool on);
    void storeSizes();
    void closeWith(bool viaOk);

    // Destroyed before the QDialog base deletes the child widgets, so nothing that runs during
    // that late teardown may use the controller.
    std::unique_ptr<TPasspConfigController> m_controller;
    QTreeWidget *m_groups = nullptr;
    QTreeWidget *m_list = nullptr;
    QTabWidget *m_pages = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QSplitter *m_splitter = nullptr;
    QPushButton *m_apply = nullptr;
    QMenu *m_addGroupMenu = nullptr;
    QToolButton *m_addGroupButton = nullptr;
    // The braces set all four pointers to null; valid indexes are 0 to 3.
    std::array<QLabel *, 4> m_panels{};
    QTimer *m_refresh = nullptr;
    QList<QAction *> m_actions;
    QAction *m_addGroup = nullptr;
    QAction *m_addOPC = nullptr;
    QAction *m_addLocal = nullptr;
    QAction *m_deleteGroup = nullptr;
    QAction *m_groupProps = nullptr;
    QAction *m_addPassp = nullptr;
    QAction *m_deletePassp = nullptr;
    QAction *m_editPassp = nullptr;
    QAction *m_clonePassp = nullptr;
    QAction *m_monitor = nullptr;
    QAction *m_write = nullptr;
    bool m_syncing = false;
    bool m_closing = false;
};

// Opens the window modally for the passports of passpFolder (the main
// window's passport-configuration command) and frees it when it closes.
int ShowPassportsConfig(QWidget *parent, const QString &passpFolder);

} // namespace scopix
