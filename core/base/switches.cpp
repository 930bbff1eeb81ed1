/*
 * Turns the argument list into a Switches record and keeps one for the whole process; until
 * SetProcessSwitches is called, every switch reads as off.
 */
#include "switches.h"

namespace scopix {

namespace {
Switches g_switches;
}

bool HasSwitch(const QStringList &args, const QString &name)
{
    for (const QString &arg : args) {
        // Only whole names count: "-LogFile" is too long to match Log. An empty argument is
        // dropped here as well, so at(0) below has a character to read.
        if (arg.size() != name.size() + 1)
            continue;
        const QChar lead = arg.at(0);
        if ((lead == QLatin1Char('-') || lead == QLatin1Char('/')) &&
            QStringView(arg).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Switches ParseSwitches(const QStringList &args)
{
    Switches s;
    s.highPriority = HasSwitch(args, QStringLiteral("HighPriority"));
    s.oneCopy = HasSwitch(args, QStringLiteral("OneCopy"));
    s.noSound = HasSwitch(args, QStringLiteral("NoSound"));
    s.noSplash = HasSwitch(args, QStringLiteral("NoSplash"));
    s.log = HasSwitch(args, QStringLiteral("Log"));
    s.regMO = HasSwitch(args, QStringLiteral("RegMO"));
    s.regAL = HasSwitch(args, QStringLiteral("RegAL"));
    return s;
}

const Switches &ProcessSwitches()
{
    return g_switches;
}

void SetProcessSwitches(const Switches &switches)
{
    g_switches = switches;
}

} // namespace scopix
