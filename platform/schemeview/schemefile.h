#pragma once

// A scheme: a drawing of lines, rectangles, ellipses, polylines and texts on a
// sheet of a given size, read from the small XML format of README.md. Scheme
// files come with projects, so reading is bounded in size, counts and nesting.

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace schemeview {

struct Limits
{
    qint64 fileBytes = 8 * 1024 * 1024;
    int shapes = 50000;
    int pointsPerPolyline = 10000;
    int points = 500000;
    int depth = 16;
    double sheet = 100000;     // largest width and height
    double coordinate = 1e6;   // largest magnitude of a coordinate
    double strokeWidth = 1000; // largest line width
    double textSize = 1000;    // largest font size in pixels
    int textLength = 4096;
};

enum class ShapeKind { Line, Rect, Ellipse, Polyline, Text };

struct Shape
{
    ShapeKind kind = ShapeKind::Line;
    // Line: the two ends; Polyline: every point; Rect/Ellipse: top left and
    // bottom right of the bounding box; Text: the left end of the base line.
    QPolygonF points;
    bool closed = false;
    QColor stroke = Qt::black; // invalid: no outline
    QColor fill;               // invalid: no fill
    double strokeWidth = 1;
    QString text;
    double textSize = 12;
    QString font;
};

struct Scheme
{
    QSizeF size;
    QColor background = Qt::white;
    std::vector<Shape> shapes;
};

// Parses Data; false with Error set to a clear reason (the line where it is
// known) for a malformed, foreign or oversized document.
bool ParseScheme(const QByteArray &Data, Scheme &Result, QString &Error, const Limits &Limits = {});

// Reads and parses the file; Error names the file.
bool LoadSchemeFile(const QString &FileName, Scheme &Result, QString &Error,
                    const Limits &Limits = {});

// Draws the scheme in sheet coordinates (the caller scales), background included.
void PaintScheme(QPainter &Painter, const Scheme &Scheme);

} // namespace schemeview
