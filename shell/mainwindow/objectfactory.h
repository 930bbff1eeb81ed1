#pragma once

// Placed objects for the mnemos of the program: classes from the working
// class list, their packages loaded on demand.

#include "mnemoseams.h"

namespace scopix {

class TClassListObjectFactory : public TMnemoObjectFactory
{
public:
    void BeginLoad() override;
    std::unique_ptr<TMnemoItem> LoadObject(const QDomElement &control, int index,
                                           TMnemo &mnemo) override;
    bool AcquirePackage(const TMnemoClassInfo &cls) override;
    void ReleasePackage(const TMnemoClassInfo &cls) override;
    std::unique_ptr<TMnemoItem> CreateObject(const TMnemoClassInfo &cls, TMnemo &mnemo) override;
};

} // namespace scopix
