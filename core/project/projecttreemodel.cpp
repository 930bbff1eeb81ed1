/*
 * Keeps the project's mnemos as a tree owned from the root down, with plain parent pointers
 * leading back up, and answers both for the whole tree and for the part shown. Clear starts a
 * tree, AddBranch and AddMnemo extend it, and the host is told of the clearing and of each mnemo.
 * What is shown is worked out anew on each call from the adjust flag, the filter and the pop-up
 * flags. Flat lists run depth first with a parent ahead of its children, and an index is a
 * position in that order. Saving walks the whole tree, hidden nodes included.
 */
#include "projecttreemodel.h"

#include "log.h"
#include "mnemoxml.h"

#include <QFile>
#include <QFileInfo>

namespace scopix {

// Counts the ancestors: the root is at level 0 and its direct children at level 1.
int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode *p = parent; p; p = p->parent)
        ++level;
    return level;
}

// A null host is replaced by m_noHost, so the callbacks can be called without a check.
TProjectTreeModel::TProjectTreeModel(TProjectTreeHost *host) : m_host(host ? host : &m_noHost)
{
}

void TProjectTreeModel::Clear(const QString &projectName)
{
    // The host is told while the old nodes still exist; the next line frees them, and node
    // pointers kept from before become invalid.
    m_host->MnemoListCleared();
    m_root = std::make_unique<TTreeNode>();
    m_root->kind = TTreeNode::Kind::Root;
    m_root->text = projectName;
    m_root->expanded = true;
    // Handle 0 is the root. The old handles must go together with the nodes they pointed to.
    m_handles.assign(1, m_root.get());
}

// Unlike Clear, this does not notify the host and leaves no root behind, so the lookups find
// nothing until a tree is built again.
void TProjectTreeModel::Empty()
{
    m_root.reset();
    m_handles.clear();
    m_filter.clear();
}

void TProjectTreeModel::Reset()
{
    Empty();
    SetHost(nullptr);
    m_adjust = false;
    m_modified = false;
}

TTreeNode *TProjectTreeModel::handle(int h) const
{
    // A handle out of range, such as -1, means the root. Without a tree the result is nullptr,
    // which is why the Add methods create a root first.
    if (h < 0 || size_t(h) >= m_handles.size())
        return m_root.get();
    return m_handles[size_t(h)];
}

int TProjectTreeModel::AddBranch(int parent, const QString &name)
{
    if (!m_root)
        Clear(QString());
    auto node = std::make_unique<TTreeNode>();
    node->kind = TTreeNode::Kind::Branch;
    node->text = name;
    TTreeNode *p = handle(parent);
    node->parent = p;
    // The raw pointer is stored before the move empties node. The node itself stays at its heap
    // address, so the handle remains valid until the next Clear or Empty.
    m_handles.push_back(node.get());
    p->children.push_back(std::move(node));
    // The handle is the index just added: the first branch after Clear makes the size 2 and gets
    // 1.
    return int(m_handles.size()) - 1;
}

// A mnemo gets no handle, so nothing can be added below it. The host hears of it only after it is
// in the tree.
void TProjectTreeModel::AddMnemo(int parent, const TMnemoListEntry &entry)
{
    if (!m_root)
        Clear(QString());
    auto node = std::make_unique<TTreeNode>();
    node->kind = TTreeNode::Kind::Mnemo;
    node->text = entry.Name;
    node->entry = entry;
    TTreeNode *p = handle(parent);
    node->parent = p;
    p->children.push_back(std::move(node));
    m_host->MnemoAdded(entry);
}

namespace {
int IndexIn(const QList<TTreeNode *> &nodes, const TTreeNode *node)
{
    // The cast only satisfies the list's element type; the node is not changed. A node that is not
    // in the list gives -1.
    return int(nodes.indexOf(const_cast<TTreeNode *>(node)));
}

TTreeNode *FirstMnemoIn(const QList<TTreeNode *> &nodes, const QUuid &id)
{
    for (TTreeNode *n : nodes)
        if (n->IsMnemo() && n->entry.ID == id)
            return n;
    return nullptr;
}

void Collect(TTreeNode *node, QList<TTreeNode *> &out)
{
    out.append(node);
    for (auto &c : node->children)
        Collect(c.get(), out);
}
} // namespace

QList<TTreeNode *> TProjectTreeModel::WholeNodes() const
{
    QList<TTreeNode *> out;
    if (m_root)
        Collect(m_root.get(), out);
    return out;
}

TTreeNode *TProjectTreeModel::WholeNodeAt(int index) const
{
    const QList<TTreeNode *> nodes = WholeNodes();
    return index >= 0 && index < nodes.size() ? nodes.at(index) : nullptr;
}

int TProjectTreeModel::WholeIndexOf(const TTreeNode *node) const
{
    return IndexIn(WholeNodes(), node);
}

TTreeNode *TProjectTreeModel::FindMnemo(const QUuid &id) const
{
    // The flat list is rebuilt for each search, so the cost grows with the tree. With duplicate
    // GUIDs the first node in tree order wins.
    return FirstMnemoIn(WholeNodes(), id);
}

int TProjectTreeModel::CountMnemos(const TTreeNode *node)
{
    // A mnemo passed in counts as 0, not 1; for other nodes the mnemos at every depth below are
    // counted.
    if (!node || node->IsMnemo())
        return 0;
    int n = 0;
    for (const auto &c : node->children)
        n += c->IsMnemo() ? 1 : CountMnemos(c.get());
    return n;
}

bool TProjectTreeModel::mnemoShown(const TTreeNode *node) const
{
    // Adjust mode overrides both tests below, so pop-ups and names outside the filter are shown
    // too. In normal mode a pop-up stays hidden even if its name matches. The match ignores case:
    // "pump" finds "Pump 2".
    if (m_adjust)
        return true;
    if (node->entry.PopUp)
        return false;
    return m_filter.isEmpty() || node->text.contains(m_filter, Qt::CaseInsensitive);
}

int TProjectTreeModel::countShownMnemos(const TTreeNode *node) const
{
    int n = 0;
    for (const auto &c : node->children)
        n += c->IsMnemo() ? (mnemoShown(c.get()) ? 1 : 0) : countShownMnemos(c.get());
    return n;
}

bool TProjectTreeModel::Shown(const TTreeNode *node) const
{
    if (!node)
        return false;
    // Outside adjust mode a branch is hidden when no mnemo at any depth below it is shown, which
    // includes an empty branch. The root has no such condition.
    for (const TTreeNode *p = node->parent; p; p = p->parent)
        if (p->kind == TTreeNode::Kind::Branch && !m_adjust && countShownMnemos(p) == 0)
            return false;
    switch (node->kind) {
    case TTreeNode::Kind::Root:
        return true;
    case TTreeNode::Kind::Mnemo:
        return mnemoShown(node);
    case TTreeNode::Kind::Branch:
        return m_adjust || countShownMnemos(node) > 0;
    }
    return false;
}

QList<TTreeNode *> TProjectTreeModel::ShownChildren(const TTreeNode *node) const
{
    QList<TTreeNode *> out;
    if (!node)
        return out;
    // Only the children themselves are tested, not the ancestors of node. ShownNodes stays correct
    // because it starts at the root and descends only through shown nodes.
    for (const auto &c : node->children) {
        const bool shown =
            c->IsMnemo() ? mnemoShown(c.get()) : (m_adjust || countShownMnemos(c.get()) > 0);
        if (shown)
            out.append(c.get());
    }
    return out;
}

namespace {
void CollectShown(const TProjectTreeModel &m, TTreeNode *node, QList<TTreeNode *> &out)
{
    out.append(node);
    for (TTreeNode *c : m.ShownChildren(node))
        CollectShown(m, c, out);
}
} // namespace

QList<TTreeNode *> TProjectTreeModel::ShownNodes() const
{
    QList<TTreeNode *> out;
    if (m_root)
        CollectShown(*this, m_root.get(), out);
    return out;
}

int TProjectTreeModel::ShownIndexOf(const TTreeNode *node) const
{
    return IndexIn(ShownNodes(), node);
}

TTreeNode *TProjectTreeModel::FirstShownMnemo(const QUuid &id) const
{
    return FirstMnemoIn(ShownNodes(), id);
}

TNodeImages TProjectTreeModel::Images(const TTreeNode *node) const
{
    switch (node->kind) {
    case TTreeNode::Kind::Root:
        return m_adjust ? TNodeImages{6, 7} : RootNodeImages;
    case TTreeNode::Kind::Branch:
        return BranchNodeImages;
    case TTreeNode::Kind::Mnemo:
        return MnemoNodeImages(node->entry.Engineering, node->entry.PopUp);
    }
    return RootNodeImages;
}

TNodeStyle TProjectTreeModel::Style(const TTreeNode *node, const TTreeNode *current) const
{
    switch (node->kind) {
    case TTreeNode::Kind::Root:
        return {current != nullptr, true};
    case TTreeNode::Kind::Mnemo:
        return {node == current, false};
    case TTreeNode::Kind::Branch:
        // The walk goes up from the current node's parent, so every branch on the path to it gets
        // the first flag, not just the nearest. Without a current node the loop does not run.
        for (const TTreeNode *p = current ? current->parent : nullptr; p; p = p->parent)
            if (p == node)
                return {true, false};
        return {};
    }
    return {};
}

void TProjectTreeModel::SetAdjustMode(bool adjust, const QString &listFile)
{
    // The filter and the mode are set before the check below, so a current mnemo that only the
    // filter was hiding is found again. CurrentMnemoLeftTree is thus left for a pop-up or a mnemo
    // the tree does not hold.
    m_filter.clear();
    m_adjust = adjust;
    if (adjust)
        return;
    m_host->HistoryReset();
    const QUuid current = m_host->CurrentMnemoID();
    if (!current.isNull() && m_root && !FirstShownMnemo(current))
        m_host->CurrentMnemoLeftTree();
    if (!listFile.isEmpty() && m_root)
        SaveMnemoList(listFile);
}

void TProjectTreeModel::writeChildren(const TTreeNode *node, QDomElement parent)
{
    for (const auto &c : node->children) {
        if (c->IsMnemo()) {
            // The host updates a copy, so what goes to the file can be newer than the node, whose
            // entry and text do not change by saving.
            TMnemoListEntry entry = c->entry;
            m_host->UpdateEntry(entry);
            TMnemoListFile::AppendMnemo(parent, entry);
        } else {
            // The element of the new branch becomes the parent of the next level, which gives the
            // file the same nesting as the tree.
            writeChildren(c.get(), TMnemoListFile::AppendBranch(parent, c->text));
        }
    }
}

QDomDocument TProjectTreeModel::MnemoListDocument()
{
    QDomDocument doc = mnxml::NewDocument(QStringLiteral("MnemoList"));
    doc.documentElement().setAttribute(QStringLiteral("ProjectName"),
                                       m_root ? m_root->text : QString());
    if (m_root)
        writeChildren(m_root.get(), doc.documentElement());
    return doc;
}

bool TProjectTreeModel::SaveMnemoList(const QString &fileName)
{
    // Having nothing to save counts as success.
    if (!m_root || fileName.isEmpty())
        return true;
    // An unmodified tree is still written when its file is missing.
    if (!m_modified && QFileInfo::exists(fileName))
        return true;
    mnxml::BackupFile(fileName); // a failed copy does not stop the write
    QString error;
    bool ok = false;
    // An exception, for instance from the host while the document is built, is handled like a
    // failed write.
    try {
        ok = mnxml::SaveDocument(MnemoListDocument(), fileName, &error);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // Still modified: the next switch tries again.
        ReportDebugError(
            QStringLiteral("Не удалось сохранить настройки дерева мнемосхем в файле ") + fileName);
        return false;
    }
    m_modified = false;
    return true;
}

} // namespace scopix
