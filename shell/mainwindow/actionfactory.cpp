/*
 * Builds window-owned actions whose trigger passes the handler to the gate instead of calling it,
 * so the gate decides whether it runs.
 */
#include "actionfactory.h"

#include <QAction>
#include <QWidget>

namespace scopix {

TActionFactory PlainActions(QWidget &window,
                            std::function<void(const std::function<void()> &)> gate)
{
    // The window is held by reference and must outlive the factory; the update handler is dropped
    // here.
    return [&window, gate](const TActionRequest &r, std::function<void()> execute,
                           std::function<void(QAction &)>) {
        auto *a = new QAction(r.Caption, &window);
        a->setObjectName(r.Name);
        a->setShortcuts(r.Shortcuts);
        a->setEnabled(r.Enabled);
        QObject::connect(a, &QAction::triggered, &window,
                         [gate, execute = std::move(execute)] { gate(execute); });
        window.addAction(a);
        return a;
    };
}

} // namespace scopix
