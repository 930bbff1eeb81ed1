#pragma once

// A small retained 3D scene: named nodes in a tree, each with a transform, a
// material bound by name, and a shape of its own. Drawn off screen by
// scene3d::Renderer (renderer.h).
//
// Axes and sizes of the shapes, in the node's own coordinates (Y up):
// - Cube: width × height × depth along X, Y, Z (1 × 1 × 1), centred.
// - Cylinder, Cone, Annulus: axis along Y, height 1, centred; radii 0.5
//   (annulus: inner 0.3, outer 0.5); the cone's apex at +Y.
// - Sphere: radius 0.5; latitude from BottomAngle to TopAngle (-90 to 90
//   degrees, +90 at +Y), longitude from Start to Stop (0 to 360) about Y.
// - Torus: the ring lies in the XY plane around Z; major radius 0.4, minor 0.1.
// - Teapot: about one unit across, lid up along +Y, spout towards +X.
// A node's transform: scale, then the rotation whose columns are right = up ×
// direction, up and direction (direction is the node's Z, up its Y), then the
// position; all in the parent's coordinates.

#include "mesh.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <memory>
#include <vector>

namespace scene3d {

enum class PolygonMode : std::uint8_t { Fill = 0, Lines = 1, Points = 2 };

struct Material
{
    QString name;
    QColor frontAmbient = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    QColor frontDiffuse = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    QColor backAmbient = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    QColor backDiffuse = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    PolygonMode frontMode = PolygonMode::Fill;
    PolygonMode backMode = PolygonMode::Fill;
    bool lighting = true;
    // The picture given to the material, and whether it is drawn.
    QImage texture;
    bool textureEnabled = false;
};

// Materials looked up by name; a node names its material in one library.
class MaterialLibrary
{
public:
    explicit MaterialLibrary(QString name = QStringLiteral("MaterialLibrary"));

    const QString &name() const { return m_name; }
    // A new material named "LibMaterial", "LibMaterial1", ... (first free).
    Material &add();
    void clear() { m_materials.clear(); }
    int count() const { return int(m_materials.size()); }
    Material &at(int i) { return *m_materials.at(size_t(i)); }
    const Material &at(int i) const { return *m_materials.at(size_t(i)); }
    Material &last() { return *m_materials.back(); }
    const Material *find(const QString &name) const;

private:
    QString m_name;
    std::vector<std::unique_ptr<Material>> m_materials;
};

class Node
{
public:
    explicit Node(QString kind);
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    const QString &kind() const { return m_kind; }
    QString name;

    Node *parent() const { return m_parent; }
    // The node that answers for freeing this one (for the dump); the parent
    // unless set otherwise. Children are always freed with their parent.
    Node *owner() const { return m_owner ? m_owner : m_parent; }
    void setOwner(Node *owner) { m_owner = owner; }

    int childCount() const { return int(m_children.size()); }
    Node *child(int i) const { return m_children.at(size_t(i)).get(); }
    template <class T, class... A> T *add(A &&...args)
    {
        return static_cast<T *>(adopt(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Node *adopt(std::unique_ptr<Node> node);
    // Moves this node (with its subtree) under newParent, as its last child.
    void moveTo(Node &newParent);
    // Frees every child.
    void clear();
    // The first node of this subtree (this one included) named name.
    Node *find(const QString &name);

    QVector3D position{0, 0, 0};
    QVector3D direction{0, 0, 1};
    QVector3D up{0, 1, 0};
    QVector3D scale{1, 1, 1};
    bool visible = true;
    // Turns about the node's up axis, pitches about its right axis, rolls
    // about its direction; degrees.
    void turn(float degrees);
    void pitch(float degrees);
    void roll(float degrees);

    QMatrix4x4 localMatrix() const;
    QMatrix4x4 absoluteMatrix() const;
    QVector3D absolutePosition() const { return absoluteMatrix().map(QVector3D()); }

    const MaterialLibrary *materialLibrary = nullptr;
    QString materialName;

    // The shape in the node's coordinates; empty for nodes that draw nothing.
    virtual TriangleMesh mesh() const { return {}; }
    // Line segments drawn unlit in their own colour (axes); pairs of points.
    virtual std::vector<std::pair<QVector3D, QColor>> lines() const { return {}; }
    // The node's own settings as "key=value" texts, for the dump.
    virtual void describe(QStringList &out) const;

private:
    QString m_kind;
    Node *m_parent = nullptr;
    Node *m_owner = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
};

// A node that only groups and places; optionally shows its three axes.
class DummyCube : public Node
{
public:
    DummyCube() : Node(QStringLiteral("DummyCube")) {}
    bool showAxes = false;
    std::vector<std::pair<QVector3D, QColor>> lines() const override;
    void describe(QStringList &out) const override;
};

class Cube : public Node
{
public:
    enum Part { Top = 1, Bottom = 2, Left = 4, Right = 8, Front = 16, Back = 32, AllParts = 63 };
    Cube() : Node(QStringLiteral("Cube")) {}
    QVector3D size{1, 1, 1};
    int parts = AllParts;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Cylinder : public Node
{
public:
    enum Part { Sides = 1, TopDisc = 2, BottomDisc = 4, AllParts = 7 };
    Cylinder() : Node(QStringLiteral("Cylinder")) {}
    float topRadius = 0.5f, bottomRadius = 0.5f, height = 1;
    int slices = 16, stacks = 4;
    int parts = AllParts;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Cone : public Node
{
public:
    enum Part { Sides = 1, BottomDisc = 2, AllParts = 3 };
    Cone() : Node(QStringLiteral("Cone")) {}
    float bottomRadius = 0.5f, height = 1;
    int slices = 16, stacks = 4;
    int parts = AllParts;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Sphere : public Node
{
public:
    Sphere() : Node(QStringLiteral("Sphere")) {}
    float radius = 0.5f;
    int slices = 16, stacks = 16;
    float bottomAngle = -90, topAngle = 90, start = 0, stop = 360;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Torus : public Node
{
public:
    Torus() : Node(QStringLiteral("Torus")) {}
    float majorRadius = 0.4f, minorRadius = 0.1f;
    int rings = 25, sides = 15;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Annulus : public Node
{
public:
    enum Part { Outside = 1, Inside = 2, TopRing = 4, BottomRing = 8, AllParts = 15 };
    Annulus() : Node(QStringLiteral("Annulus")) {}
    float topInnerRadius = 0.3f, bottomInnerRadius = 0.3f;
    float topRadius = 0.5f, bottomRadius = 0.5f, height = 1;
    int slices = 16, stacks = 4;
    int parts = AllParts;
    TriangleMesh mesh() const override;
    void describe(QStringList &out) const override;
};

class Teapot : public Node
{
public:
    Teapot() : Node(QStringLiteral("Teapot")) {}
    TriangleMesh mesh() const override;
};

// Triangles from a model file (model.h loads them).
class MeshObject : public Node
{
public:
    MeshObject() : Node(QStringLiteral("Mesh")) {}
    TriangleMesh data;
    TriangleMesh mesh() const override { return data; }
    void describe(QStringList &out) const override;
};

class Light : public Node
{
public:
    enum class Style { Positional, Parallel };
    Light() : Node(QStringLiteral("Light")) {}
    Style style = Style::Positional;
    // For a parallel light: the direction its rays travel, in the light's
    // parent coordinates.
    QVector3D spotDirection{0, 0, -1};
    QColor ambient = Qt::black;
    QColor diffuse = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    QColor specular = Qt::black;
    void describe(QStringList &out) const override;
};

class Camera : public Node
{
public:
    Camera() : Node(QStringLiteral("Camera")) {}
    // Looked at when set; else the camera looks along its direction.
    Node *target = nullptr;
    float focalLength = 50;
    float sceneScale = 1;
    float depthOfView = 100;

    QMatrix4x4 viewMatrix() const;
    // The one projection of every picture: a square film side/dpi inches
    // across behind a lens of focalLength millimetres, the picture shrunk by
    // sceneScale. A side of 100 pixels at 96 dpi is the reference: drawing a
    // side S at 96 × S / 100 dpi keeps the film, and so each figure's share of
    // the picture, the same at every size.
    QMatrix4x4 projectionMatrix(int side, int dpi) const;
    // Distance from the camera to its target (0 without one).
    float targetDistance() const;
    // Moves the camera along the line to its target to distance × factor.
    void scaleTargetDistance(float factor);
    void describe(QStringList &out) const override;
};

// Two trees: the objects and the cameras (with their children, for example a
// light that moves with the camera).
class Scene
{
public:
    Scene();
    Node &root() { return m_root; }
    const Node &root() const { return m_root; }
    Node &cameras() { return m_cameras; }
    const Node &cameras() const { return m_cameras; }

    // Changes between the two calls form one update; nothing is drawn meanwhile.
    void beginUpdate() { ++m_updating; }
    void endUpdate()
    {
        if (m_updating > 0)
            --m_updating;
    }
    bool updating() const { return m_updating > 0; }

    // One line per node: two blanks of indent per level, then
    // "<name> <kind> key=value ...". Both trees, objects first.
    QStringList dump() const;
    static QStringList dump(const Node &from);

private:
    DummyCube m_root;
    DummyCube m_cameras;
    int m_updating = 0;
};

// The number as the dump writes it: up to six significant digits, never "-0".
QString formatNumber(double value);

} // namespace scene3d
