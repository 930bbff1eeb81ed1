#pragma once

// The mnemo view's arithmetic as plain functions: the zoom rule, the grid,
// the centred and tiled background picture, and the background itself.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace scopix {

struct TZoomRequest
{
    double Scale = 1;          // wanted; 0 fits the mnemo to the box
    bool NoUpperLimit = false; // MaxMnemoScale does not apply
    QSize Mnemo;               // unscaled Width and Height
    QSize Box;                 // the scroll box's outer size
    bool PopUp = false;
    double MaxScale = 2.5;
};

// Smallest scale the view uses; a fit into an empty box gives it too.
constexpr double MinMnemoScale = 0.01;

// The scale a zoom ends at.
double ZoomScale(const TZoomRequest &request);

// A grid step as the painter uses it: at least 1 pixel, so no value stalls the loop.
int ClampGridStep(int step);

// Where the picture goes when it is neither stretched nor tiled: centred on
// the mnemo and scaled, each edge rounded.
QRect CentredPictureRect(QSize mnemo, QSize picture, double scale);

// The positions at which a tiled picture is drawn on a mnemo of that size.
QList<QPoint> TilePositions(QSize mnemo, QSize picture);
// A mnemo-sized bitmap in the colour with the picture tiled over it.
QImage TileBackground(QSize mnemo, const QColor &color, const QImage &picture);

struct TBackgroundLook
{
    QSize Mnemo; // unscaled
    double Scale = 1;
    QColor Color;
    QImage Picture; // null when there is none (or already tiled to the mnemo)
    bool Stretch = false;
    bool Grid = false; // adjust mode with DisplayGrid on
    int GridX = 8;
    int GridY = 8;
};

// The panel's size at a scale: Width × scale and Height × scale, rounded.
QSize ScaledMnemoSize(QSize mnemo, double scale);
// Only a picture or the grid needs the back buffer; a colour alone is filled.
bool BackgroundNeedsBuffer(const TBackgroundLook &look);
// The back buffer: colour, picture, grid.
QImage RenderBackgroundImage(const TBackgroundLook &look);

} // namespace scopix
