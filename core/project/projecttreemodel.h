#pragma once

// The project tree without widgets: one root (the project), branches and
// mnemos in the user's order. The whole tree is always held; what the window
// shows is a projection of it: everything in adjust mode; in run mode without
// pop-up mnemos, without branches that hold no shown mnemo, narrowed by the
// filter. The mnemo list file is written from the whole tree.

#include "mnemolist.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace scopix {

struct TTreeNode
{
    enum class Kind { Root, Branch, Mnemo };

    Kind kind = Kind::Branch;
    QString text;
    TMnemoListEntry entry; // mnemo nodes: the mnemo as the list holds it
    bool expanded = false;
    TTreeNode *parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children;

    bool IsMnemo() const { return kind == Kind::Mnemo; }
    bool IsPopUp() const { return IsMnemo() && entry.PopUp; }
    int Level() const;
};

// What the tree needs of the program around it.
class TProjectTreeHost
{
public:
    virtual ~TProjectTreeHost() = default;
    // The project's mnemo list follows the tree's filling.
    virtual void MnemoListCleared() = 0;
    virtual void MnemoAdded(const TMnemoListEntry &entry) = 0;
    virtual QUuid CurrentMnemoID() const = 0;
    // The current mnemo is no longer shown by the tree (a pop-up in run mode):
    // it is to be unloaded and the next one shown.
    virtual void CurrentMnemoLeftTree() = 0;
    virtual void HistoryReset() = 0;
    // Before the list is written: entry holds what the list read; the host
    // puts in the header and passports of the mnemo as they are now.
    virtual void UpdateEntry(TMnemoListEntry &entry) = 0;
};

// No host: a tree on its own, and the base of the tests' hosts.
class TNullProjectTreeHost : public TProjectTreeHost
{
public:
    void MnemoListCleared() override {}
    void MnemoAdded(const TMnemoListEntry &) override {}
    QUuid CurrentMnemoID() const override { return QUuid(); }
    void CurrentMnemoLeftTree() override {}
    void HistoryReset() override {}
    void UpdateEntry(TMnemoListEntry &) override {}
};

struct TNodeStyle
{
    bool bold = false;
    bool underline = false;
    friend bool operator==(const TNodeStyle &, const TNodeStyle &) = default;
};

class TProjectTreeModel : public TMnemoTreeSink
{
public:
    explicit TProjectTreeModel(TProjectTreeHost *host = nullptr);

    void SetHost(TProjectTreeHost *host) { m_host = host ? host : &m_noHost; }

    // TMnemoTreeSink: filling from the mnemo list file.
    void Clear(const QString &projectName) override;
    int AddBranch(int parent, const QString &name) override;
    void AddMnemo(int parent, const TMnemoListEntry &entry) override;

    // Both presentations emptied (project closed): no root at all.
    void Empty();
    // Empty, unmodified, in the run presentation and with no host, as made.
    void Reset();
    bool IsEmpty() const { return !m_root; }
    TTreeNode *Root() const { return m_root.get(); }

    // The whole tree in depth-first order; the root is index 0.
    QList<TTreeNode *> WholeNodes() const;
    TTreeNode *WholeNodeAt(int index) const;
    int WholeIndexOf(const TTreeNode *node) const;
    TTreeNode *FindMnemo(const QUuid &id) const;

    // The presentation.
    bool AdjustPresentation() const { return m_adjust; }
    // Switches the presentation. With false the history is reset, a current
    // mnemo that is no longer shown is handed back to the host, and the list is
    // written to listFile when needed (listFile empty: no project, no write).
    void SetAdjustMode(bool adjust, const QString &listFile = QString());
    QString Filter() const { return m_filter; }
    // Run mode only narrows by it; a current mnemo hidden by it is not touched.
    void SetFilter(const QString &text) { m_filter = text; }

    bool Shown(const TTreeNode *node) const;
    QList<TTreeNode *> ShownChildren(const TTreeNode *node) const;
    // The shown tree in depth-first order, root first; empty without a project.
    QList<TTreeNode *> ShownNodes() const;
    int ShownIndexOf(const TTreeNode *node) const;
    TTreeNode *FirstShownMnemo(const QUuid &id) const;

    // Mnemo nodes anywhere below node; 0 for none, a mnemo node or an empty branch.
    static int CountMnemos(const TTreeNode *node);
    TNodeImages Images(const TTreeNode *node) const;
    // Root underlined (and bold while a mnemo is current); the current mnemo's
    // node bold; a branch bold when the current mnemo's node lies below it.
    TNodeStyle Style(const TTreeNode *node, const TTreeNode *current) const;

    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    // Writes the list from the whole tree when it changed or the file is
    // missing; "modified" is cleared only when the write succeeded. A failure
    // goes to ReportDebugError. True when nothing needed writing or it was written.
    bool SaveMnemoList(const QString &fileName);
    // The list document the tree would write.
    QDomDocument MnemoListDocument();

private:
    TTreeNode *handle(int h) const;
    int countShownMnemos(const TTreeNode *node) const;
    bool mnemoShown(const TTreeNode *node) const;
    void writeChildren(const TTreeNode *node, QDomElement parent);

    TNullProjectTreeHost m_noHost;
    TProjectTreeHost *m_host;
    std::unique_ptr<TTreeNode> m_root;
    std::vector<TTreeNode *> m_handles; // sink handles; 0 is the root
    bool m_adjust = false;
    bool m_modified = false;
    QString m_filter;
};

} // namespace scopix
