#pragma once

// The loaded-mnemo limit: every show ages the loaded mnemos, and the mnemos
// shown least recently are unloaded while more than the limit are loaded.

#include <vector>

namespace scopix {

// One mnemo of the project's list as the limit sees it.
class TLimitedMnemo
{
public:
    virtual ~TLimitedMnemo() = default;
    // -1 not loaded, 1 just shown; higher means shown longer ago.
    virtual int LoadAge() const = 0;
    virtual void SetLoadAge(int age) = 0;
    virtual bool NeverUnload() const = 0;
    virtual bool PopUp() const = 0;
    virtual bool OpenInPopUpWindow() const = 0;
    virtual void Unload() = 0;
};

class LoadedMnemoLimiter
{
public:
    static constexpr int MaxAge = 2147483637;
    static constexpr int MaxPasses = 101;

    // Before a show: every loaded mnemo that may be unloaded grows one older.
    static void Age(const std::vector<TLimitedMnemo *> &mnemos);
    // After a show: no age above MaxAge.
    static void CapAges(const std::vector<TLimitedMnemo *> &mnemos);
    // Unloads the oldest candidates while more than maxLoaded are loaded.
    // current is never a candidate; previous (the mnemo just left) is counted
    // but not unloaded, and while it is the oldest nothing else goes either.
    // Nothing is unloaded while a passport write runs.
    static void Run(const std::vector<TLimitedMnemo *> &mnemos, const TLimitedMnemo *current,
                    const TLimitedMnemo *previous, int maxLoaded, bool writeInProgress);
};

} // namespace scopix
