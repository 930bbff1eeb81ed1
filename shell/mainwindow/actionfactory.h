#pragma once

// How a command family of the main window gets its actions: by name, with
// caption, shortcuts, handler and update handler; the window decides where
// they are registered.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace scopix {

struct TActionRequest
{
    QString Name;
    QString Caption;
    QList<QKeySequence> Shortcuts;
    bool Enabled = true;
};

using TActionFactory = std::function<QAction *(
    const TActionRequest &, std::function<void()> execute, std::function<void(QAction &)> update)>;

// Plain actions of the window whose handlers run through gate; the update
// handlers are the family's to call.
TActionFactory PlainActions(QWidget &window,
                            std::function<void(const std::function<void()> &)> gate);

} // namespace scopix
