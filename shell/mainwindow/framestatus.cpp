// The main window's frame: status panels, dock sites, the one-second timer
// and the window transparency.

#include "framestatus.h"

#include "frame.h"
#include "mainform.h"
#include "settings.h"
#include "startup.h"
#include "toolbars.h"
#include "transparency.h"

#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace scopix {

// Needs a central widget already in place, which the TMainFrame constructor sets. It must run
// before the status and dock methods below, since they use m_frameParts without a check.
void TMainForm::CreateFrame()
{
    m_frameParts = std::make_unique<TFrameParts>(Settings().BottomDockSiteHeight);
    TFrameParts &f = *m_frameParts;
    auto *middle = new QWidget(this);
    // BkPanel (the scroll box and the right panel) above the bottom dock site.
    middle->setObjectName(QStringLiteral("CentrePanel"));
    auto *column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // takeCentralWidget() releases the old centre without deleting it; calling
    // setCentralWidget(middle) straight away would destroy it.
    column->addWidget(takeCentralWidget(), 1);
    f.BottomDock = new TBottomDockSite(f.DockState, middle);
    f.BottomDock->onArrange = [this] { ArrangeBottomDock(); };
    column->addWidget(f.BottomDock);
    setCentralWidget(middle);
    // The lambda reads the option at each call, so the lock follows the current project's options.
    f.TopDock =
        std::make_unique<TTopDockSite>(*this, [] { return ProjectOptions().LockBottomDock; });

    f.Panels = new TStatusPanels(*this);
    f.Panels->onGlyphClicked = [this] {
        if (m_projectOpen && !scopix::OpenProject().FileName.isEmpty())
            m_subs.SetupUserDialog();
    };
    f.OneSecondTimer.setInterval(1000);
    connect(&f.OneSecondTimer, &QTimer::timeout, this, [this] { OneSecondTimerTimer(); });
    f.OneSecondTimer.start();
    // Run once by hand, so the clock is filled before the first second has passed.
    OneSecondTimerTimer();
}

TStatusPanels &TMainForm::StatusPanels() const
{
    return *m_frameParts->Panels;
}

TBottomDockSite &TMainForm::BottomDock() const
{
    return *m_frameParts->BottomDock;
}

ISXDockSite &TMainForm::TopDock() const
{
    return *m_frameParts->TopDock;
}

TFrameParts &TMainForm::FrameParts() const
{
    return *m_frameParts;
}

void TMainForm::ShowStatusInfo(const QString &text)
{
    m_frameParts->Panels->SetInfo(QLatin1Char(' ') + text);
}

// The tick is run here because the date-time panel of the bottom dock stands in for a hidden
// status bar. The dock is then arranged again for the changed room.
void TMainForm::SetStatusBarVisible(bool visible)
{
    statusBar()->setVisible(visible);
    OneSecondTimerTimer();
    ArrangeBottomDock();
}

// The limits go in first, so that the final arrangement already works with the new project's
// heights and lock.
void TMainForm::SetUpBottomDock()
{
    const TProjectOptions &o = ProjectOptions();
    m_frameParts->DockState.SetUp({o.FixedBottomDockSiteHeight, o.MinBottomDockSiteHeight,
                                   o.MaxBottomDockSiteHeight, o.LockBottomDock});
    m_frameParts->TopDock->ApplyLock();
    ArrangeBottomDock();
}

void TMainForm::ArrangeBottomDock()
{
    // isHidden() tells the bar's own setting; isVisible() would also be false while the whole
    // window is not shown.
    m_frameParts->DockState.Arrange(height(), !statusBar()->isHidden());
    m_frameParts->BottomDock->Apply();
}

// Brings the dock state up to the present number of docked windows, then refreshes the clock.
// Besides the timer, status bar and screen mode changes call it, so it must stand being run at any
// moment.
void TMainForm::OneSecondTimerTimer()
{
    TFrameParts &f = *m_frameParts;
    f.DockState.Sync(int(f.BottomDock->DockedWindows().size()));
    f.BottomDock->Apply();
    // The tool-bar area's edges have no meaning here.
    const QDateTime now = f.Now();
    f.Panels->ShowClock(now);
    TDateTimePanel *dateTime = f.BottomDock->DateTimePanel();
    const bool shown = statusBar()->isHidden();
    dateTime->setVisible(shown);
    if (shown) {
        dateTime->Refresh(now);
        // Applied a second time because the date-time panel has just been shown and refreshed.
        f.BottomDock->Apply();
    }
    // The playback tool bar's pickers: the tool bar is never shown.
}

QList<QWidget *> TMainForm::FloatingToolBarWindows() const
{
    QList<QWidget *> windows;
    for (TQZToolDockForm *f : m_frame->FloatingToolBarForms())
        windows << f;
    return windows;
}

// Returns early when nothing changes. Otherwise the settings are stored first, so that floating
// tool bars made later start with the new values, and then the open windows, the mnemo objects and
// the extensions are told.
void TMainForm::ApplyTransparency(bool alphaBlend, std::uint8_t value)
{
    TSettings &s = Settings();
    if (alphaBlend == s.AlphaBlend && value == s.AlphaBlendValue)
        return;
    s.AlphaBlend = alphaBlend;
    s.AlphaBlendValue = value;
    ApplyWindowTransparency(m_treeForm, alphaBlend, value);
    ApplyWindowTransparency(Process().windows.objectPalette, alphaBlend, value);
    ApplyWindowTransparency(Process().windows.objectsTree, alphaBlend, value);
    for (QWidget *w : FloatingToolBarWindows())
        ApplyWindowTransparency(w, alphaBlend, value);
    for (int i = 0; i < m_mnemos->count(); ++i) {
        const TMnemo *m = m_mnemos->GetItem(i);
        // Objects without a FormTransparency interface are passed over.
        for (int j = 0; j < m->ObjectCount(); ++j)
            if (IMOFormTransparency *t = m->Object(j)->Intf().FormTransparency)
                t->AlphaBlendChanged(alphaBlend, value);
    }
    m_subs.NotifyExtensions(2);
    // Pop-up mnemo windows are not built yet: none to follow.
    setWindowOpacity(1.0);
}

} // namespace scopix
