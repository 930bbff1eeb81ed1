/*
 * Reads and writes two values under one registry key, the visible flag as an integer and the
 * window geometry as bytes, and works out a place for a window that has no stored geometry. Reads
 * fall back to the caller's value or to an empty array, and writes report no failure.
 */
#include "projecttreeplacement.h"

#include "registry.h"

namespace scopix {

namespace {
const QString VisibleValue = QStringLiteral("ProjectTreeVisible");
const QString PlacementValue = QStringLiteral("Placement");
} // namespace

QString ProjectTreeKey()
{
    return QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix\\ProjectTree");
}

bool ReadProjectTreeVisible(Registry &registry, bool current)
{
    const RegKey key = registry.openKey(ProjectTreeKey(), RegOpen::ReadOnly);
    if (!key.isOpen())
        return current;
    const RegRead<quint32> v = key.readInteger(VisibleValue);
    return v.ok() ? v.value != 0 : current;
}

void WriteProjectTreeVisible(Registry &registry, bool visible)
{
    RegKey key = registry.openKey(ProjectTreeKey(), RegOpen::Create);
    if (key.isOpen())
        key.writeInteger(VisibleValue, visible ? 1 : 0);
}

QByteArray ReadProjectTreePlacement(Registry &registry)
{
    const RegKey key = registry.openKey(ProjectTreeKey(), RegOpen::ReadOnly);
    if (!key.isOpen())
        return {};
    const RegRead<QByteArray> v = key.readBinary(PlacementValue);
    return v.ok() ? v.value : QByteArray();
}

void WriteProjectTreePlacement(Registry &registry, const QByteArray &placement)
{
    RegKey key = registry.openKey(ProjectTreeKey(), RegOpen::Create);
    if (key.isOpen())
        key.writeBinary(PlacementValue, placement);
}

QRect DefaultProjectTreeRect(const QRect &screen, const QRect &mainFrame, const QSize &size,
                             int minWidth)
{
    const int right = screen.x() + screen.width() - 10; // first column left free
    QRect r(right - size.width(), screen.y() + 55, size.width(), screen.height() - 55 - 28);
    // With a 1920 by 1080 screen at the origin, a window 300 wide starts at 1610 and covers a main
    // window 1700 wide. The room from 1700 to 1910 is 210, enough for a minimum of 205, so the
    // window shrinks to that. With less room it keeps its width and overlaps.
    if (mainFrame.isValid() && r.intersects(mainFrame)) {
        const int left = mainFrame.x() + mainFrame.width();
        if (right - left >= minWidth) {
            r.setLeft(left);
            r.setRight(right - 1);
        }
    }
    return r;
}

} // namespace scopix
