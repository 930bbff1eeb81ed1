/*
 * Works out how large a mnemo is shown and paints what lies behind its objects. ZoomScale settles
 * the scale, and ScaledMnemoSize and CentredPictureRect turn that scale into whole pixels with
 * half-even rounding. RenderBackgroundImage builds on both, laying down colour, then picture, then
 * grid, while TileBackground prepares an unscaled tiled picture. The functions keep no state
 * between calls.
 */
#include "viewrules.h"

#include "sxutils.h"

#include <QPainter>

#include <algorithm>

namespace scopix {

namespace {

// Touching the box's edge still counts as fitting.
bool fitsAt(const TZoomRequest &r, double scale)
{
    return r.Mnemo.width() * scale <= r.Box.width() && r.Mnemo.height() * scale <= r.Box.height();
}

} // namespace

// A fit of 2000 x 1000 into 1000 x 800 gives min(0.5, 0.8) = 0.5. A fit may also enlarge: 100 x
// 100 into 500 x 500 gives 5, because MaxScale binds only an explicit scale. An explicit scale
// below 1 that fits is raised to 1, or to the fit when 1 is too large; one that does not fit is
// kept.
double ZoomScale(const TZoomRequest &r)
{
    const bool fit = r.Scale == 0;
    double scale = r.Scale;
    if (scale < 1 && fitsAt(r, scale)) {
        if (!fitsAt(r, 1) || fit) {
            if (r.PopUp)
                scale = 1;
            else if (r.Mnemo.width() > 0 && r.Mnemo.height() > 0)
                scale = std::min(double(r.Box.width()) / r.Mnemo.width(),
                                 double(r.Box.height()) / r.Mnemo.height());
            else
                scale = 1;
        } else {
            // A mnemo that fits at scale 1 is not made smaller.
            scale = 1;
        }
    }
    if (!fit) {
        if (scale > r.MaxScale && !r.NoUpperLimit)
            scale = r.MaxScale;
    }
    // Also for a fit into an empty box: a zero scale would divide by zero later.
    if (scale < MinMnemoScale)
        scale = MinMnemoScale;
    return scale;
}

int ClampGridStep(int step)
{
    return std::max(step, 1);
}

QRect CentredPictureRect(QSize mnemo, QSize picture, double scale)
{
    // For a 100 wide mnemo, a 50 wide picture and scale 1.5, left is 37.5 and right 112.5, which
    // round to 38 and 112: 74 pixels, not 75. A picture larger than the mnemo gets negative
    // offsets. The -1 below is there because QRect's corner point is inclusive.
    const double left = (mnemo.width() - picture.width()) * scale / 2;
    const double top = (mnemo.height() - picture.height()) * scale / 2;
    const double right = picture.width() * scale + left;
    const double bottom = picture.height() * scale + top;
    const int l = sx::RoundHalfEven(left);
    const int t = sx::RoundHalfEven(top);
    return QRect(QPoint(l, t), QPoint(sx::RoundHalfEven(right) - 1, sx::RoundHalfEven(bottom) - 1));
}

QList<QPoint> TilePositions(QSize mnemo, QSize picture)
{
    QList<QPoint> out;
    // A null picture has size 0, and a step of 0 would keep the loops below from ending.
    if (picture.width() <= 0 || picture.height() <= 0)
        return out;
    for (int y = 0; y < mnemo.height(); y += picture.height())
        for (int x = 0; x < mnemo.width(); x += picture.width())
            out.append(QPoint(x, y));
    return out;
}

QImage TileBackground(QSize mnemo, const QColor &color, const QImage &picture)
{
    // At least one pixel, since a QImage without area is null and cannot be painted on. Tiles that
    // overhang the right or bottom edge are clipped by the painter.
    QImage out(mnemo.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(color);
    QPainter p(&out);
    for (const QPoint &pos : TilePositions(mnemo, picture.size()))
        p.drawImage(pos, picture);
    return out;
}

QSize ScaledMnemoSize(QSize mnemo, double scale)
{
    return QSize(sx::RoundHalfEven(mnemo.width() * scale),
                 sx::RoundHalfEven(mnemo.height() * scale));
}

bool BackgroundNeedsBuffer(const TBackgroundLook &look)
{
    return !look.Picture.isNull() || look.Grid;
}

QImage RenderBackgroundImage(const TBackgroundLook &look)
{
    const QSize size = ScaledMnemoSize(look.Mnemo, look.Scale);
    QImage buffer(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    buffer.fill(look.Color);
    if (!look.Picture.isNull()) {
        // The painter lives only in this block, so it has finished before the grid writes to the
        // scan lines directly.
        QPainter p(&buffer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (look.Stretch)
            p.drawImage(QRect(QPoint(0, 0), size), look.Picture);
        else
            p.drawImage(CentredPictureRect(look.Mnemo, look.Picture.size(), look.Scale),
                        look.Picture);
    }
    if (look.Grid) {
        const int sx = ClampGridStep(look.GridX);
        const int sy = ClampGridStep(look.GridY);
        // Up to and including the panel's edge, which lies outside the buffer.
        for (int y = 0; y <= size.height(); y += sy) {
            if (y >= buffer.height())
                break;
            // The grid is single dots where the steps cross, each inverting the colour under it:
            // 0xFFFFFF becomes 0x000000. The top byte is set again to keep the pixel opaque.
            auto *line = reinterpret_cast<QRgb *>(buffer.scanLine(y));
            for (int x = 0; x <= size.width() && x < buffer.width(); x += sx)
                line[x] = 0xFF000000u | ((line[x] & 0xFFFFFFu) ^ 0xFFFFFFu);
        }
    }
    return buffer;
}

} // namespace scopix
