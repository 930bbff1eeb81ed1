/*
 * Holds one state object for the whole run and hands out references into it, so callers change the
 * remembered sizes in place.
 */
#include "passpwindowstate.h"

#include "passpfile.h"
#include "sxforms.h"

namespace scopix {

namespace {

struct TState
{
    TPasspConfigSizes config;
    TTagBrowserSizes browser;
    bool monitoring = false;
};

TState &State()
{
    static TState state;
    // This initialiser runs once, on the first State() call, so the hook is set a single time.
    static const bool hooked = [] {
        SetPassportsLoadHook([] { ResetPasspWindowSizes(); });
        return true;
    }();
    (void)hooked;
    return state;
}

} // namespace

TPasspConfigSizes &PasspConfigSizes()
{
    return State().config;
}

TTagBrowserSizes &TagBrowserSizes()
{
    return State().browser;
}

void ResetPasspWindowSizes()
{
    // monitoring is left out on purpose of this reset and keeps its value.
    State().config = TPasspConfigSizes{};
    State().browser = TTagBrowserSizes{};
}

bool PasspConfigMonitoring()
{
    return State().monitoring;
}

void SetPasspConfigMonitoring(bool on)
{
    State().monitoring = on;
}

void ApplyDialogBehaviour(QWidget *dialog)
{
    sx::ApplyDialogTransparency(dialog);
    DragByFreePoint(dialog);
}

} // namespace scopix
