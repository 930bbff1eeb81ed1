// The shared renderer: every figure drawn without a display, the work square's
// side and dpi, the stretch into the control, the key pixel, textures from the
// texture folder, the error picture.

#include "glrenderclass.h"

#include "qtgtest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

QRect Drawn(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != KeyRed)
                box |= QRect(x, y, 1, 1);
    return box;
}

TFigureProps Figure(std::uint8_t type)
{
    TFigureProps f;
    f.FigureType = type;
    return f;
}

QImage Render(TGLRenderClass &r, const TFigureProps &f, int w, int h)
{
    QImage pic;
    EXPECT_FALSE(r.render_primitive(w, h, f, TAdditionalOptions{}, pic, QRect(0, 0, w, h)));
    return pic;
}

} // namespace

TEST(SolidFigRenderer, EveryFigureTypeDrawsWithTheKeyPixel)
{
    TGLRenderClass r(QString{});
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42}) {
        SCOPED_TRACE(type);
        const QImage pic = Render(r, Figure(std::uint8_t(type)), 100, 100);
        ASSERT_EQ(pic.size(), QSize(100, 100));
        EXPECT_EQ(pic.pixelColor(0, 99), KeyRed);
        EXPECT_FALSE(r.lastWork().failed);
        const QRect box = Drawn(pic);
        EXPECT_GT(box.width(), 10);
        EXPECT_TRUE(box.contains(50, 50) || type == tfTorus) << "centred";
    }
    // The key pixel is forced even where the figure covers the corner.
    TFigureProps big = Figure(tfCube);
    big.Scale = {20, 20, 20};
    const QImage covered = Render(r, big, 60, 40);
    EXPECT_NE(covered.pixelColor(1, 38), KeyRed);
    EXPECT_EQ(covered.pixelColor(0, 39), KeyRed);
}

TEST(SolidFigRenderer, SideRule)
{
    const struct
    {
        std::uint8_t type;
        int w, h, side, dpi;
    } cases[] = {
        {tfTrube, 200, 100, 100, 96},   {tfSphere, 200, 100, 200, 192},
        {tfSphere, 150, 150, 150, 144}, {tfTrube, 100, 300, 100, 96},
        {tfCube, 101, 50, 101, 97},     {tfBallon, 10, 250, 250, 240},
    };
    TGLRenderClass r(QString{});
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.w << "x" << c.h);
        const QImage pic = Render(r, Figure(c.type), c.w, c.h);
        EXPECT_EQ(r.lastWork().side, c.side);
        EXPECT_EQ(r.lastWork().dpi, c.dpi);
        EXPECT_EQ(pic.size(), QSize(c.w, c.h));
        EXPECT_EQ(pic.pixelColor(0, c.h - 1), KeyRed);
    }
}

TEST(SolidFigRenderer, FramingAndStretch)
{
    TGLRenderClass r(QString{});
    const QRect s100 = Drawn(Render(r, Figure(tfSphere), 100, 100));
    const QRect s200 = Drawn(Render(r, Figure(tfSphere), 200, 200));
    EXPECT_NEAR(s200.width(), 2 * s100.width(), 1);
    EXPECT_NEAR(s200.height(), 2 * s100.height(), 1);
    EXPECT_NEAR(s200.left(), 2 * s100.left(), 1);
    // A pipe in a 200 × 100 control: the 100-pixel square stretched across.
    const QRect pipe = Drawn(Render(r, Figure(tfTrube), 100, 100));
    const QRect wide = Drawn(Render(r, Figure(tfTrube), 200, 100));
    EXPECT_NEAR(wide.width(), 2 * pipe.width(), 1);
    EXPECT_NEAR(wide.height(), pipe.height(), 1);
    // A sphere there renders a 200 square squeezed to half its height.
    const QRect flat = Drawn(Render(r, Figure(tfSphere), 200, 100));
    EXPECT_NEAR(flat.width(), s200.width(), 1);
    EXPECT_NEAR(flat.height(), s200.height() / 2, 1);
}

TEST(SolidFigRenderer, TexturesComeFromTheTextureFolder)
{
    QTemporaryDir dir;
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("blue.bmp")));
    TGLRenderClass r(dir.path() + '/');
    TFigureProps f = Figure(tfCube);
    f.FPAmbient = f.FPDiffuse = 0xFFFFFF;
    const QColor plain = Render(r, f, 100, 100).pixelColor(50, 50);
    f.TextureName = "blue.bmp";
    const QColor textured = Render(r, f, 100, 100).pixelColor(50, 50);
    EXPECT_GT(textured.blue(), 2 * textured.red());
    EXPECT_GT(plain.red(), 100);
    // A missing texture leaves the figure untextured, without a message.
    f.TextureName = "none.bmp";
    EXPECT_EQ(Render(r, f, 100, 100).pixelColor(50, 50), plain);
    // The folder is the renderer's: a new one is read from then on.
    QTemporaryDir other;
    r.setTextureFolder(other.path() + '/');
    f.TextureName = "blue.bmp";
    EXPECT_EQ(Render(r, f, 100, 100).pixelColor(50, 50), plain);
}

TEST(SolidFigRenderer, AFailedRenderKeepsThePicture)
{
    TGLRenderClass r(QString{});
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::green);
    // A pipe whose smaller side is 0 has no square to draw into.
    EXPECT_FALSE(r.render_primitive(30, 0, Figure(tfTrube), {}, pic, QRect(0, 0, 30, 0)));
    EXPECT_TRUE(r.lastWork().failed);
    EXPECT_EQ(pic.size(), QSize(30, 20));
    EXPECT_EQ(pic.pixelColor(5, 5), QColor(Qt::green));
    // The next render tries again.
    Render(r, Figure(tfTrube), 30, 20);
    EXPECT_FALSE(r.lastWork().failed);
}

TEST(SolidFigRenderer, ErrorPictureIsRedLettersOnWhite)
{
    QImage pic;
    DrawErrorPicture(pic, 14, 10);
    ASSERT_EQ(pic.size(), QSize(14, 10));
    EXPECT_EQ(pic.pixelColor(0, 9), QColor(Qt::white));
    int red = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x)
            red += pic.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(red, 20);
    DrawErrorPicture(pic, 70, 50);
    EXPECT_EQ(pic.size(), QSize(70, 50));
    EXPECT_EQ(pic.pixelColor(0, 49), QColor(Qt::white));
}
