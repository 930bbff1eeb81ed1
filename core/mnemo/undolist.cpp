/*
 * Keeps undo steps in order, oldest first, with their data in one document. A recording hangs its
 * element under the root before the caller fills it; committing passes the step to the list, which
 * then trims from the oldest end. Steps that are dropped or taken also lose their element in the
 * document.
 */
#include "undolist.h"

#include "settings.h"

#include <algorithm>

namespace scopix {

TUndoList::TUndoList(DepthSource depth) : m_depth(std::move(depth))
{
    m_doc.appendChild(m_doc.createElement(QStringLiteral("UndoList")));
}

int TUndoList::depth() const
{
    const int d = m_depth ? m_depth() : scopix::Settings().UndoDepth;
    // A source that returns 2 still gives a depth of 5.
    return std::max(d, MinDepth);
}

bool TUndoList::AddUndo(std::unique_ptr<TUndo> step)
{
    m_steps.push_back(std::move(step));
    return TrimToDepth();
}

bool TUndoList::TrimToDepth()
{
    const int limit = depth();
    bool dropped = false;
    while (int(m_steps.size()) > limit) {
        QDomElement node = m_steps.front()->Node;
        if (!node.isNull() && node.parentNode() == root())
            root().removeChild(node);
        m_steps.erase(m_steps.begin());
        dropped = true;
    }
    if (dropped)
        m_trimmed = true;
    return dropped;
}

std::unique_ptr<TUndo> TUndoList::TakeLast()
{
    if (m_steps.empty())
        return nullptr;
    // Moved out first, because pop_back destroys whatever the last entry still owns.
    std::unique_ptr<TUndo> step = std::move(m_steps.back());
    m_steps.pop_back();
    if (!step->Node.isNull() && step->Node.parentNode() == root())
        root().removeChild(step->Node);
    return step;
}

void TUndoList::Clear()
{
    m_steps.clear();
    QDomElement r = root();
    while (r.hasChildNodes())
        r.removeChild(r.firstChild());
    m_trimmed = false;
    m_unrecorded = false;
}

TUndoRecording::TUndoRecording(TUndoList &list, TUndoKind kind, const QString &caption,
                               const QString &elementName)
    : m_list(list), m_step(std::make_unique<TUndo>())
{
    m_step->Kind = kind;
    m_step->Caption = caption;
    m_step->Node = list.document().createElement(elementName);
    list.root().appendChild(m_step->Node);
}

TUndoRecording::~TUndoRecording()
{
    // After a commit m_step is null, so the element of an added step stays.
    if (m_step && m_step->Node.parentNode() == m_list.root())
        m_list.root().removeChild(m_step->Node);
}

bool TUndoRecording::Commit()
{
    // A second call finds the step already moved out and adds nothing.
    if (!m_step)
        return false;
    return m_list.AddUndo(std::move(m_step));
}

} // namespace scopix
