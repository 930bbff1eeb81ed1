// Figure construction: the nodes of every figure type, their owners, settings
// and material bindings, as the scene dump shows them.

#include "figures.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

// One figure built in a scene and library of its own, so no nodes or materials carry over between
// cases.
struct Built
{
    scene3d::Scene scene;
    scene3d::MaterialLibrary lib{QStringLiteral("Lib")};
    scene3d::Cube *holder = nullptr;

    // The holder belongs to the scene and is only pointed to here. With parts at 0 it shows no
    // faces of its own, whereas a full cube dumps as parts=63. The material has to be added before
    // lib.at(0) can be passed on.
    explicit Built(const TFigureProps &f)
    {
        holder = scene.root().add<scene3d::Cube>();
        holder->parts = 0;
        lib.add();
        CreateFigure(f, scene, *holder, lib, lib.at(0));
    }

    // The holder's subtree without the holder's own line.
    QStringList dump() const
    {
        // The first line is the holder itself. The others are indented two characters per level
        // below it, so cutting two puts the figure at the left edge and leaves its parts indented
        // by two.
        QStringList lines = scene3d::Scene::dump(*holder);
        lines.removeFirst();
        for (QString &l : lines)
            l = l.mid(2);
        return lines;
    }
};

// Settings that differ from every default, so that each lands where it should.
TFigureProps Props(int type)
{
    // Scale, Position, Direction and Up keep their defaults, which are the values spelled out in
    // Place.
    TFigureProps f;
    f.FigureType = std::uint8_t(type);
    f.Slices = 12;
    f.Stacks = 6;
    f.BallonTop = 0.3f;
    f.BallonBottom = 0.7f;
    f.Sides = 7;
    f.Rings = 9;
    f.MajorRadius = 0.3f;
    f.MinorRadius = 0.05f;
    f.TopRadius = 0.2f;
    f.BottomRadius = 0.6f;
    return f;
}

const QString Place = "pos=(0,0,0) dir=(0,0,1) up=(0,1,0) scale=(1,1,1) material=Lib/LibMaterial";
// For figures whose main node carries an owner. The two barrels and all the sub-parts are expected
// without one.
const QString Owned = "owner=Objects " + Place;

} // namespace

TEST(SolidFigFigures, DumpPerFigureType)
{
    // The caps of the vessel sit at y = 0.5 and -0.5, the ends of a tube of height 1, with
    // BallonTop 0.3 and BallonBottom 0.7 as their y scale. TopRadius and BottomRadius show only in
    // the cylinder, as 0.2/0.6, and the ring settings only in the torus; the hoops of the first
    // barrel keep 25 rings and 15 sides whatever the settings say.
    const struct
    {
        int type;
        QStringList lines;
    } cases[] = {
        {tfBallon,
         {"SolidFigFigure Cylinder " + Owned +
              " radii=0.5/0.5 height=1 slices=12 stacks=6 parts=sides",
          "  SolidFigFigure1 Sphere pos=(0,0.5,0) dir=(0,0,-1) up=(0,1,0) scale=(1,0.3,1) "
          "material=Lib/LibMaterial radius=0.5 slices=12 stacks=6 angles=0..90",
          "  SolidFigFigure2 Sphere pos=(0,-0.5,0) dir=(0,0,-1) up=(0,1,0) scale=(1,0.7,1) "
          "material=Lib/LibMaterial radius=0.5 slices=12 stacks=6 angles=-90..0"}},
        {tfTrube,
         {"SolidFigFigure Cylinder " + Owned +
          " radii=0.5/0.5 height=1 slices=12 stacks=6 parts=sides+top+bottom"}},
        {tfTorus, {"SolidFigFigure Torus " + Owned + " radii=0.3/0.05 rings=9 sides=7"}},
        {tfSphere,
         {"SolidFigFigure Sphere " + Owned + " radius=0.5 slices=12 stacks=6 angles=-90..90"}},
        {tfCone,
         {"SolidFigFigure Cone " + Owned + " radius=0.5 height=1 slices=12 stacks=6 parts=3"}},
        {tfCylinder,
         {"SolidFigFigure Cylinder " + Owned +
          " radii=0.2/0.6 height=1 slices=12 stacks=6 parts=sides+top+bottom"}},
        {tfCube, {"SolidFigFigure Cube " + Owned + " size=(1,1,1) parts=63"}},
        {tfBotka1,
         {"SolidFigFigure Annulus " + Place +
              " inner=0.45/0.45 outer=0.5/0.5 height=1 slices=12 stacks=6 parts=15",
          "  SolidFigFigure1 Cylinder pos=(0,0,0) dir=(0,0,1) up=(0,1,0) scale=(1,0.85,1) "
          "material=Lib/LibMaterial radii=0.46/0.46 height=1 slices=12 stacks=6 parts=top+bottom",
          "  SolidFigFigure2 Torus pos=(0,0.25,0) dir=(0,1,0) up=(0,0,-1) scale=(1,1,1) "
          "material=Lib/LibMaterial radii=0.5/0.03 rings=25 sides=15",
          "  SolidFigFigure3 Torus pos=(0,-0.25,0) dir=(0,1,0) up=(0,0,-1) scale=(1,1,1) "
          "material=Lib/LibMaterial radii=0.5/0.03 rings=25 sides=15"}},
        {tfBotka2,
         {"SolidFigFigure Sphere pos=(0,0,0) dir=(0,0,-1) up=(0,1,0) scale=(1,1.4,1) "
          "material=Lib/LibMaterial radius=0.5 slices=12 stacks=6 angles=-45..45",
          "  SolidFigFigure1 Cylinder pos=(0,0,0) dir=(0,0,-1) up=(0,1,0) scale=(0.7,0.7,0.7) "
          "material=Lib/LibMaterial radii=0.5/0.5 height=1 slices=12 stacks=6 parts=top+bottom"}},
        {tfTeapot, {"SolidFigFigure Teapot " + Owned}},
        // Out of range: a plain, unnamed cube.
        {10, {"- Cube " + Owned + " size=(1,1,1) parts=63"}},
        {255, {"- Cube " + Owned + " size=(1,1,1) parts=63"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The lists are compared whole, so an extra, missing or reordered node fails the case.
        EXPECT_EQ(Built(Props(c.type)).dump(), c.lines);
    }
}

TEST(SolidFigFigures, MaterialsTakeTheFigureColoursAndMode)
{
    TFigureProps f = Props(tfSphere);
    // Red is the low byte of a TColor, so 0x0000FF must come out red; reading it as RGB would give
    // blue.
    f.FPAmbient = 0x0000FF;
    f.FPDiffuse = 0x00FF00;
    f.PolygonMode = 1;
    Built b(f);
    // The same material that Built passed to CreateFigure, which writes the figure's settings into
    // it.
    const scene3d::Material &m = b.lib.at(0);
    EXPECT_EQ(m.frontAmbient, QColor(Qt::red));
    EXPECT_EQ(m.backAmbient, QColor(Qt::red));
    EXPECT_EQ(m.frontDiffuse, QColor(Qt::green));
    EXPECT_EQ(m.backDiffuse, QColor(Qt::green));
    EXPECT_EQ(m.frontMode, scene3d::PolygonMode::Lines);
    EXPECT_EQ(m.backMode, scene3d::PolygonMode::Lines);
}

TEST(SolidFigFigures, VesselCapsFollowTheirScale)
{
    // The top of the vessel: flat with a cap scale of 0, a hemisphere with 1.
    for (const auto &[cap, top] : {std::pair{0.f, 0.5f}, {0.4f, 0.7f}, {1.f, 1.f}}) {
        SCOPED_TRACE(cap);
        TFigureProps f;
        // Only the top cap varies; the bottom one keeps its default of 0.4.
        f.BallonTop = cap;
        Built b(f);
        // Part 1 is the top cap, the one at y = 0.5 in the dump above.
        const scene3d::Node *part = b.scene.root().find(FigurePartName(1));
        ASSERT_NE(part, nullptr);
        // Takes in the cap's scale and its offset, so the points are measured in scene
        // coordinates.
        const QMatrix4x4 m = part->absoluteMatrix();
        // Starts at the upper edge of the tube. The cap has radius 0.5 and is scaled along y, so
        // the expected top is 0.5 + 0.5 × cap: 0.4 gives 0.7.
        float highest = 0.5f;
        for (const QVector3D &p : part->mesh().positions)
            highest = std::max(highest, m.map(p).y());
        // The tolerance absorbs float rounding in the mesh and the matrix.
        EXPECT_NEAR(highest, top, 1e-4f);
    }
}
