#include "bottomdockstate.h"

#include <algorithm>

namespace scopix {

void BottomDockSiteState::SetUp(const TBottomDockOptions &options)
{
    m_options = options;
    if (m_options.FixedHeight)
        m_stored = m_options.MinHeight;
    m_splitter = !m_options.FixedHeight;
    // An empty site collapses again at the next check, run right after opening.
    m_minHeight = OpenMinHeight;
    SetHeight(m_stored);
}

void BottomDockSiteState::Dropped()
{
    if (Open())
        return;
    m_minHeight = OpenMinHeight;
    SetHeight(m_stored);
    m_splitter = !m_options.FixedHeight;
}

void BottomDockSiteState::LastLeft()
{
    m_minHeight = 0;
    m_height = 0;
    m_splitter = false;
}

void BottomDockSiteState::Sync(int dockedWindows)
{
    if (dockedWindows > 0)
        Dropped();
    else
        LastLeft();
}

void BottomDockSiteState::SplitterMoved(int height)
{
    if (!Open())
        return;
    SetHeight(height);
    m_stored = m_height;
}

void BottomDockSiteState::MaxMinClicked()
{
    SetHeight(m_height == m_options.MaxHeight ? m_options.MinHeight : m_options.MaxHeight);
}

void BottomDockSiteState::MinClicked()
{
    SetHeight(m_options.MinHeight);
}

void BottomDockSiteState::Arrange(int clientHeight, bool statusBarVisible)
{
    // The splitter, the panel and the status bar always stand in this order
    // here; what is left is the cut to the window.
    if (statusBarVisible && m_height >= clientHeight)
        m_height = std::max(clientHeight, 0);
}

void BottomDockSiteState::SetHeight(int height)
{
    m_height = std::max(height, m_minHeight);
}

} // namespace scopix
