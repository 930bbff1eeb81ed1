#pragma once

// Command-line switches: "-Name" or "/Name", any case, anywhere on the line.

#include <QString>
#include <QStringList>

namespace scopix {

struct Switches
{
    bool highPriority = false;
    bool oneCopy = false;
    bool noSound = false;
    bool noSplash = false;
    bool log = false;
    bool regMO = false;
    bool regAL = false;

    bool operator==(const Switches &) const = default;
};

// True when one of args is "-name" or "/name" (name compared without case).
bool HasSwitch(const QStringList &args, const QString &name);
// args without the program name.
Switches ParseSwitches(const QStringList &args);

// The process's switches, set once at start.
const Switches &ProcessSwitches();
void SetProcessSwitches(const Switches &switches);

} // namespace scopix
