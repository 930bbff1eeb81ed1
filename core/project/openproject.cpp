/*
 * Answers questions about the open project from three sources: the tree of nodes, the mnemo list,
 * which is held by pointer and may be absent, and the load mark naming the mnemo that is now
 * reading its objects. Lookups by GUID go through MnemoNode and ListedMnemo, which turn a null
 * GUID into nullptr. Lookups by control search the list first and then try the mnemo being read.
 */
#include "openproject.h"

#include <QFileInfo>
#include <QWidget>

namespace scopix {

QString TOpenProject::Folder() const
{
    return FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
}

TMnemo *TOpenProject::MnemoOfControl(const QWidget *control) const
{
    if (!control || !m_mnemos)
        return nullptr;
    for (int i = 0; i < m_mnemos->count(); ++i)
        if (m_mnemos->GetItem(i)->ObjectByControl(control))
            return m_mnemos->GetItem(i);
    // A mnemo being read that is not (or not yet) in the list.
    TMnemo *loading = LoadingMnemo();
    return loading && loading->ObjectByControl(control) ? loading : nullptr;
}

std::optional<QUuid> TOpenProject::ObjectGUID(const QWidget *control) const
{
    TMnemo *mnemo = MnemoOfControl(control);
    if (!mnemo)
        return std::nullopt;
    // MnemoOfControl returns a mnemo only when its ObjectByControl gave a result for this control,
    // so the second call is dereferenced without a check.
    return mnemo->ObjectByControl(control)->ID();
}

bool TOpenProject::IsLoadingControl(const QWidget *control) const
{
    TMnemo *loading = LoadingMnemo();
    if (!loading || !control)
        return false;
    // While its factory makes it the control is the mnemo's child, not yet in its list.
    return control->parent() == loading || loading->ObjectByControl(control);
}

bool TOpenProject::AddLoadError(const QWidget *control, const QString &text)
{
    if (!IsLoadingControl(control))
        return false;
    LoadingMnemo()->LoadErrors().append(text);
    return true;
}

QUuid TOpenProject::LoadedMnemoID(const QWidget *widget) const
{
    if (!widget || !m_mnemos)
        return QUuid();
    for (int i = 0; i < m_mnemos->count(); ++i) {
        const TMnemo *m = m_mnemos->GetItem(i);
        // The pointers are only compared, so a widget of any class may be passed. A listed mnemo
        // that is not loaded gives the same null GUID as a foreign widget.
        if (m == widget)
            return m->Loaded() ? m->ID() : QUuid();
    }
    return QUuid();
}

const QString TOpenProject::NoSuchMnemo = QStringLiteral("Нет мнемосхемы с таким идентификатором");

TMnemo *TOpenProject::ListedMnemo(const QUuid &id) const
{
    return m_mnemos && !id.isNull() ? m_mnemos->FindByGUID(id) : nullptr;
}

const TTreeNode *TOpenProject::MnemoNode(const QUuid &id) const
{
    return id.isNull() ? nullptr : Tree.FindMnemo(id);
}

QString TOpenProject::MnemoName(const QUuid &id) const
{
    // The list entry is what the tree read; a loaded mnemo may have been renamed since.
    const TTreeNode *n = MnemoNode(id);
    const TMnemo *m = ListedMnemo(id);
    // The tree decides first: a mnemo held by the list but not by the tree still gives
    // NoSuchMnemo.
    return !n ? NoSuchMnemo : m ? m->Header().Name : n->entry.Name;
}

QString TOpenProject::MnemoComments(const QUuid &id) const
{
    const TTreeNode *n = MnemoNode(id);
    const TMnemo *m = ListedMnemo(id);
    return !n ? NoSuchMnemo : m ? m->Header().Comments : n->entry.Comments;
}

QString TOpenProject::FullMnemoName(const QUuid &id) const
{
    const TTreeNode *n = MnemoNode(id);
    if (!n)
        return NoSuchMnemo;
    QString path;
    // The walk stops at the node without a parent, so the root's text stays out. For root P,
    // branches A and B and mnemo M, path grows from "B\" to "A\B\" and the result is "A\B\M".
    for (const TTreeNode *p = n->parent; p && p->parent; p = p->parent)
        path.prepend(p->text + QLatin1Char('\\'));
    return path + MnemoName(id);
}

bool TOpenProject::MnemoExists(const QUuid &id) const
{
    // This asks the list, not the tree, so a GUID can have a name in MnemoName and still not exist
    // here.
    return ListedMnemo(id) != nullptr;
}

bool TOpenProject::IsMnemoVisible(const QUuid &id) const
{
    const TMnemo *m = ListedMnemo(id);
    return m && m->isVisible();
}

bool TOpenProject::IsPopUpMnemo(const QUuid &id) const
{
    const TTreeNode *n = MnemoNode(id);
    return n && n->IsPopUp();
}

TParamAddrList *TOpenProject::MnParamAddrList(const QUuid &id) const
{
    TMnemo *m = MnemoNode(id) ? ListedMnemo(id) : nullptr;
    return m ? &m->Data().ParamList : nullptr;
}

QList<TTreeNode *> TOpenProject::ShownMnemoNodes() const
{
    QList<TTreeNode *> nodes;
    for (TTreeNode *n : Tree.ShownNodes())
        if (n->IsMnemo())
            nodes << n;
    return nodes;
}

QUuid TOpenProject::PrevMnemo(const QUuid &id) const
{
    const QList<TTreeNode *> nodes = ShownMnemoNodes();
    // Searching from the end picks the last node with this GUID, while NextMnemo picks the first.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        if (nodes.at(i)->entry.ID == id)
            return i > 0 ? nodes.at(i - 1)->entry.ID : QUuid();
    return QUuid();
}

QUuid TOpenProject::NextMnemo(const QUuid &id) const
{
    const QList<TTreeNode *> nodes = ShownMnemoNodes();
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (nodes.at(i)->entry.ID == id)
            return i + 1 < nodes.size() ? nodes.at(i + 1)->entry.ID : QUuid();
    return QUuid();
}

void TOpenProject::Reset()
{
    Current = nullptr;
    FileName.clear();
    Name.clear();
    PassportFolder.clear();
    UserName.clear();
    AdjustMode = false;
    // This also detaches the tree's host. The list pointer, the load mark and ViewSettings are
    // left as they are.
    Tree.Reset();
}

TProjectOptions &ProjectOptions()
{
    return OpenProject().Options;
}

TOpenProject &OpenProject()
{
    static TOpenProject project;
    return project;
}

} // namespace scopix
