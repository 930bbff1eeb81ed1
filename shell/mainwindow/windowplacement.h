#pragma once

// The main window's placement in the registry: the geometry as
// QWidget::saveGeometry makes it and the show command (1 normal, 3 maximised).

#include <QString>

class QWidget;

namespace scopix {

class Registry;

// Under HKEY_CURRENT_USER.
QString MainWindowKey();

// No key (the first start): maximised. Else the stored geometry and, for
// show command 3, maximised. Before the window is shown, only the state is set.
void RestoreWindowPlacement(Registry &registry, QWidget &window);
// Creates the key when missing; a failed write is ignored.
void SaveWindowPlacement(Registry &registry, const QWidget &window);

} // namespace scopix
