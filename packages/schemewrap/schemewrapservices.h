#pragma once

// The host services the package keeps for its life, set by the registration,
// and the names a mnemo stores for a scheme file.

#include "sxhostintf.h"

#include <QString>

namespace schemewrap {

struct Services
{
    ISXOpenDialog *SXOpenDialog = nullptr;
    ISXProjectInfo *SXProjectInfo = nullptr;
    ISXMnemoLoadErrors *SXMnemoLoadErrors = nullptr;
    ISXTransparency *SXTransparency = nullptr;
};

Services &HostServices();

// Asks Host for the four services in order; false at the first one missing.
bool QueryHostServices(TSXControl *Host);

// The project file's folder with a trailing "/"; empty without a project.
QString ProjectFolder();

// A stored name is relative when it is not empty, holds neither ":\" nor "\\"
// and does not start with "/".
bool IsRelativeName(const QString &Name);
// A name with a drive or a network prefix: it names no file on this system.
bool IsForeignAbsoluteName(const QString &Name);

// The path a stored name stands for: a relative name below Folder ("\" read
// as "/", found without regard to case), anything else as given.
QString ResolveStoredName(const QString &Name, const QString &Folder);

// The name to store for a chosen file: its path from Folder when it lies
// below it, else the full name.
QString StoredNameFor(const QString &FullName, const QString &Folder);

} // namespace schemewrap
