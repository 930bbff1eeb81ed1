#pragma once

// The main window as the extension packages and the playback workers see it:
// its alarm timer, its visible mnemos, its status line and the playback
// animation.

#include "autoloadedbpl.h"
#include "mnemoplayback.h"

namespace scopix {

class TMainForm;

class TMainFormExtensions : public TExtensionShell, public TPlaybackAnimation
{
public:
    // Hands itself and the form's two extension menus to the extension list
    // and itself to the playback workers; takes both back when it goes.
    explicit TMainFormExtensions(TMainForm &form);
    ~TMainFormExtensions() override;

    bool AdjustMode() override;
    bool PlaybackMode() override;
    void UpdateVisibleMnemoAlarms() override;
    void StopAlarmTimer() override;
    void StartAlarmTimer() override;
    void ShowStatus(const QString &text) override;

    void Start() override;
    void Stop() override;
    bool AnimationRunning() const { return m_animation; }

private:
    TMainForm &m_form;
    bool m_animation = false;
};

} // namespace scopix
