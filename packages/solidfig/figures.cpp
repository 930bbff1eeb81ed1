/*
 * Turns a figure description into a small tree of nodes: CreateFigure picks a builder by figure
 * type, then sets colours and polygon mode on the material library and binds the material to the
 * holder's first child. The builders add nodes through Part, or through Single when the figure is
 * one object owned by the scene root. Compound figures keep their parts directly below one top
 * node, because the binding reaches no deeper. The holder must come in empty, or its first child
 * would be an older figure.
 */
#include "figures.h"

#include "solidfigmisc.h"

namespace solidfig {

using namespace scene3d;

QString FigurePartName(int part)
{
    return FigureName + QString::number(part);
}

namespace {

// The check for slices is made at compile time, so node types without that member can be built
// here too. A type that has slices must also have stacks.
template <class T> T *Part(Node &parent, int part, const TFigureProps &f)
{
    T *n = parent.add<T>();
    n->name = FigurePartName(part);
    if constexpr (requires { n->slices; }) {
        n->slices = f.Slices;
        n->stacks = f.Stacks;
    }
    return n;
}

// A single object owned by the scene and placed under the holder.
template <class T> T *Single(Scene &scene, Node &holder, const TFigureProps &f)
{
    T *n = Part<T>(holder, 0, f);
    // Part has just named the node "SolidFigFigure0"; the top object carries the plain name
    // without a number.
    n->name = FigureName;
    n->setOwner(&scene.root());
    return n;
}

// The tube is drawn as an open wall, since a half sphere closes each end. Scaling only y changes
// the depth of a cap and not its rim: a BallonTop of 0.4 makes it 0.4 times as deep as a half
// sphere.
void BuildVessel(Scene &scene, Node &holder, const TFigureProps &f)
{
    auto *tube = Single<Cylinder>(scene, holder, f);
    tube->parts = Cylinder::Sides;
    auto *top = Part<Sphere>(*tube, 1, f);
    top->position = {0, 0.5f, 0};
    top->scale = {1, f.BallonTop, 1};
    top->bottomAngle = 0;
    top->turn(180);
    auto *bottom = Part<Sphere>(*tube, 2, f);
    bottom->position = {0, -0.5f, 0};
    bottom->scale = {1, f.BallonBottom, 1};
    bottom->topAngle = 0;
    bottom->turn(180);
}

void BuildHoopedBarrel(Node &holder, const TFigureProps &f)
{
    auto *shell = Part<Annulus>(holder, 0, f);
    shell->name = FigureName;
    shell->topInnerRadius = shell->bottomInnerRadius = 0.45f;
    shell->topRadius = shell->bottomRadius = 0.5f;
    auto *ends = Part<Cylinder>(*shell, 1, f);
    ends->scale = {1, 0.85f, 1};
    // The ends reach 0.01 into the wall, which runs from 0.45 to 0.5, so no gap shows between
    // them.
    ends->topRadius = ends->bottomRadius = 0.46f;
    ends->parts = Cylinder::TopDisc | Cylinder::BottomDisc;
    for (int i = 0; i < 2; ++i) {
        auto *hoop = shell->add<Torus>();
        hoop->name = FigurePartName(2 + i);
        hoop->position = {0, i == 0 ? 0.25f : -0.25f, 0};
        hoop->majorRadius = 0.5f;
        hoop->minorRadius = 0.03f;
        hoop->direction = {0, 1, 0};
        // The hoop's direction lies on y, so up has to leave that axis: two parallel vectors would
        // define no orientation.
        hoop->up = {0, 0, -1};
    }
}

void BuildBulgingBarrel(Node &holder, const TFigureProps &f)
{
    auto *band = Part<Sphere>(holder, 0, f);
    band->name = FigureName;
    band->radius = 0.5f;
    // At 45 degrees the rim of the band has a radius of 0.5 × cos 45° = 0.354. The end discs, 0.5
    // × 0.7 = 0.35, just fit inside it.
    band->bottomAngle = -45;
    band->topAngle = 45;
    band->scale = {1, 1.4f, 1};
    band->turn(180);
    auto *ends = Part<Cylinder>(*band, 1, f);
    ends->scale = {0.7f, 0.7f, 0.7f};
    ends->topRadius = ends->bottomRadius = 0.5f;
    ends->parts = Cylinder::TopDisc | Cylinder::BottomDisc;
    ends->turn(180);
}

} // namespace

void CreateFigure(const TFigureProps &f, Scene &scene, Node &holder, MaterialLibrary &materials,
                  const Material &material)
{
    switch (f.FigureType) {
    case tfBallon:
        BuildVessel(scene, holder, f);
        break;
    case tfTrube:
        Single<Cylinder>(scene, holder, f);
        break;
    case tfTorus: {
        auto *t = Single<Torus>(scene, holder, f);
        t->sides = f.Sides;
        t->rings = f.Rings;
        t->majorRadius = f.MajorRadius;
        t->minorRadius = f.MinorRadius;
        break;
    }
    case tfSphere:
        Single<Sphere>(scene, holder, f);
        break;
    case tfCone:
        Single<Cone>(scene, holder, f);
        break;
    case tfCylinder: {
        auto *c = Single<Cylinder>(scene, holder, f);
        c->topRadius = f.TopRadius;
        c->bottomRadius = f.BottomRadius;
        break;
    }
    case tfCube:
        Single<Cube>(scene, holder, f);
        break;
    case tfBotka1:
        BuildHoopedBarrel(holder, f);
        break;
    case tfBotka2:
        BuildBulgingBarrel(holder, f);
        break;
    case tfTeapot:
        Single<Teapot>(scene, holder, f);
        break;
    default:
        // An unknown type still gives a cube, so the holder is not left empty, but the cube
        // carries no figure name.
        Single<Cube>(scene, holder, f)->name.clear();
        break;
    }
    SetMaterialAmbient(materials, f.FPAmbient);
    SetMaterialDiffuse(materials, f.FPDiffuse);
    SetWireFillFrame(f.PolygonMode, materials);
    if (holder.childCount() > 0) {
        Node *top = holder.child(0);
        SetMaterialToFigure(top, materials, material);
    }
}

} // namespace solidfig
