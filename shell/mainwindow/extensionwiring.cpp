#include "extensionwiring.h"

#include "mainform.h"
#include "sxcontrolhost.h"

namespace scopix {

TMainFormExtensions::TMainFormExtensions(TMainForm &form) : m_form(form)
{
    AutoLoadedBPLList().SetShell(this);
    AutoLoadedBPLList().SetMenus(form.PlugInsItem(), form.AdjustPlugInsItem());
    SetPlaybackAnimation(this);
}

TMainFormExtensions::~TMainFormExtensions()
{
    if (&AutoLoadedBPLList().Shell() == this) {
        AutoLoadedBPLList().SetShell(nullptr);
        AutoLoadedBPLList().SetMenus(nullptr, nullptr);
    }
    SetPlaybackAnimation(nullptr);
}

bool TMainFormExtensions::AdjustMode()
{
    return OpenProject().AdjustMode;
}

bool TMainFormExtensions::PlaybackMode()
{
    return scopix::PlaybackMode();
}

void TMainFormExtensions::UpdateVisibleMnemoAlarms()
{
    // Pop-up mnemo windows are not built yet: the mnemos of the scroll box only.
    for (int i = 0; i < m_form.Mnemos().count(); ++i) {
        TMnemo *m = m_form.Mnemos().GetItem(i);
        if (m->Loaded() && !m->isHidden())
            m->UpdateAlarms();
    }
}

void TMainFormExtensions::StopAlarmTimer()
{
    m_form.AlarmTimer().stop();
}

void TMainFormExtensions::StartAlarmTimer()
{
    m_form.AlarmTimer().start();
}

void TMainFormExtensions::ShowStatus(const QString &text)
{
    m_form.ShowStatusText(text);
}

void TMainFormExtensions::Start()
{
    // The playback tool bar and its animation are not built yet: the state is kept.
    m_animation = true;
}

void TMainFormExtensions::Stop()
{
    // The playback tool bar and its animation are not built yet: the state is kept.
    m_animation = false;
}

} // namespace scopix
