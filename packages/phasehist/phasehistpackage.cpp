// The package's export: registers the multiphase histogram class.

#include "packageabi.h"
#include "phasehist.h"
#include "phasehistservices.h"

#include <QIcon>

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] {
        // No host while the class list is rebuilt: register without services.
        if (Host && !phasehist::QueryHostServices(Host))
            return false;
        if (!RegisterProc)
            return false;
        const QIcon icon(QStringLiteral(":/phasehist/ICON_PhaseHist"));
        const char *name = "Многофазная гистограмма";
        return RegisterProc(phasehist::ClassID, &TPhaseHist::staticMetaObject, name, name, &icon,
                            "Дополнительные");
    });
}
