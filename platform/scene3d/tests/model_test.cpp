// Model files through assimp: a .3ds written by assimp's own exporter loads
// with its triangle count and extents; unknown formats and missing files fail
// with a message.

#include "model.h"
#include "renderer.h"

#include "qtgtest.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scene3d;

namespace {

// A 2 × 1 × 1 box standing on the floor, twelve triangles.
const char BoxObj[] = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
                      "v 0 0 1\nv 2 0 1\nv 2 1 1\nv 0 1 1\n"
                      "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                      "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

// Returns the path it was given, so a file can be written inside another expression, as the case
// table below does. The file closes when f goes out of scope, so the bytes are on disk before the
// caller opens it. A failed open is recorded but does not stop the test.
QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The returned path is good only while dir lives, since the temporary folder is deleted with it.
QString Make3ds(const QTemporaryDir &dir)
{
    const QString obj = WriteFile(dir.filePath("box.obj"), BoxObj);
    Assimp::Importer importer;
    const aiScene *s = importer.ReadFile(obj.toStdString(), 0);
    EXPECT_NE(s, nullptr) << importer.GetErrorString();
    const QString out = dir.filePath("box.3ds");
    Assimp::Exporter exporter;
    // The importer owns the scene behind s, so it has to stay alive until the export is done.
    EXPECT_EQ(exporter.Export(s, "3ds", out.toStdString()), aiReturn_SUCCESS)
        << exporter.GetErrorString();
    return out;
}

} // namespace

TEST(Scene3dModel, A3dsFileLoadsCentredWithItsTriangles)
{
    QTemporaryDir dir;
    const QString path = Make3ds(dir);
    MeshObject mesh;
    ModelInfo info;
    QString error;
    ASSERT_TRUE(LoadModel(mesh, path, true, &error, &info)) << error.toStdString();
    EXPECT_EQ(info.triangles, 12);
    EXPECT_EQ(mesh.data.triangleCount(), 12);
    // Centred on the barycentre of the corners; the box keeps its size.
    const QVector3D size = info.maximum - info.minimum;
    // The box's diagonal is √(4 + 1 + 1), about 2.449. Comparing lengths instead of components
    // lets the test pass even if the axes are swapped.
    EXPECT_NEAR(size.length(), QVector3D(2, 1, 1).length(), 1e-4f);
    EXPECT_NEAR(mesh.data.barycentre().length(), 0, 1e-5f);
    // Half that diagonal is about 1.22, so the bound leaves room.
    EXPECT_GT(info.boundingRadius, 0.9f);

    // Drawn like any other node.
    Scene scene;
    auto *target = scene.root().add<DummyCube>();
    auto *m = target->add<MeshObject>();
    m->data = mesh.data;
    auto *cam = scene.cameras().add<Camera>();
    cam->position = {0, 0, 6};
    cam->target = target;
    cam->add<Light>();
    const auto r = Renderer::render(scene, *target, *cam, 100, 96, Qt::red);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The box surrounds the origin and the camera aims there, so the middle pixel has to be
    // covered.
    EXPECT_NE(r.image.pixelColor(50, 50), QColor(Qt::red));
}

TEST(Scene3dModel, FilesThatDoNotLoadNameTheFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *what;
        QString path;
    } cases[] = {
        {"missing", dir.filePath("none.3ds")},
        {"unknown format", WriteFile(dir.filePath("scene.glsm"), "not a model")},
        {"garbage in a known format", WriteFile(dir.filePath("bad.3ds"), "xx")},
        {"a folder", dir.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MeshObject mesh;
        // The mesh starts with one triangle, so finding it empty afterwards shows that a failed
        // load drops the old data.
        mesh.data.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1});
        QString error;
        EXPECT_FALSE(LoadModel(mesh, c.path, true, &error));
        EXPECT_TRUE(mesh.data.empty());
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    }
}

TEST(Scene3dModel, ExtensionListComesFromTheImporter)
{
    const QStringList ext = ModelExtensions();
    EXPECT_TRUE(ext.contains(".3ds"));
    EXPECT_TRUE(ext.contains(".md2"));
    EXPECT_TRUE(ext.contains(".obj"));
    // The extension the failing cases above use as their unknown format.
    EXPECT_FALSE(ext.contains(".glsm"));
}
