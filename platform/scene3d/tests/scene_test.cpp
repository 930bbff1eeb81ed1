// The scene model: the node tree, transforms, the shapes' sizes and axes, the
// projection rule and the dump.

#include "scene.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace scene3d;

namespace {

// Compares each component on its own with an absolute tolerance, so a failure shows which axis is
// off.
void ExpectNear(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
    EXPECT_NEAR(a.z(), b.z(), eps);
}

} // namespace

TEST(Scene3dTree, AddMoveClearAndFind)
{
    Scene scene;
    auto *holder = scene.root().add<Cube>();
    holder->name = "Holder";
    auto *fig = scene.root().add<Sphere>();
    fig->name = "Fig";
    // The owner is set explicitly before the move, so the checks below can tell the two links
    // apart: moveTo changes the parent to holder, while the owner stays the root.
    fig->setOwner(&scene.root());
    fig->moveTo(*holder);
    EXPECT_EQ(scene.root().childCount(), 1);
    ASSERT_EQ(holder->childCount(), 1);
    EXPECT_EQ(holder->child(0), fig);
    EXPECT_EQ(fig->parent(), holder);
    EXPECT_EQ(fig->owner(), &scene.root());
    EXPECT_EQ(scene.root().find("Fig"), fig);
    EXPECT_EQ(scene.root().find("None"), nullptr);
    // This frees the sphere, so fig dangles from here on. The last check therefore searches by
    // name and does not touch the pointer.
    holder->clear();
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_EQ(scene.root().find("Fig"), nullptr);
}

TEST(Scene3dTransform, DirectionIsLocalZAndUpIsLocalY)
{
    Node n(QStringLiteral("Node"));
    n.direction = {0, 1, 0};
    n.up = {0, 0, -1};
    n.position = {1, 2, 3};
    n.scale = {2, 2, 2};
    const QMatrix4x4 m = n.localMatrix();
    // Scale comes first, then rotation, then position: (0,0,1) grows to length 2, turns onto
    // direction as (0,2,0), and adding (1,2,3) gives (1,4,3).
    ExpectNear(m.map(QVector3D(0, 0, 1)), QVector3D(1, 4, 3)); // local Z -> world Y
    ExpectNear(m.map(QVector3D(0, 1, 0)), QVector3D(1, 2, 1)); // local Y -> world -Z
    ExpectNear(m.map(QVector3D(1, 0, 0)), QVector3D(3, 2, 3)); // right = up x direction

    // A half turn about up reverses direction and must leave up alone.
    n.turn(180);
    ExpectNear(n.direction, QVector3D(0, -1, 0));
    ExpectNear(n.up, QVector3D(0, 0, -1));
    Node r(QStringLiteral("R"));
    // Angles follow the right-hand rule. The right axis is +X here, so a positive pitch takes
    // direction from +Z to -Y and up from +Y to +Z.
    r.pitch(90);
    ExpectNear(r.direction, QVector3D(0, -1, 0));
    ExpectNear(r.up, QVector3D(0, 0, 1));
    Node l(QStringLiteral("L"));
    l.roll(90);
    ExpectNear(l.direction, QVector3D(0, 0, 1));
    ExpectNear(l.up, QVector3D(-1, 0, 0));
}

TEST(Scene3dShapes, SizesAxesAndTriangleCounts)
{
    auto cube = std::make_unique<Cube>();
    auto hidden = std::make_unique<Cube>();
    hidden->parts = 0;
    auto pipe = std::make_unique<Cylinder>();
    pipe->slices = 16;
    pipe->stacks = 2;
    auto sides = std::make_unique<Cylinder>();
    sides->parts = Cylinder::Sides;
    sides->slices = 8;
    sides->stacks = 1;
    auto tapered = std::make_unique<Cylinder>();
    tapered->topRadius = 0.2f;
    tapered->bottomRadius = 0.5f;
    auto upper = std::make_unique<Sphere>();
    upper->bottomAngle = 0;
    auto band = std::make_unique<Sphere>();
    band->bottomAngle = -45;
    band->topAngle = 45;
    auto flat = std::make_unique<Sphere>();
    // Equal angles leave no band between them, so the mesh is expected to be empty.
    flat->topAngle = flat->bottomAngle = 0;
    auto torus = std::make_unique<Torus>();
    auto cone = std::make_unique<Cone>();
    auto annulus = std::make_unique<Annulus>();
    auto teapot = std::make_unique<Teapot>();

    // The height at 45 degrees of latitude on a sphere of radius 0.5, about 0.354.
    const float s45 = std::sqrt(0.5f) * 0.5f;
    // The table borrows raw pointers from the unique_ptrs above. Counts are written as products to
    // show their origin: the cylinder has 16 slices × 2 stacks × 2 triangles plus 16 per disc, 96
    // in all. Empty meshes are expected to report zero extents.
    const struct
    {
        const char *what;
        const Node *node;
        int triangles; // -1: only non-empty
        QVector3D min, max;
    } cases[] = {
        {"cube", cube.get(), 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cube without parts", hidden.get(), 0, {}, {}},
        {"cylinder", pipe.get(), 16 * 2 * 2 + 16 + 16, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder sides", sides.get(), 8 * 2, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"tapered cylinder", tapered.get(), -1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"upper half sphere", upper.get(), -1, {-0.5f, 0, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere band", band.get(), -1, {-0.5f, -s45, -0.5f}, {0.5f, s45, 0.5f}},
        {"sphere without angles", flat.get(), 0, {}, {}},
        {"torus in XY", torus.get(), 25 * 15 * 2, {-0.5f, -0.5f, -0.1f}, {0.5f, 0.5f, 0.1f}},
        {"cone", cone.get(), -1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"annulus", annulus.get(), -1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TriangleMesh m = c.node->mesh();
        if (c.triangles >= 0)
            EXPECT_EQ(m.triangleCount(), c.triangles);
        else
            EXPECT_GT(m.triangleCount(), 0);
        // The tolerance is wide because a faceted shape can fall short of its ideal radius. With
        // 25 evenly spaced rings, an extreme midway between two of them misses by 0.5 × (1 - cos
        // 7.2°), about 0.004.
        ExpectNear(m.minimum(), c.min, 5e-3f);
        ExpectNear(m.maximum(), c.max, 5e-3f);
    }
    // The cone's apex is the top of its axis.
    const TriangleMesh cm = cone->mesh();
    // The extents would be the same for a cone standing on its tip, so the apex is looked for as a
    // vertex at (0, 0.5, 0).
    bool apex = false;
    for (const QVector3D &p : cm.positions)
        apex = apex || (p - QVector3D(0, 0.5f, 0)).length() < 1e-5f;
    EXPECT_TRUE(apex);
    // Teapot: lid up, spout towards +X, about a unit across.
    const TriangleMesh tm = teapot->mesh();
    EXPECT_GT(tm.triangleCount(), 32 * 64);
    // The mesh must reach past 0.6 but stay under 0.705 on the +X side, while the -X side ends
    // near -0.6. That asymmetry shows which way the spout points.
    EXPECT_GT(tm.maximum().x(), 0.6f); // the spout's tip
    EXPECT_LT(tm.maximum().x(), 3.525f * 0.2f);
    EXPECT_NEAR(tm.minimum().x(), -3.0f * 0.2f, 0.02f);
    EXPECT_NEAR(tm.maximum().y() - tm.minimum().y(), 3.15f * 0.2f, 1e-3f);
}

TEST(Scene3dShapes, FrontFacesAreSeenFromOutside)
{
    Sphere s;
    Cylinder c;
    Torus t;
    Annulus a;
    // The shapes need no scene or parent to build their meshes, so plain locals will do.
    for (const Node *n : std::initializer_list<const Node *>{&s, &c, &t, &a}) {
        SCOPED_TRACE(n->kind().toStdString());
        const TriangleMesh m = n->mesh();
        ASSERT_EQ(m.normals.size(), m.positions.size());
        // Positions are not indexed: every three in a row form one triangle, with a normal for
        // each position.
        for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
            const QVector3D face = QVector3D::crossProduct(m.positions[i + 1] - m.positions[i],
                                                           m.positions[i + 2] - m.positions[i]);
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, so a positive dot product means winding and normal agree. A
            // triangle without area gives 0 and fails too.
            ASSERT_GT(QVector3D::dotProduct(face, m.normals[i]), 0) << i;
        }
    }
}

TEST(Scene3dCamera, ProjectionKeepsTheShareAtEverySide)
{
    Camera cam;
    // The reference side and its multiples at proportional dpi give one projection.
    const QMatrix4x4 ref = cam.projectionMatrix(100, 96);
    // Each pair keeps side / dpi at 100 / 96, about 1.04 inches of film, so all sixteen matrix
    // elements must match the reference.
    for (const auto &[side, dpi] : {std::pair{200, 192}, {150, 144}, {400, 384}}) {
        SCOPED_TRACE(side);
        const QMatrix4x4 p = cam.projectionMatrix(side, dpi);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.constData()[i], ref.constData()[i], 1e-5f);
    }
    // A longer focal length or a larger scene scale shows less.
    Camera tele;
    tele.focalLength = 100;
    // Element (0, 0) is the horizontal scale of the projection, so doubling the default focal
    // length of 50 doubles it.
    EXPECT_NEAR(tele.projectionMatrix(100, 96)(0, 0), 2 * ref(0, 0), 1e-4f);
    Camera scaled;
    scaled.sceneScale = 2;
    EXPECT_NEAR(scaled.projectionMatrix(100, 96)(0, 0), 2 * ref(0, 0), 1e-4f);
    // The same side at twice the dpi: the film is half as wide.
    EXPECT_NEAR(cam.projectionMatrix(100, 192)(0, 0), 2 * ref(0, 0), 1e-4f);
}

TEST(Scene3dCamera, TargetDistanceScales)
{
    Scene scene;
    auto *target = scene.root().add<DummyCube>();
    target->position = {1, 0, 0};
    auto *cam = scene.cameras().add<Camera>();
    cam->position = {1, 0, 5};
    cam->target = target;
    EXPECT_FLOAT_EQ(cam->targetDistance(), 5);
    // Halving 5 moves the camera from z = 5 to z = 2.5. Its x stays 1 because the line to the
    // target runs along Z.
    cam->scaleTargetDistance(0.5f);
    EXPECT_FLOAT_EQ(cam->targetDistance(), 2.5f);
    ExpectNear(cam->position, QVector3D(1, 0, 2.5f));
    // Looking at the target from +Z: the target maps onto the view axis.
    ExpectNear(cam->viewMatrix().map(target->absolutePosition()), QVector3D(0, 0, -2.5f));
}

TEST(Scene3dMaterials, NamesAreUniqueAndFound)
{
    MaterialLibrary lib;
    Material &a = lib.add();
    Material &b = lib.add();
    EXPECT_EQ(a.name, "LibMaterial");
    EXPECT_EQ(b.name, "LibMaterial1");
    // Comparing addresses shows that find returns the stored material and not a copy. The library
    // holds each material through its own pointer, so the reference a survives the second add.
    EXPECT_EQ(lib.find("LibMaterial1"), &b);
    EXPECT_EQ(&lib.last(), &b);
    // Both references dangle after this. The names are free again, so the next material gets the
    // one without a number.
    lib.clear();
    EXPECT_EQ(lib.count(), 0);
    EXPECT_EQ(lib.add().name, "LibMaterial");
}

TEST(Scene3dDump, OneLinePerNodeWithItsSettings)
{
    Scene scene;
    MaterialLibrary lib(QStringLiteral("Lib"));
    lib.add();
    auto *target = scene.root().add<Cube>();
    target->name = "Target";
    target->parts = 0;
    auto *fig = target->add<Cylinder>();
    fig->name = "Fig";
    fig->parts = Cylinder::Sides;
    // A half turn can leave rounding residue or a minus zero in direction, yet the dump is
    // expected to read dir=(0,0,-1).
    fig->turn(180);
    fig->materialLibrary = &lib;
    fig->materialName = "LibMaterial";
    fig->setOwner(&scene.root());
    auto *cam = scene.cameras().add<Camera>();
    cam->name = "Cam";
    cam->target = target;
    const QStringList d = scene.dump();
    // Five lines: the objects root, Target, Fig, the cameras root and Cam. The size is asserted
    // first because the checks below index into the list.
    ASSERT_EQ(d.size(), 5) << d.join('\n').toStdString();
    // Target has no material and no owner of its own, so neither key appears in its line.
    EXPECT_EQ(d[1], "  Target Cube pos=(0,0,0) dir=(0,0,1) up=(0,1,0) scale=(1,1,1) "
                    "size=(1,1,1) parts=0");
    // The owner is printed by name, here the objects root, and the material as library/material.
    EXPECT_EQ(d[2], "    Fig Cylinder owner=Objects pos=(0,0,0) dir=(0,0,-1) up=(0,1,0) "
                    "scale=(1,1,1) material=Lib/LibMaterial radii=0.5/0.5 height=1 slices=16 "
                    "stacks=4 parts=sides");
    EXPECT_TRUE(d[4].startsWith("  Cam Camera ")) << d[4].toStdString();
    EXPECT_TRUE(d[4].contains("target=Target focal=50 scenescale=1 depth=100"));
}
