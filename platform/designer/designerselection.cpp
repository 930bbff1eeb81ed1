/*
 * Holds the selected controls as guarded pointers in the order they were added, so a destroyed
 * widget turns null and is purged or filtered out on the next query. Apart from the silent clear,
 * an edit that alters the list ends in changed(), which calls the handler at once or, inside a
 * bracket, leaves that to the outermost endUpdate().
 */
#include "designerselection.h"

namespace scopix {

namespace {

QList<QWidget *> live(const QList<QPointer<QWidget>> &list)
{
    QList<QWidget *> out;
    out.reserve(list.size());
    for (const auto &p : list)
        if (p)
            out.append(p.data());
    return out;
}

} // namespace

DesignerSelection::DesignerSelection(Acceptor accept, AllSource all)
    : m_accept(std::move(accept)), m_all(std::move(all))
{
}

void DesignerSelection::purge() const
{
    m_items.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
}

int DesignerSelection::count() const
{
    purge();
    return int(m_items.size());
}

QWidget *DesignerSelection::item(int index) const
{
    purge();
    return index >= 0 && index < m_items.size() ? m_items.at(index).data() : nullptr;
}

int DesignerSelection::indexOf(const QWidget *widget) const
{
    purge();
    if (!widget)
        return -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i) == widget)
            return i;
    return -1;
}

QList<QWidget *> DesignerSelection::items() const
{
    return live(m_items);
}

bool DesignerSelection::add(QWidget *widget)
{
    if (!widget || indexOf(widget) >= 0 || !m_accept(widget))
        return false;
    m_items.append(widget);
    changed();
    return true;
}

void DesignerSelection::removeAt(int index)
{
    purge();
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    changed();
}

void DesignerSelection::clear()
{
    if (count() == 0)
        return;
    m_items.clear();
    changed();
}

void DesignerSelection::selectAll()
{
    assign(m_all());
}

void DesignerSelection::assign(const QList<QWidget *> &widgets)
{
    QList<QPointer<QWidget>> next;
    for (QWidget *w : widgets)
        if (w && !next.contains(w) && m_accept(w))
            next.append(w);
    // Order counts: the same widgets in another order replace the list and fire.
    if (live(next) == items())
        return;
    m_items = next;
    changed();
}

void DesignerSelection::beginUpdate()
{
    if (m_depth++ == 0)
        m_opened = m_items;
}

void DesignerSelection::endUpdate()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0)
        return;
    // Both sides drop dead widgets, so a control destroyed inside the bracket is not by itself a
    // change.
    const bool differs = live(m_opened) != items();
    // Emptied before the call, since the handler may open a bracket that stores its own snapshot
    // here.
    m_opened.clear();
    if (differs && m_changed)
        m_changed();
}

void DesignerSelection::clearSilently()
{
    m_items.clear();
    // With the snapshot emptied too, the outermost endUpdate() compares two empty lists and stays
    // silent, unless widgets are added in between.
    if (m_depth > 0)
        m_opened.clear();
}

void DesignerSelection::changed()
{
    if (m_depth == 0 && m_changed)
        m_changed();
}

} // namespace scopix
