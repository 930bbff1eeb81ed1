#pragma once

// The parts of the main window's frame around the mnemo: the status panels,
// the two dock sites and the one-second timer.

#include "bottomdockstate.h"
#include "docksites.h"
#include "statuspanels.h"

#include <QDateTime>
#include <QTimer>

#include <functional>
#include <memory>

namespace scopix {

struct TFrameParts
{
    explicit TFrameParts(int &storedDockHeight) : DockState(storedDockHeight) {}

    BottomDockSiteState DockState;
    TStatusPanels *Panels = nullptr;
    TBottomDockSite *BottomDock = nullptr;
    std::unique_ptr<TTopDockSite> TopDock;
    QTimer OneSecondTimer;
    // The clock's time; tests fix it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

} // namespace scopix
