/*
 * Keeps one entry per action name in a hash, and a name list beside it that fixes the order of
 * update passes. Add fills both; lookups and shortcut changes go through the hash. An entry holds
 * the wanted shortcuts and a suspension count, from which applyShortcuts derives what the QAction
 * carries. Update requests merge through m_pending and a zero timer.
 */
#include "actiontable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>

namespace scopix {

// "Open|Open a project" gives the tool tip "Open" and the status text "Open a project"; without a
// bar both get the whole hint.
void SetHint(QAction *action, const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Joins the two texts again; equal texts come back once, so "Save|Save" reads back as "Save".
QString Hint(const QAction *action)
{
    return action->toolTip() == action->statusTip()
               ? action->toolTip()
               : action->toolTip() + QLatin1Char('|') + action->statusTip();
}

TActionTable::TActionTable(QMainWindow *window, Gate gate)
    : QObject(window), m_window(window), m_gate(std::move(gate))
{
}

QAction *TActionTable::Add(const TActionSpec &spec, std::function<void()> execute,
                           std::function<void(QAction &)> update)
{
    // Checked before the QAction is made, so a throw leaves the window and the table unchanged.
    if (m_entries.contains(spec.Name))
        throw std::logic_error("action registered twice: " + spec.Name.toStdString());
    auto *a = new QAction(spec.Caption, m_window);
    a->setObjectName(spec.Name);
    a->setEnabled(spec.Enabled);
    a->setCheckable(spec.Checkable);
    // Shortcuts work while the window or any of its children has the focus.
    a->setShortcutContext(Qt::WindowShortcut);
    SetHint(a, spec.Hint);
    m_window->addAction(a);
    if (execute)
        connect(a, &QAction::triggered, this,
                [this, execute = std::move(execute)] { m_gate(execute); });
    Entry &e = m_entries[spec.Name];
    e.action = a;
    e.update = std::move(update);
    e.shortcuts = spec.Shortcuts;
    applyShortcuts(e);
    m_order << spec.Name;
    // Emitted last, so a slot can already find the action by name with its shortcuts set.
    emit Added(a);
    return a;
}

QAction *TActionTable::Find(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? nullptr : it->action;
}

QAction &TActionTable::operator[](const QString &name) const
{
    QAction *a = Find(name);
    if (!a)
        throw std::logic_error("no action " + name.toStdString());
    return *a;
}

void TActionTable::applyShortcuts(Entry &e)
{
    e.action->setShortcuts(e.suspended > 0 ? QList<QKeySequence>() : e.shortcuts);
}

void TActionTable::SetShortcuts(const QString &name, const QList<QKeySequence> &keys)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    // Stored even while suspended; the action then gets the new keys at the last restore.
    it->shortcuts = keys;
    applyShortcuts(*it);
}

void TActionTable::SuspendShortcuts(const QString &name)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    ++it->suspended;
    applyShortcuts(*it);
}

void TActionTable::RestoreShortcuts(const QString &name)
{
    const auto it = m_entries.find(name);
    // A restore without a matching suspend is ignored, which keeps the count from going negative.
    if (it == m_entries.end() || it->suspended == 0)
        return;
    --it->suspended;
    applyShortcuts(*it);
}

bool TActionTable::ShortcutsSuspended(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->suspended > 0;
}

void TActionTable::updateActions()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct UpdateNow in the meantime has cleared the flag, and this queued pass is
        // skipped.
        if (m_pending)
            UpdateNow();
    });
}

void TActionTable::UpdateNow()
{
    // Cleared before the handlers run, so a request made by one of them queues another pass.
    m_pending = false;
    for (const QString &name : std::as_const(m_order)) {
        Entry &e = m_entries[name];
        if (e.update)
            e.update(*e.action);
    }
}

QMenu *TActionTable::Menu(const QString &name, const QString &title)
{
    // The title counts only on the call that creates the menu.
    if (QMenu *m = m_menus.value(name))
        return m;
    QMenu *m = m_window->menuBar()->addMenu(title.isEmpty() ? name : title);
    m->setObjectName(name);
    m_menus.insert(name, m);
    return m;
}

QToolBar *TActionTable::ToolBar(const QString &name, const QString &title)
{
    if (QToolBar *t = m_toolBars.value(name))
        return t;
    QToolBar *t = m_window->addToolBar(title.isEmpty() ? name : title);
    t->setObjectName(name);
    t->hide();
    m_toolBars.insert(name, t);
    return t;
}

} // namespace scopix
