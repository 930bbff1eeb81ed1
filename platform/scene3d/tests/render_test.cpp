// Off-screen drawing without a display: every shape shows, the background
// stays where nothing is drawn, the framing keeps its share at every side.

#include "renderer.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace scene3d;

namespace {

const QColor Red(255, 0, 0);

// A figure under a target at the origin, a camera at (0, 0, 5) aimed at the
// target with a light riding on it.
struct Stage
{
    Scene scene;
    MaterialLibrary lib;
    Cube *target = nullptr;
    Camera *camera = nullptr;

    Stage()
    {
        target = scene.root().add<Cube>();
        target->parts = 0;
        camera = scene.cameras().add<Camera>();
        camera->position = {0, 0, 5};
        camera->target = target;
        auto *light = camera->add<Light>();
        light->diffuse = Qt::white;
        Material &m = lib.add();
        m.frontDiffuse = m.backDiffuse = QColor(0, 200, 0);
        m.frontAmbient = m.backAmbient = QColor(0, 60, 0);
    }

    template <class T> T *figure()
    {
        T *n = target->add<T>();
        n->materialLibrary = &lib;
        n->materialName = lib.at(0).name;
        return n;
    }

    QImage render(int side, int dpi = -1)
    {
        const auto r = Renderer::render(scene, *target, *camera, side,
                                        dpi < 0 ? (96 * side + 50) / 100 : dpi, Red);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.image;
    }
};

// Columns and rows holding anything but the background.
QRect Drawn(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != Red)
                box |= QRect(x, y, 1, 1);
    return box;
}

int DrawnCount(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) != Red;
    return n;
}

} // namespace

TEST(Scene3dRender, EveryShapeDrawsWithoutADisplay)
{
    QString why;
    ASSERT_TRUE(Renderer::available(&why)) << why.toStdString();
    const std::vector<std::pair<const char *, std::function<void(Stage &)>>> shapes = {
        {"cube", [](Stage &s) { s.figure<Cube>(); }},
        {"cylinder", [](Stage &s) { s.figure<Cylinder>(); }},
        {"cone", [](Stage &s) { s.figure<Cone>(); }},
        {"sphere", [](Stage &s) { s.figure<Sphere>(); }},
        {"torus", [](Stage &s) { s.figure<Torus>(); }},
        {"annulus", [](Stage &s) { s.figure<Annulus>(); }},
        {"teapot", [](Stage &s) { s.figure<Teapot>(); }},
    };
    for (const auto &[what, build] : shapes) {
        SCOPED_TRACE(what);
        Stage s;
        build(s);
        const QImage img = s.render(100);
        ASSERT_EQ(img.size(), QSize(100, 100));
        EXPECT_EQ(img.pixelColor(0, 0), Red);
        EXPECT_EQ(img.pixelColor(99, 99), Red);
        // The torus has its hole in the middle: take the first pixel drawn on the middle row.
        QColor drawn = Red;
        for (int x = 0; x < 100 && drawn == Red; ++x)
            drawn = img.pixelColor(x, 50);
        ASSERT_NE(drawn, Red);
        EXPECT_GT(drawn.green(), drawn.red()) << "the material's colour, lit";
    }
}

TEST(Scene3dRender, SphereFramingAgreesAtEverySide)
{
    Stage s;
    s.figure<Sphere>();
    const QRect at100 = Drawn(s.render(100));
    const QRect at200 = Drawn(s.render(200));
    const QRect at400 = Drawn(s.render(400));
    ASSERT_FALSE(at100.isEmpty());
    // A unit sphere five units away fills about a third of the picture.
    EXPECT_NEAR(at100.width(), 38, 4);
    EXPECT_NEAR(at200.width(), 2 * at100.width(), 1);
    EXPECT_NEAR(at200.height(), 2 * at100.height(), 1);
    EXPECT_NEAR(at200.center().x(), 2 * at100.center().x(), 2);
    EXPECT_NEAR(at400.width(), 4 * at100.width(), 2);
    // The same side at a fixed 96 dpi shows more of the scene: the figure shrinks.
    EXPECT_LT(Drawn(s.render(200, 96)).width(), at100.width() + 1);
}

TEST(Scene3dRender, HiddenNodesPolygonModesAndTextures)
{
    {
        Stage s;
        s.figure<Cube>()->visible = false;
        EXPECT_EQ(DrawnCount(s.render(50)), 0);
    }
    {
        Stage filled, points;
        filled.figure<Sphere>();
        points.figure<Sphere>();
        points.lib.at(0).frontMode = points.lib.at(0).backMode = PolygonMode::Points;
        EXPECT_LT(DrawnCount(points.render(100)), DrawnCount(filled.render(100)) / 2);
    }
    {
        Stage s;
        s.figure<Cube>();
        Material &m = s.lib.at(0);
        m.frontDiffuse = m.backDiffuse = Qt::white;
        m.frontAmbient = m.backAmbient = Qt::white;
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        m.texture = blue;
        m.textureEnabled = true;
        const QColor c = s.render(100).pixelColor(50, 50);
        EXPECT_GT(c.blue(), 100);
        EXPECT_LT(c.green(), 60);
    }
    {
        // Axes of a dummy are drawn in their own colours.
        Stage s;
        auto *d = s.target->add<DummyCube>();
        d->showAxes = true;
        EXPECT_GT(DrawnCount(s.render(100)), 0);
    }
}

TEST(Scene3dRender, RefusesBadSidesAndScenesInUpdate)
{
    Stage s;
    s.figure<Cube>();
    EXPECT_FALSE(Renderer::render(s.scene, *s.target, *s.camera, 0, 96, Red).ok());
    EXPECT_FALSE(Renderer::render(s.scene, *s.target, *s.camera, 100000, 96, Red).ok());
    s.scene.beginUpdate();
    const auto r = Renderer::render(s.scene, *s.target, *s.camera, 50, 48, Red);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.isEmpty());
    s.scene.endUpdate();
    EXPECT_TRUE(Renderer::render(s.scene, *s.target, *s.camera, 50, 48, Red).ok());
}
