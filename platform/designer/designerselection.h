#pragma once

// The designer's ordered list of selected controls. Widgets that are destroyed
// drop out silently. Every change fires the changed handler at once, except
// inside begin/end brackets: those nest, and the outermost close fires it once,
// synchronously, and only when the list then differs from the list at the
// outermost open. The handler may change the selection again (it re-enters
// normally, its own brackets included).

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace scopix {

class DesignerSelection
{
public:
    // Whether a widget may be selected.
    using Acceptor = std::function<bool(const QWidget *)>;
    // The widgets select-all takes, in z-order from the bottom.
    using AllSource = std::function<QList<QWidget *>()>;

    DesignerSelection(Acceptor accept, AllSource all);

    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    int count() const;
    // nullptr when the index is out of range.
    QWidget *item(int index) const;
    // -1 when the widget is not selected.
    int indexOf(const QWidget *widget) const;
    QList<QWidget *> items() const;

    // Appends a widget the acceptor takes; false when refused or already selected.
    bool add(QWidget *widget);
    void removeAt(int index);
    void clear();
    void selectAll();
    // The list becomes exactly these widgets (accepted ones, first occurrence).
    void assign(const QList<QWidget *> &widgets);

    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_depth > 0; }

    // Empties the list without firing (the designer switched off).
    void clearSilently();

private:
    void purge() const;
    void changed();

    Acceptor m_accept;
    AllSource m_all;
    std::function<void()> m_changed;
    mutable QList<QPointer<QWidget>> m_items;
    QList<QPointer<QWidget>> m_opened; // the list at the outermost open
    int m_depth = 0;
};

} // namespace scopix
