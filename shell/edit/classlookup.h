#pragma once

// The edit host's class lookups over the working class list, for the program.

#include "mnemoseams.h"

#include <QString>
#include <QUuid>

#include <optional>

class QWidget;

namespace scopix::edit {

std::optional<TMnemoClassInfo> RegisteredClassInfo(const QUuid &classID);
// The package file of the class registered under the control's class name.
QString RegisteredPackageFileOf(const QWidget *control);

} // namespace scopix::edit
