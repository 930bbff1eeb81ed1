/*
 * Keeps the main window's geometry and show command under one registry key, and starts maximised
 * when that key cannot be opened.
 */
#include "windowplacement.h"

#include "framerules.h"
#include "registry.h"

#include <QWidget>

namespace scopix {

namespace {
const QString PlacementValue = QStringLiteral("Placement");
const QString ShowCmdValue = QStringLiteral("ShowCmd");
} // namespace

QString MainWindowKey()
{
    return QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix\\MainWindow");
}

void RestoreWindowPlacement(Registry &registry, QWidget &window)
{
    const RegKey key = registry.openKey(MainWindowKey(), RegOpen::ReadOnly);
    if (!key.isOpen()) {
        window.setWindowState(Qt::WindowMaximized);
        return;
    }
    const RegRead<QByteArray> geometry = key.readBinary(PlacementValue);
    // Unreadable geometry leaves the window as it is; the show command is still applied.
    if (geometry.ok())
        window.restoreGeometry(geometry.value);
    const RegRead<quint32> cmd = key.readInteger(ShowCmdValue);
    const Qt::WindowStates others =
        window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    // ShowCmd overrides the state restoreGeometry may have set: 3 maximises, and another or
    // unreadable value gives a normal window. Flags outside the three cleared ones are kept.
    window.setWindowState(cmd.ok() && cmd.value == 3 ? others | Qt::WindowMaximized : others);
}

void SaveWindowPlacement(Registry &registry, const QWidget &window)
{
    RegKey key = registry.openKey(MainWindowKey(), RegOpen::Create);
    if (!key.isOpen())
        return;
    key.writeBinary(PlacementValue, window.saveGeometry());
    key.writeInteger(ShowCmdValue, quint32(StoredShowCmd(window.windowState())));
}

} // namespace scopix
