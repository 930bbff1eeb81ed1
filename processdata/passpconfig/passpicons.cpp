/*
 * Turns image numbers and tool kinds into icons, either drawn as small coloured badges or taken
 * from the current Qt style. The three public functions only choose; Badge and Standard produce
 * the picture. An icon is built anew on each call, with no cache, and a GUI application must exist
 * because pixmaps are used.
 */
#include "passpicons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace scopix {

namespace {

// A rounded badge with a short text, the way the program's own pictures mark kinds.
QIcon Badge(const QColor &fill, const QString &text)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    // The half-pixel offset puts the one-pixel outline on pixel centres: the rectangle runs from
    // 0.5 to 15.5, so its outline fills the edge pixels and is not cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    // Two characters such as "-G" get 8 pixels so that they fit the 16-pixel badge; a single one
    // can use 11.
    f.setPixelSize(text.size() > 1 ? 8 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

QIcon Standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

} // namespace

QIcon TagIcon(int image)
{
    switch (image) {
    case 1:
        return Standard(QStyle::SP_DriveNetIcon);
    case 2:
        return Standard(QStyle::SP_DirIcon);
    case 4:
        return Badge(QColor(0x2e, 0x7d, 0x32), QStringLiteral("A"));
    case 5:
        return Badge(QColor(0x15, 0x65, 0xc0), QStringLiteral("D"));
    // TagImageOther (6) lands here, as does any number without its own case.
    default:
        return Badge(QColor(0x75, 0x75, 0x75), QStringLiteral("?"));
    }
}

QIcon GroupTreeIcon(int image)
{
    switch (image) {
    case 0:
        return Badge(QColor(0x2e, 0x7d, 0x32), QStringLiteral("A"));
    case 1:
        return Badge(QColor(0x15, 0x65, 0xc0), QStringLiteral("D"));
    case 3:
        return Standard(QStyle::SP_DirOpenIcon);
    default:
        return Standard(QStyle::SP_DirClosedIcon);
    }
}

QIcon PasspToolIcon(TPasspTool tool)
{
    switch (tool) {
    case TPasspTool::AddGroup:
        return Standard(QStyle::SP_FileDialogNewFolder);
    case TPasspTool::DeleteGroup:
        return Badge(QColor(0xc6, 0x28, 0x28), QStringLiteral("-G"));
    case TPasspTool::GroupProperties:
        return Badge(QColor(0x6a, 0x1b, 0x9a), QStringLiteral("G"));
    case TPasspTool::AddPassp:
        return Badge(QColor(0x2e, 0x7d, 0x32), QStringLiteral("+"));
    case TPasspTool::DeletePassp:
        return Badge(QColor(0xc6, 0x28, 0x28), QStringLiteral("-"));
    case TPasspTool::EditPassp:
        return Badge(QColor(0x6a, 0x1b, 0x9a), QStringLiteral("E"));
    case TPasspTool::ClonePassp:
        return Badge(QColor(0x00, 0x83, 0x8f), QStringLiteral("C"));
    case TPasspTool::MonitorOff:
        return Standard(QStyle::SP_MediaPlay);
    case TPasspTool::MonitorOn:
        return Standard(QStyle::SP_MediaStop);
    case TPasspTool::WriteValue:
        return Badge(QColor(0xef, 0x6c, 0x00), QStringLiteral("W"));
    }
    // Reached only by a value outside the enumerators; the result is a null icon.
    return {};
}

} // namespace scopix
