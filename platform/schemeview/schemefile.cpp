/*
 * Turns an XML scheme document into a flat list of shapes and paints that list with QPainter.
 * LoadSchemeFile reads a bounded number of bytes and passes them to ParseScheme, which runs a
 * one-pass Reader over them. The Reader descends through groups and shapes, and refuses a document
 * by throwing a QString that its read() turns into a false result. Group offsets are added to the
 * points during reading, so PaintScheme knows nothing of groups. The caller's Scheme is replaced
 * only once the whole document has been accepted.
 */
#include "schemefile.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace schemeview {

namespace {

constexpr int FormatVersion = 1;

class Reader
{
public:
    Reader(const QByteArray &data, const Limits &limits) : m_xml(data), m_limits(limits) {}

    // Other exception types pass through. On false, result may hold the shapes read so far;
    // ParseScheme keeps that partial scheme from its caller.
    bool read(Scheme &result, QString &error)
    {
        try {
            readDocument(result);
            return true;
        } catch (const QString &e) {
            error = e;
            return false;
        }
    }

private:
    [[noreturn]] void fail(const QString &text) const
    {
        throw QStringLiteral("%1 (строка %2)").arg(text).arg(m_xml.lineNumber());
    }

    // The next start or end element; DTDs (entity expansion) are refused.
    QXmlStreamReader::TokenType next()
    {
        while (!m_xml.atEnd()) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::DTD)
                fail(QStringLiteral("объявления DTD не допускаются"));
            if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement)
                return t;
        }
        // A syntax error and a document cut short both end the loop, since atEnd() turns true
        // after an error. Without this test either would look like a normal end of document.
        if (m_xml.hasError())
            fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
        return QXmlStreamReader::EndDocument;
    }

    // Works on the element the XML reader stands on, so it must be called before next() moves on.
    // With required false a missing attribute gives nullopt, but a malformed one still fails. With
    // required true absence has already thrown, which is why callers dereference the result
    // without a test.
    std::optional<double> number(const QString &name, bool required = true) const
    {
        const auto attrs = m_xml.attributes();
        if (!attrs.hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("у элемента <%1> нет атрибута %2")
                         .arg(m_xml.name().toString(), name));
            return std::nullopt;
        }
        bool ok = false;
        const double v = attrs.value(name).toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > m_limits.coordinate)
            fail(QStringLiteral("неверное значение атрибута %1 элемента <%2>")
                     .arg(name, m_xml.name().toString()));
        return v;
    }

    // Both bounds are inclusive, and the fallback is returned without a range check. Under the
    // default limits stroke-width is 1 when absent, may be 0 or 1000, and fails at -1.
    double number(const QString &name, double fallback, double low, double high) const
    {
        const std::optional<double> v = number(name, false);
        if (!v)
            return fallback;
        if (*v < low || *v > high)
            fail(QStringLiteral("значение атрибута %1 элемента <%2> вне пределов %3..%4")
                     .arg(name, m_xml.name().toString())
                     .arg(low)
                     .arg(high));
        return *v;
    }

    // An invalid QColor stands for "none", which PaintScheme draws as no outline or no fill. Only
    // a hash and six hex digits pass otherwise: "#ff0000" is taken, while "red" and "#f00" fail
    // although QColor knows them.
    QColor color(const QString &name, const QColor &fallback) const
    {
        const auto attrs = m_xml.attributes();
        if (!attrs.hasAttribute(name))
            return fallback;
        const QString text = attrs.value(name).toString().trimmed();
        if (text == QLatin1String("none"))
            return {};
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!hex.match(text).hasMatch())
            fail(QStringLiteral("неверный цвет '%1' в атрибуте %2 элемента <%3>")
                     .arg(text, name, m_xml.name().toString()));
        return QColor(text);
    }

    void readDocument(Scheme &result)
    {
        if (next() != QXmlStreamReader::StartElement || m_xml.name() != QLatin1String("scheme"))
            fail(QStringLiteral("ожидался корневой элемент <scheme>"));
        const QString version = m_xml.attributes().value(QStringLiteral("version")).toString();
        if (version != QString::number(FormatVersion))
            fail(QStringLiteral("неизвестная версия формата '%1'").arg(version));
        const double w = *number(QStringLiteral("width"));
        const double h = *number(QStringLiteral("height"));
        if (!(w >= 1 && w <= m_limits.sheet && h >= 1 && h <= m_limits.sheet))
            fail(QStringLiteral("размер листа вне пределов 1..%1").arg(m_limits.sheet));
        result = Scheme{};
        result.size = QSizeF(w, h);
        result.background = color(QStringLiteral("background"), Qt::white);
        // A background of "none" comes back invalid, and the sheet needs a colour to be filled
        // with.
        if (!result.background.isValid())
            result.background = Qt::white;
        readChildren(result, QPointF(0, 0), 1);
        // Nothing may follow the root element but comments and blanks.
        if (next() != QXmlStreamReader::EndDocument)
            fail(QStringLiteral("лишние данные после </scheme>"));
    }

    // Reads up to the end of the current element.
    void readChildren(Scheme &result, QPointF offset, int depth)
    {
        // Each child is read through its own end tag, by the recursive call or by readShape, so an
        // end tag seen here closes the element being read. A child left half read would end the
        // wrong level.
        while (next() == QXmlStreamReader::StartElement) {
            const QString name = m_xml.name().toString();
            if (name == QLatin1String("group")) {
                // The root's children are at depth 1, so a limit of 16 lets 15 groups nest and
                // refuses the sixteenth. This also bounds the recursion.
                if (depth >= m_limits.depth)
                    fail(QStringLiteral("вложенность групп больше %1").arg(m_limits.depth));
                const QPointF d(
                    number(QStringLiteral("dx"), 0, -m_limits.coordinate, m_limits.coordinate),
                    number(QStringLiteral("dy"), 0, -m_limits.coordinate, m_limits.coordinate));
                // Offsets add up from the outside in: a group at 150,50 holding one with dy -45
                // gives the inner shapes 150,5.
                readChildren(result, offset + d, depth + 1);
                continue;
            }
            if (static_cast<int>(result.shapes.size()) >= m_limits.shapes)
                fail(QStringLiteral("фигур больше %1").arg(m_limits.shapes));
            Shape s = readShape(name);
            s.points.translate(offset);
            result.shapes.push_back(std::move(s));
        }
        if (m_xml.hasError())
            fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
    }

    void readStyle(Shape &s, bool fills)
    {
        s.stroke = color(QStringLiteral("stroke"), Qt::black);
        s.strokeWidth = number(QStringLiteral("stroke-width"), 1, 0, m_limits.strokeWidth);
        if (fills)
            s.fill = color(QStringLiteral("fill"), QColor());
    }

    // Builds one shape in its group's coordinates; readChildren moves it afterwards. PaintScheme
    // indexes the points without checking, so their number matters: two for a line, rectangle or
    // ellipse, one for a text, at least two for a polyline.
    Shape readShape(const QString &name)
    {
        Shape s;
        if (name == QLatin1String("line")) {
            s.kind = ShapeKind::Line;
            s.points << QPointF(*number(QStringLiteral("x1")), *number(QStringLiteral("y1")))
                     << QPointF(*number(QStringLiteral("x2")), *number(QStringLiteral("y2")));
            readStyle(s, false);
        } else if (name == QLatin1String("rect")) {
            s.kind = ShapeKind::Rect;
            readBox(s, *number(QStringLiteral("x")), *number(QStringLiteral("y")),
                    *number(QStringLiteral("width")), *number(QStringLiteral("height")));
            readStyle(s, true);
        } else if (name == QLatin1String("ellipse")) {
            s.kind = ShapeKind::Ellipse;
            const double cx = *number(QStringLiteral("cx"));
            const double cy = *number(QStringLiteral("cy"));
            const double rx = *number(QStringLiteral("rx"));
            const double ry = *number(QStringLiteral("ry"));
            // Centre 100,25 with radii 15 gives the corners 85,10 and 115,40. A negative radius
            // becomes a negative size, which readBox refuses.
            readBox(s, cx - rx, cy - ry, 2 * rx, 2 * ry);
            readStyle(s, true);
        } else if (name == QLatin1String("polyline")) {
            s.kind = ShapeKind::Polyline;
            readPoints(s);
            s.closed = m_xml.attributes().value(QStringLiteral("closed")) == QLatin1String("1");
            readStyle(s, true);
        } else if (name == QLatin1String("text")) {
            s.kind = ShapeKind::Text;
            s.points << QPointF(*number(QStringLiteral("x")), *number(QStringLiteral("y")));
            s.textSize = number(QStringLiteral("size"), 12, 1, m_limits.textSize);
            s.stroke = color(QStringLiteral("color"), Qt::black);
            s.font = m_xml.attributes().value(QStringLiteral("font")).toString().left(64);
            // Moves on to the end tag and treats a child element as an XML error. The attributes
            // must therefore be read first, and this branch returns without the end tag check
            // below.
            s.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                fail(QStringLiteral("ошибка XML: %1").arg(m_xml.errorString()));
            if (s.text.size() > m_limits.textLength)
                fail(QStringLiteral("текст длиннее %1 знаков").arg(m_limits.textLength));
            return s;
        } else {
            fail(QStringLiteral("неизвестный элемент <%1>").arg(name));
        }
        // Shapes hold no children.
        if (next() != QXmlStreamReader::EndElement)
            fail(QStringLiteral("элемент <%1> не может содержать элементов").arg(name));
        return s;
    }

    void readBox(Shape &s, double x, double y, double w, double h) const
    {
        if (w < 0 || h < 0)
            fail(QStringLiteral("отрицательный размер элемента <%1>").arg(m_xml.name().toString()));
        s.points << QPointF(x, y) << QPointF(x + w, y + h);
    }

    void readPoints(Shape &s)
    {
        const QString text = m_xml.attributes().value(QStringLiteral("points")).toString();
        const QStringList pairs = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pairs.size() < 2 || pairs.size() > m_limits.pointsPerPolyline)
            fail(QStringLiteral("у ломаной должно быть от 2 до %1 точек")
                     .arg(m_limits.pointsPerPolyline));
        // Counted over the whole document, before any number is converted. One polyline adds at
        // most pointsPerPolyline, so with the default limits the sum never passes 510000 and
        // cannot overflow.
        m_points += static_cast<int>(pairs.size());
        if (m_points > m_limits.points)
            fail(QStringLiteral("точек больше %1").arg(m_limits.points));
        for (const QString &pair : pairs) {
            const QStringList xy = pair.split(QLatin1Char(','));
            bool okx = false, oky = false;
            // A pair has exactly one comma: "3,4" is taken, while "3" and "3,4,5" leave both flags
            // false and fail below.
            const double x = xy.size() == 2 ? xy[0].toDouble(&okx) : 0;
            const double y = xy.size() == 2 ? xy[1].toDouble(&oky) : 0;
            if (!okx || !oky || !std::isfinite(x) || !std::isfinite(y) ||
                std::abs(x) > m_limits.coordinate || std::abs(y) > m_limits.coordinate)
                fail(QStringLiteral("неверная точка '%1' ломаной").arg(pair));
            s.points << QPointF(x, y);
        }
    }

    QXmlStreamReader m_xml;
    const Limits &m_limits;
    int m_points = 0;
};

} // namespace

bool ParseScheme(const QByteArray &Data, Scheme &Result, QString &Error, const Limits &Limits)
{
    if (Data.size() > Limits.fileBytes) {
        Error = QStringLiteral("файл больше %1 байт").arg(Limits.fileBytes);
        return false;
    }
    Scheme parsed;
    if (!Reader(Data, Limits).read(parsed, Error))
        return false;
    Result = std::move(parsed);
    return true;
}

bool LoadSchemeFile(const QString &FileName, Scheme &Result, QString &Error, const Limits &Limits)
{
    QFile f(FileName);
    if (QFileInfo(FileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не удалось открыть файл '%1': %2").arg(FileName, f.errorString());
        return false;
    }
    // One byte more than allowed tells an oversized file without reading it all.
    const QByteArray data = f.read(Limits.fileBytes + 1);
    QString reason;
    if (!ParseScheme(data, Result, reason, Limits)) {
        Error =
            QStringLiteral("Файл '%1' не является схемой просмотрщика: %2").arg(FileName, reason);
        return false;
    }
    return true;
}

void PaintScheme(QPainter &Painter, const Scheme &Scheme)
{
    // Pen, brush, font and render hint change below; restore() gives the caller its own back.
    Painter.save();
    Painter.fillRect(QRectF(QPointF(0, 0), Scheme.size), Scheme.background);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape &s : Scheme.shapes) {
        // In Qt a pen of width 0 still draws a one pixel line, so a zero width needs NoPen to draw
        // nothing. Text takes its colour from the pen and so keeps one at any width.
        if (s.stroke.isValid() && (s.strokeWidth > 0 || s.kind == ShapeKind::Text))
            Painter.setPen(
                QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        else
            Painter.setPen(Qt::NoPen);
        Painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        switch (s.kind) {
        case ShapeKind::Line:
            Painter.drawLine(s.points.at(0), s.points.at(1));
            break;
        case ShapeKind::Rect:
            Painter.drawRect(QRectF(s.points.at(0), s.points.at(1)));
            break;
        case ShapeKind::Ellipse:
            Painter.drawEllipse(QRectF(s.points.at(0), s.points.at(1)));
            break;
        case ShapeKind::Polyline:
            // drawPolygon joins the last point to the first and fills the inside; drawPolyline
            // does neither, so a fill shows on a closed polyline only.
            if (s.closed)
                Painter.drawPolygon(s.points);
            else
                Painter.drawPolyline(s.points);
            break;
        case ShapeKind::Text: {
            QFont f(s.font.isEmpty() ? QStringLiteral("Sans Serif") : s.font);
            // The size is in sheet units, so the painter's scale enlarges the text with the
            // drawing. QFont wants a whole number above zero: 12.5 becomes 13.
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(s.textSize))));
            Painter.setFont(f);
            Painter.drawText(s.points.at(0), s.text);
            break;
        }
        }
    }
    Painter.restore();
}

} // namespace schemeview
