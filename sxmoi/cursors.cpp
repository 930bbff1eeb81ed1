/*
 * Keeps a process-wide table from cursor numbers to cursors and fills it with the program's own
 * set. Registration walks the look table, taking a standard shape where a row names one and
 * otherwise painting an arrow with a lettered badge. Lookups read only the number table, so they
 * give the arrow until something is registered.
 */
#include "cursors.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sx {

namespace {

QHash<int, QCursor> &Table()
{
    static QHash<int, QCursor> table;
    return table;
}

struct CursorLook
{
    const char *name;
    // A standard shape, or an arrow with a badge drawn below right of it.
    Qt::CursorShape shape;
    // Null for a standard shape; read only when shape is Qt::BitmapCursor.
    const char *badge;
    QRgb badgeColor;
};

constexpr QRgb Blue = 0xff1f5fbf;
constexpr QRgb Red = 0xffc02020;
constexpr QRgb Green = 0xff208020;

// Row n - 1 belongs to cursor n, so the order is fixed: number 12 is Looks[11], the closed hand.
const CursorLook Looks[LastScopixCursor] = {
    {"CURSORINF", Qt::BitmapCursor, "i", Blue},
    {"CURSORINF1", Qt::BitmapCursor, "?", Blue},
    {"CURSORAN", Qt::BitmapCursor, "A", Green},
    {"CURSORDIS", Qt::BitmapCursor, "D", Green},
    {"CURSORANUPR", Qt::BitmapCursor, "A", Red},
    {"CURSORDISUPR", Qt::BitmapCursor, "D", Red},
    {"CURSORAC", Qt::BitmapCursor, "!", Green},
    {"CURSORDC", Qt::BitmapCursor, "!", Red},
    {"CURSORHAND", Qt::PointingHandCursor, nullptr, 0},
    {"CURSORHANDRUN", Qt::BitmapCursor, ">", Green},
    {"CURSORACWAIT", Qt::BusyCursor, nullptr, 0},
    // Panning: a hand that holds the scheme.
    {"CURSORHANDMOVE", Qt::ClosedHandCursor, nullptr, 0},
};

QCursor BadgeCursor(const char *badge, QRgb color)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(10, 19);
    arrow.lineTo(7, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    const QRectF box(14, 14, 16, 16);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor::fromRgba(color));
    p.drawRoundedRect(box, 3, 3);
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QString::fromLatin1(badge));
    // Painting has to end before the pixmap is handed to the cursor.
    p.end();
    // The hot spot (1, 1) is the tip of the arrow path, so both must move together.
    return QCursor(pix, 1, 1);
}

} // namespace

QString CursorResourceName(int number)
{
    if (number < FirstScopixCursor || number > LastScopixCursor)
        return QString();
    return QString::fromLatin1(Looks[number - 1].name);
}

void RegisterScopixCursors()
{
    // QPixmap needs a QGuiApplication. Without one the badge cursors are skipped, and ScreenCursor
    // gives the arrow for their numbers.
    const bool canPaint = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    for (int n = FirstScopixCursor; n <= LastScopixCursor; ++n) {
        const CursorLook &look = Looks[n - 1];
        if (look.shape != Qt::BitmapCursor)
            SetScreenCursor(n, QCursor(look.shape));
        else if (canPaint)
            SetScreenCursor(n, BadgeCursor(look.badge, look.badgeColor));
    }
}

void SetScreenCursor(int number, const QCursor &cursor)
{
    // Replaces a cursor already entered under this number.
    Table().insert(number, cursor);
}

bool HasScreenCursor(int number)
{
    return Table().contains(number);
}

QCursor ScreenCursor(int number)
{
    return Table().value(number, QCursor(Qt::ArrowCursor));
}

void ClearScreenCursors()
{
    Table().clear();
}

} // namespace sx
