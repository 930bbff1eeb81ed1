#pragma once

// The project tree window: a thin view over TProjectTreeModel.

#include "mnemohistory.h"
#include "projecttreemodel.h"

#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace scopix {
class TMnemo;

class Registry;

// The question before a modified mnemo is left: Yes, No or Cancel.
QMessageBox::StandardButton AskSaveModifiedMnemo(const TMnemo &mnemo);

// What the tree's show action needs of the main window. The program
// implements every call; tests derive from TNullProjectTreeShell.
class TProjectTreeShell
{
public:
    virtual ~TProjectTreeShell() = default;
    virtual bool CheckRight(const QString &right) = 0;
    // Yes to the save question: the current mnemo is saved; false when that failed.
    virtual bool SaveCurrentMnemo() = 0;
    virtual bool PasspWriteInProgress() = 0;
    // The scroll box holding the current mnemo; nullptr when there is none.
    virtual QScrollArea *MnemoScrollBox() = 0;
    // The current mnemo changed: previous/next commands, caption.
    virtual void CurrentMnemoChanged() = 0;
    // The objects tree for the mnemo; nullptr empties it.
    virtual void FillObjectsTree(TMnemo *mnemo) = 0;
    virtual void EnableHistoryActions(bool back, bool forward) = 0;
    virtual void NotifyExtensions(int code) = 0;
    // Panel 1 of the status bar.
    virtual QString StatusPanelText() = 0;
    virtual void SetStatusPanelText(const QString &text) = 0;
    virtual bool OpenInPopUpWindow(const TMnemo &mnemo) = 0;
};

class TNullProjectTreeShell : public TProjectTreeShell
{
public:
    bool CheckRight(const QString &) override { return true; }
    bool SaveCurrentMnemo() override { return true; }
    bool PasspWriteInProgress() override { return false; }
    QScrollArea *MnemoScrollBox() override { return nullptr; }
    void CurrentMnemoChanged() override {}
    void FillObjectsTree(TMnemo *) override {}
    void EnableHistoryActions(bool, bool) override {}
    void NotifyExtensions(int) override {}
    QString StatusPanelText() override { return m_status; }
    void SetStatusPanelText(const QString &text) override { m_status = text; }
    bool OpenInPopUpWindow(const TMnemo &) override { return false; }

private:
    QString m_status;
};

class TProjectTreeForm : public QWidget
{
    Q_OBJECT
public:
    explicit TProjectTreeForm(TProjectTreeModel &model, QWidget *parent = nullptr);
    // Writes ProjectTreeVisible and the placement back when FormCreate ran.
    ~TProjectTreeForm() override;

    // The registry part of the window's creation: ProjectTreeVisible, the
    // stored placement (or, on the first run, a place beside the main window,
    // which is the parent) and the move onto the screen.
    void FormCreate(Registry &registry);
    // Whether the tree window is to be shown; the main window's tree action
    // toggles it.
    bool ProjectTreeVisible() const { return m_projectTreeVisible; }
    void SetProjectTreeVisible(bool visible) { m_projectTreeVisible = visible; }
    // Stores the placement; nothing before FormCreate.
    void StorePlacement();
    // Into the main window's right panel, borderless, or back to a tool
    // window of its own. The objects and palette windows are not built yet.
    void Dock(bool docked, QWidget *rightPanel, QWidget *mainWindow);
    bool Docked() const { return m_docked; }

    TProjectTreeModel &Model() const { return m_model; }
    QTreeWidget *TreeView() const { return m_tree; }
    QComboBox *FilterBox() const { return m_filterBox; }
    QTabWidget *PageControl() const { return m_pages; }
    QLabel *CommentsPanel() const { return m_comments; }

    // Refills the view from the model's shown tree; current is the current mnemo's node.
    void Rebuild(const TTreeNode *current);
    // Redraws the bold marks only.
    void UpdateStyles(const TTreeNode *current);
    QTreeWidgetItem *ItemOf(const TTreeNode *node) const { return m_items.value(node); }
    TTreeNode *NodeOf(const QTreeWidgetItem *item) const;
    TTreeNode *SelectedNode() const;
    void Select(const TTreeNode *node);
    // The node images by index (roles fixed, pictures our own).
    static QIcon NodeImage(int index);

    // The show action of the tree (double click, Enter); the main window
    // wraps ShowMnemoAction in its action gate.
    std::function<void(TTreeNode *)> onShowMnemo;

    void SetShell(TProjectTreeShell *shell) { m_shell = shell ? shell : &m_noShell; }
    // Shows the mnemo of the selected node: true when it became current.
    bool ShowMnemoAction();
    // Clears the load-time text when the status bar still shows it.
    void TimerTimer();
    QTimer &Timer() { return m_timer; }
    // " Мнемосхема загружена за 1.234 сек"
    static QString LoadTimeText(qint64 ms);
    TMnemoHistory &History() { return m_history; }
    const TMnemoHistory &History() const { return m_history; }
    // History reset (the current mnemo the only entry) and clear; both set
    // the main window's Back and Forward.
    void HistoryReset();
    void HistoryClear();
    // Back and Forward enabled from the history position.
    void UpdateHistoryActions();

    // The filter text emptied and the filter applied at once.
    void ClearFilter();

    // Lookups of the host services.
    // Selects the mnemo's first node of the shown tree and shows it; with no
    // such node the selection is cleared and nothing is shown.
    void TryShowMnemo(const QUuid &id);
    // The open project's answer: the mnemo's name, or "Нет мнемосхемы с
    // таким идентификатором".
    QString GetMnemoNameByMnemoID(const QUuid &id) const;
    // The close button: the main window decides (it hides the tree).
    std::function<void()> onCloseRequested;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A press on the window's own surface drags it, as its caption would.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fill(TTreeNode *node, QTreeWidgetItem *item, const TTreeNode *current);
    void applyStyle(QTreeWidgetItem *item, const TTreeNode *node, const TTreeNode *current);
    void selectionChanged();
    void setModeTexts();

    TProjectTreeModel &m_model;
    TNullProjectTreeShell m_noShell;
    TProjectTreeShell *m_shell = &m_noShell;
    TMnemoHistory m_history;
    QTimer m_timer;
    QString m_loadTimeText; // the load-time text last put into the status bar
    QTabWidget *m_pages;
    QTreeWidget *m_tree;
    QPushButton *m_button;
    QComboBox *m_filterBox;
    QLabel *m_comments;
    QHash<const TTreeNode *, QTreeWidgetItem *> m_items;
    bool m_filling = false;
    Registry *m_registry = nullptr;
    bool m_projectTreeVisible = true;
    bool m_docked = false;
    Qt::WindowFlags m_floatingFlags;
    QPointer<QWidget> m_rightPanel, m_mainWindow;
    // Where a docked tree was taken, while it is dragged out.
    std::optional<QPoint> m_undockFrom;
    // Where the press was in the frame, while dragged without the window manager.
    std::optional<QPoint> m_dragOffset;
};

} // namespace scopix
