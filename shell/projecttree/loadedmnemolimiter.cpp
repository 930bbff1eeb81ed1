/*
 * Limits the loaded mnemos by an age that each one carries itself, so nothing is stored here
 * between calls. Age raises the ages, CapAges bounds them, and Run unloads by them, one mnemo per
 * pass.
 */
#include "loadedmnemolimiter.h"

namespace scopix {

void LoadedMnemoLimiter::Age(const std::vector<TLimitedMnemo *> &mnemos)
{
    // Testing against MaxAge before adding one keeps the int from overflowing.
    for (TLimitedMnemo *m : mnemos)
        if (m->LoadAge() > 0 && !m->NeverUnload() && m->LoadAge() < MaxAge)
            m->SetLoadAge(m->LoadAge() + 1);
}

void LoadedMnemoLimiter::CapAges(const std::vector<TLimitedMnemo *> &mnemos)
{
    for (TLimitedMnemo *m : mnemos)
        if (m->LoadAge() > MaxAge)
            m->SetLoadAge(MaxAge);
}

void LoadedMnemoLimiter::Run(const std::vector<TLimitedMnemo *> &mnemos,
                             const TLimitedMnemo *current, const TLimitedMnemo *previous,
                             int maxLoaded, bool writeInProgress)
{
    const bool currentPinned = current && current->NeverUnload();
    for (int pass = 0; pass < MaxPasses; ++pass) {
        int loaded = 0;
        int pinned = 0;
        TLimitedMnemo *candidate = nullptr;
        for (TLimitedMnemo *m : mnemos) {
            // Mnemos open in their own pop-up window do not count towards the limit.
            if (m->LoadAge() < 1 || (m->PopUp() && m->OpenInPopUpWindow()))
                continue;
            ++loaded;
            if (m->NeverUnload()) {
                ++pinned;
                continue;
            }
            if (m == current)
                continue;
            // With equal ages the one earlier in the list wins.
            if (!candidate || m->LoadAge() > candidate->LoadAge())
                candidate = m;
        }
        if (!writeInProgress && loaded > maxLoaded && candidate) {
            --loaded;
            if (candidate != previous) {
                try {
                    candidate->Unload();
                } catch (...) {
                    // A mnemo that fails to unload does not stop the pass.
                }
            }
        }
        // With a limit of 3 and 5 loaded, 4 remain and another pass follows. An unpinned current
        // takes one unpinned place itself, hence the "- 1".
        if (!(loaded > maxLoaded && pinned < loaded && (currentPinned || loaded - 1 > pinned)))
            break;
    }
}

} // namespace scopix
