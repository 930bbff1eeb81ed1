// The scheme format: a fixture parsed and drawn at known pixels; malformed,
// foreign and oversized documents refused with a reason and no crash.

#include "schemefile.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace schemeview;

namespace {

// Has one shape of each kind, "none" strokes and a group inside a group. The tests below rely on
// the order of the shapes and on these exact numbers; the first half of the text also serves as
// the truncated document.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a pump and its pipe -->
<scheme version="1" width="200" height="100" background="#ffffff">
  <rect x="10" y="10" width="40" height="30" stroke="#000000" fill="#ff0000"/>
  <ellipse cx="100" cy="25" rx="15" ry="15" stroke="none" fill="#0000ff"/>
  <line x1="0" y1="80" x2="199" y2="80" stroke="#00ff00" stroke-width="3"/>
  <group dx="150" dy="50">
    <polyline points="0,0 30,0 30,30 0,30" closed="1" stroke="none" fill="#ffff00"/>
    <group dy="-45"><text x="0" y="10" size="10" color="#000000">Насос</text></group>
  </group>
</scheme>
)";

// Puts one line inside the given number of groups, each within the one before, so the line's level
// is depth + 1.
QByteArray Nested(int depth)
{
    QByteArray doc = R"(<scheme version="1" width="10" height="10">)";
    for (int i = 0; i < depth; ++i)
        doc += "<group>";
    doc += R"(<line x1="0" y1="0" x2="1" y2="1"/>)";
    for (int i = 0; i < depth; ++i)
        doc += "</group>";
    return doc + "</scheme>";
}

} // namespace

TEST(SchemeFile, ParsesEveryShapeWithGroupOffsets)
{
    Scheme s;
    QString error;
    ASSERT_TRUE(ParseScheme(Fixture, s, error)) << error.toStdString();
    EXPECT_EQ(s.size, QSizeF(200, 100));
    ASSERT_EQ(s.shapes.size(), 5u);
    EXPECT_EQ(s.shapes[0].kind, ShapeKind::Rect);
    // The second point is the bottom right corner: 10 + 40 and 10 + 30.
    EXPECT_EQ(s.shapes[0].points.at(1), QPointF(50, 40));
    EXPECT_EQ(s.shapes[1].kind, ShapeKind::Ellipse);
    // A stroke of "none" is kept as an invalid colour.
    EXPECT_FALSE(s.shapes[1].stroke.isValid());
    EXPECT_EQ(s.shapes[2].strokeWidth, 3);
    EXPECT_EQ(s.shapes[3].kind, ShapeKind::Polyline);
    EXPECT_TRUE(s.shapes[3].closed);
    // The third vertex 30,30 is moved by the group's 150,50.
    EXPECT_EQ(s.shapes[3].points.at(2), QPointF(180, 80));
    EXPECT_EQ(s.shapes[4].text, "Насос");
    // The inner group has no dx, which counts as 0, and its dy is added to the outer one: 10 + 50
    // - 45 is 15.
    EXPECT_EQ(s.shapes[4].points.at(0), QPointF(150, 15));
}

// Exact colours can be compared because PaintScheme turns antialiasing off. The text is not
// probed, as its pixels depend on the fonts installed.
TEST(SchemeFile, DrawsTheShapesAtTheirPixels)
{
    Scheme s;
    QString error;
    ASSERT_TRUE(ParseScheme(Fixture, s, error));
    QImage img(200, 100, QImage::Format_RGB32);
    // Gray occurs nowhere in the fixture, so a sheet pixel left unpainted would not pass for
    // white. The probe at 199,99 checks that the background reaches the last corner.
    img.fill(Qt::gray);
    QPainter p(&img);
    PaintScheme(p, s);
    // Painting has to be finished before the image is read.
    p.end();
    const struct
    {
        QPoint at;
        QColor color;
    } pixels[] = {
        {{30, 25}, Qt::red},    {{10, 10}, Qt::black},   {{100, 25}, Qt::blue},
        {{5, 80}, Qt::green},   {{165, 65}, Qt::yellow}, {{120, 50}, Qt::white},
        {{199, 99}, Qt::white},
    };
    for (const auto &px : pixels)
        EXPECT_EQ(img.pixelColor(px.at), px.color) << px.at.x() << "," << px.at.y();
}

TEST(SchemeFile, RefusesBadDocumentsWithAReason)
{
    // Small limits keep the oversized documents short; those not set here keep their defaults.
    Limits small;
    small.fileBytes = 2000;
    small.shapes = 3;
    small.pointsPerPolyline = 4;
    small.depth = 4;
    const QByteArray line = R"(<line x1="0" y1="0" x2="1" y2="1"/>)";
    // Each reason is a fragment of the expected message, so a case must fail at the intended check
    // and not merely fail. The huge sheet is stopped by the coordinate limit in number(), before
    // the sheet limit is looked at, hence the attribute name. Five nested groups fail at the
    // fourth, which stands at depth 4. Data after the root is reported by the XML reader itself.
    const struct
    {
        const char *what;
        QByteArray data;
        const char *reason;
    } cases[] = {
        {"empty", "", "ошибка XML"},
        {"truncated", Fixture.left(Fixture.size() / 2), "ошибка XML"},
        {"binary of another product",
         QByteArray::fromHex("d0cf11e0a1b11ae1000000000000000000000000"), "ошибка XML"},
        {"foreign XML", "<Mnemo><Header/></Mnemo>", "<scheme>"},
        {"other version", R"(<scheme version="2" width="1" height="1"/>)", "версия"},
        {"no size", R"(<scheme version="1"/>)", "width"},
        {"huge sheet", R"(<scheme version="1" width="1e9" height="1"/>)", "width"},
        {"oversized file", QByteArray(small.fileBytes + 1, ' '), "больше 2000 байт"},
        {"too many shapes",
         R"(<scheme version="1" width="9" height="9">)" + line + line + line + line + "</scheme>",
         "фигур больше 3"},
        {"too many points",
         R"(<scheme version="1" width="9" height="9"><polyline points="0,0 1,1 2,2 3,3 4,4"/></scheme>)",
         "от 2 до 4"},
        {"deeply nested", Nested(5), "вложенность"},
        {"unknown element", R"(<scheme version="1" width="9" height="9"><circle/></scheme>)",
         "неизвестный элемент <circle>"},
        {"bad number",
         R"(<scheme version="1" width="9" height="9"><line x1="a" y1="0" x2="1" y2="1"/></scheme>)",
         "x1"},
        {"bad colour",
         R"(<scheme version="1" width="9" height="9"><rect x="0" y="0" width="1" height="1" fill="red"/></scheme>)",
         "цвет"},
        {"child in a shape",
         R"(<scheme version="1" width="9" height="9"><rect x="0" y="0" width="1" height="1"><line/></rect></scheme>)",
         "не может содержать"},
        {"entity declarations",
         R"(<?xml version="1.0"?><!DOCTYPE scheme [<!ENTITY a "aaaa">]><scheme version="1" width="9" height="9"/>)",
         "DTD"},
        {"data after the root", R"(<scheme version="1" width="9" height="9"/><scheme/>)",
         "ошибка XML"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Scheme s;
        // A size that no case contains, to show afterwards that a refused document did not touch
        // the result.
        s.size = QSizeF(7, 7);
        QString error;
        EXPECT_FALSE(ParseScheme(c.data, s, error, small));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(s.size, QSizeF(7, 7)) << "the result is untouched";
    }
    // Exactly at the limits is still a scheme.
    Scheme s;
    QString error;
    // Three groups put the line at level 4, which equals small.depth; one group more would be
    // refused.
    EXPECT_TRUE(ParseScheme(Nested(3), s, error, small)) << error.toStdString();
}

TEST(SchemeFile, LoadNamesTheFileInItsError)
{
    Scheme s;
    QString error;
    EXPECT_FALSE(LoadSchemeFile("/nonexistent/North.sde", s, error));
    EXPECT_TRUE(error.contains("/nonexistent/North.sde")) << error.toStdString();
    // The root directory exists but is not a file, so this takes the directory check instead of a
    // missing file.
    EXPECT_FALSE(LoadSchemeFile("/", s, error));
}
