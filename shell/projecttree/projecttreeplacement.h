#pragma once

// What the project tree window keeps in the registry: whether it is shown
// (ProjectTreeVisible) and its placement, both under one key.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

namespace scopix {

class Registry;

// Under HKEY_CURRENT_USER.
QString ProjectTreeKey();

// The stored ProjectTreeVisible, or current when the key cannot be opened or
// the value is missing or of another type than a number.
bool ReadProjectTreeVisible(Registry &registry, bool current);
// Creates the key when missing; a failed write is ignored.
void WriteProjectTreeVisible(Registry &registry, bool visible);

// The placement as QWidget::saveGeometry made it; empty when none is stored.
QByteArray ReadProjectTreePlacement(Registry &registry);
void WriteProjectTreePlacement(Registry &registry, const QByteArray &placement);

// Where the window goes when no placement is stored: at the right edge of the
// screen, 10 pixels off it, from 55 pixels below the top down to 28 pixels
// above the bottom. When that would cover the main window's right side and
// the room right of the main window holds at least minWidth, the window is
// narrowed into that room so that both stay visible.
QRect DefaultProjectTreeRect(const QRect &screen, const QRect &mainFrame, const QSize &size,
                             int minWidth);

} // namespace scopix
