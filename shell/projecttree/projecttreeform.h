#pragma once

// The project tree window: a thin view over TProjectTreeModel.

#include "projecttreemodel.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace scopix {

class Registry;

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

    TProjectTreeModel &Model() const { return m_model; }
    QTreeWidget *TreeView() const { return m_tree; }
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

    // The show action of the tree (double click, Enter).
    std::function<void(TTreeNode *)> onShowMnemo;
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
    QTabWidget *m_pages;
    QTreeWidget *m_tree;
    QPushButton *m_button;
    QComboBox *m_filterBox;
    QLabel *m_comments;
    QHash<const TTreeNode *, QTreeWidgetItem *> m_items;
    bool m_filling = false;
    Registry *m_registry = nullptr;
    bool m_projectTreeVisible = true;
    // Where the press was in the frame, while dragged without the window manager.
    std::optional<QPoint> m_dragOffset;
};

} // namespace scopix
