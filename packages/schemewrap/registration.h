#pragma once

// The package's registration, kept apart from the export so that tests can
// run it against a missing viewer and read the box it shows.

#include "packageabi.h"

namespace schemewrap {

inline const QString ProbeErrorCaption = QStringLiteral("SchemeWrap.bpl: Ошибка !");

// The protocol of REGISTERALLMNEMOCLASSES: the viewer is probed first (a
// failure shows the box and answers false), then the host's services are
// taken when a host is given, then the class is registered once.
bool RegisterAllClasses(TRegisterMOClassFunc RegisterProc, TSXControl *Host);

} // namespace schemewrap
