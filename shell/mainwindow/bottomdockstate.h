#pragma once

// The rules of the bottom dock site, where extension packages dock their
// windows: when the panel opens and collapses, its heights, its splitter and
// its buttons. The widgets only show what this state says.

namespace scopix {

struct TBottomDockOptions
{
    bool FixedHeight = false; // the two buttons instead of the splitter
    int MinHeight = 62;
    int MaxHeight = 400;
    bool Lock = false; // docked windows stay where they are
};

class BottomDockSiteState
{
public:
    // The panel is at least this high while it is open.
    static constexpr int OpenMinHeight = 62;
    static constexpr int PageControlHeight = 100;

    // storedHeight is the setting the splitter writes and an opening reads.
    explicit BottomDockSiteState(int &storedHeight) : m_stored(storedHeight) {}

    const TBottomDockOptions &Options() const { return m_options; }
    int PanelHeight() const { return m_height; }
    int PanelMinHeight() const { return m_minHeight; }
    bool Open() const { return m_height > 0; }
    bool SplitterVisible() const { return m_splitter; }
    bool ControlPanelVisible() const { return m_options.FixedHeight; }
    int StoredHeight() const { return m_stored; }

    // Only windows that are not tool bars and not docked here already.
    static bool Accepts(bool isToolBar, bool alreadyDocked) { return !isToolBar && !alreadyDocked; }
    bool MayUndock() const { return !m_options.Lock; }

    // A project opens with these options.
    void SetUp(const TBottomDockOptions &options);
    void Dropped();
    void LastLeft();
    // The one-second check: open while windows are docked, else collapse.
    void Sync(int dockedWindows);
    // The splitter asks for a height; the panel takes what its minimum allows.
    void SplitterMoved(int height);
    void MaxMinClicked();
    void MinClicked();
    // The panel height after arranging in a window of clientHeight; only
    // while the status bar is visible.
    void Arrange(int clientHeight, bool statusBarVisible);

private:
    void SetHeight(int height);

    int &m_stored;
    TBottomDockOptions m_options;
    int m_height = 0;
    int m_minHeight = 0;
    bool m_splitter = false;
};

} // namespace scopix
