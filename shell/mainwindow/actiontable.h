#pragma once

// The main window's one list of actions. Every command is registered here by
// name: caption, its shortcuts, the hint split into tool tip and status text,
// the handler run through the window's gate (swallowed while a project
// opens) and an optional update handler. Menus and tool bars are made bare by
// name on first use; whoever builds them later fills the same objects.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace scopix {

// An action's hint as "short|long": the short part is the tool tip, the long
// one the status-bar text; split at the first "|".
void SetHint(QAction *action, const QString &hint);
QString Hint(const QAction *action);

struct TActionSpec
{
    QString Name;
    QString Caption;
    QList<QKeySequence> Shortcuts;
    QString Hint; // "short|status text", or the short hint alone
    bool Enabled = true;
    bool Checkable = false;
};

class TActionTable : public QObject
{
    Q_OBJECT
public:
    // The gate runs a handler, or swallows it (a project is opening).
    using Gate = std::function<void(const std::function<void()> &)>;

    TActionTable(QMainWindow *window, Gate gate);

    // Registers an action under its unique name; update runs on every
    // updateActions() pass. Throws std::logic_error on a name used twice.
    QAction *Add(const TActionSpec &spec, std::function<void()> execute,
                 std::function<void(QAction &)> update = {});
    // nullptr when no action of that name is registered.
    QAction *Find(const QString &name) const;
    QAction &operator[](const QString &name) const;
    QStringList Names() const { return m_order; }

    // The shortcuts an action has; the list is kept while suspended.
    void SetShortcuts(const QString &name, const QList<QKeySequence> &keys);
    // Takes an action's shortcuts away until RestoreShortcuts (a field editor
    // borrowing Del or Backspace); nests.
    void SuspendShortcuts(const QString &name);
    void RestoreShortcuts(const QString &name);
    bool ShortcutsSuspended(const QString &name) const;

    // One pass of every update handler, queued: calls before the event loop
    // turns add up to one pass.
    void updateActions();
    // The pass now (tests, and where the state must be right at once).
    void UpdateNow();
    bool UpdatePending() const { return m_pending; }

    // A menu of the main menu or a tool bar, made empty when missing.
    QMenu *Menu(const QString &name, const QString &title = QString());
    QToolBar *ToolBar(const QString &name, const QString &title = QString());
    QMenu *FindMenu(const QString &name) const { return m_menus.value(name); }
    QToolBar *FindToolBar(const QString &name) const { return m_toolBars.value(name); }

signals:
    // An action was registered (its tool-bar button finds its place).
    void Added(QAction *action);

private:
    struct Entry
    {
        QAction *action = nullptr;
        std::function<void(QAction &)> update;
        QList<QKeySequence> shortcuts;
        int suspended = 0;
    };
    void applyShortcuts(Entry &e);

    QMainWindow *m_window;
    Gate m_gate;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QToolBar *> m_toolBars;
    bool m_pending = false;
};

} // namespace scopix
