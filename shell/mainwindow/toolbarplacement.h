#pragma once

// The stored placement of the main window's tool bars as plain data: the
// 16-byte bounds value and the rows of the docked bars rebuilt from it.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace scopix {

// The five tool bars in the order their placement is read and written.
const QStringList &ToolBarNames();

// Left, Top, Right, Bottom as four 32-bit little-endian integers; Right and
// Bottom lie one past the last pixel.
QByteArray EncodeBoundsRect(const QRect &rect);
// Nothing unless exactly 16 bytes.
std::optional<QRect> DecodeBoundsRect(const QByteArray &bytes);

// Where a stored floating window goes before it is brought onto the screen:
// a negative Left or Top becomes 0.
QPoint FloatingOrigin(const QRect &stored);

struct TDockedBar
{
    QString Name;
    QRect Bounds; // inside the tool-bar area
};

// The docked bars as rows top to bottom, each left to right: sorted by Top
// then Left, one row per distinct Top.
QList<QStringList> DockedRows(QList<TDockedBar> bars);

} // namespace scopix
