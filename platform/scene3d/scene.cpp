/*
 * Keeps a tree of nodes placed by position, direction, up vector and scale, and turns it into
 * triangles, matrices or text. Cylinder, cone, sphere and annulus share one sweep about the Y
 * axis, while cube and torus lay out their own quads. Placement runs through localMatrix and
 * absoluteMatrix, and the camera builds its view on the latter. Parents own their children, so
 * moving a node hands over ownership. For a dump, the describe methods add their words to a node's
 * line, the base class first.
 */
#include "scene.h"

#include <QtMath>

#include <functional>

#include <cmath>

namespace scene3d {

TriangleMesh teapotMesh(); // teapot.cpp

QString formatNumber(double value)
{
    // Values under 5e-7 in size, negative zero included, print as plain 0, so rounding noise from
    // rotations doesn't alter the text. Six significant digits hide float error: 0.1f prints as
    // 0.1, and 1234567 as 1.23457e+06.
    if (value == 0 || std::fabs(value) < 5e-7)
        return QStringLiteral("0");
    return QString::number(value, 'g', 6);
}

namespace {

QString vec(const QVector3D &v)
{
    return QStringLiteral("(%1,%2,%3)")
        .arg(formatNumber(v.x()), formatNumber(v.y()), formatNumber(v.z()));
}

QString num(double v)
{
    return formatNumber(v);
}

QString colour(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// A surface of revolution about Y: profile points (radius, y) with their
// normals in the (radius, y) plane, swept from start to stop degrees.
void revolve(TriangleMesh &m, const std::vector<QVector2D> &profile,
             const std::vector<QVector2D> &profileNormals, int slices, float start = 0,
             float stop = 360)
{
    slices = std::max(slices, 3);
    const auto at = [&](const QVector2D &p, float theta) {
        // Angle 0 points along +Z and 90 degrees along +X.
        return QVector3D(p.x() * std::sin(theta), p.y(), p.x() * std::cos(theta));
    };
    const auto normalAt = [&](const QVector2D &n, float theta) {
        return QVector3D(n.x() * std::sin(theta), n.y(), n.x() * std::cos(theta)).normalized();
    };
    const float a0 = qDegreesToRadians(start), a1 = qDegreesToRadians(stop);
    const int rows = int(profile.size()) - 1;
    for (int j = 0; j < slices; ++j) {
        // With 4 slices over a full turn, slice 1 runs from 90 to 180 degrees and u from 0.25 to
        // 0.5. The last slice ends at u = 1 instead of wrapping to 0, which keeps the texture from
        // running backwards across the seam.
        const float t0 = a0 + (a1 - a0) * float(j) / float(slices);
        const float t1 = a0 + (a1 - a0) * float(j + 1) / float(slices);
        for (int i = 0; i < rows; ++i) {
            const QVector2D &p0 = profile[size_t(i)], &p1 = profile[size_t(i + 1)];
            const QVector2D &n0 = profileNormals[size_t(i)], &n1 = profileNormals[size_t(i + 1)];
            const float u0 = float(j) / float(slices), u1 = float(j + 1) / float(slices);
            const float v0 = float(i) / float(rows), v1 = float(i + 1) / float(rows);
            const QVector3D p[4] = {at(p0, t0), at(p0, t1), at(p1, t1), at(p1, t0)};
            const QVector3D n[4] = {normalAt(n0, t0), normalAt(n0, t1), normalAt(n1, t1),
                                    normalAt(n1, t0)};
            const QVector2D t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            m.addQuad(p, n, t);
        }
    }
}

// A straight side from (bottomRadius, -h/2) to (topRadius, h/2); outward
// normals, or inward ones for the inside of an annulus.
void side(TriangleMesh &m, float bottomRadius, float topRadius, float height, int slices,
          int stacks, bool inward = false)
{
    stacks = std::max(stacks, 1);
    std::vector<QVector2D> profile, normals;
    // Perpendicular to the slanted side in the (radius, y) plane. For bottom radius 1, top radius
    // 0 and height 2 the side runs along (-1,2) and the normal is (1,0.5) before normalising;
    // their dot product is 0. The height is a divisor here, so it has to be non-zero.
    QVector2D n(1, (bottomRadius - topRadius) / height);
    n.normalize();
    if (inward)
        n = -n;
    for (int i = 0; i <= stacks; ++i) {
        const float k = float(i) / float(stacks);
        profile.emplace_back(bottomRadius + (topRadius - bottomRadius) * k,
                             -height / 2 + height * k);
        normals.push_back(n);
    }
    revolve(m, profile, normals, slices);
}

// A flat ring (a disc when inner is 0) at height y facing up or down.
void ring(TriangleMesh &m, float inner, float outer, float y, bool facingUp, int slices)
{
    // Facing is carried by the normals alone; the points run from inner to outer either way.
    const float ny = facingUp ? 1.f : -1.f;
    revolve(m, {QVector2D(inner, y), QVector2D(outer, y)}, {QVector2D(0, ny), QVector2D(0, ny)},
            slices);
}

} // namespace

// --- MaterialLibrary -------------------------------------------------------

MaterialLibrary::MaterialLibrary(QString name) : m_name(std::move(name))
{
}

Material &MaterialLibrary::add()
{
    auto m = std::make_unique<Material>();
    // Tries LibMaterial, LibMaterial1, LibMaterial2 and so on, and takes the first free name, so
    // the new material can be found by name at once.
    for (int i = 0;; ++i) {
        const QString candidate =
            i == 0 ? QStringLiteral("LibMaterial") : QStringLiteral("LibMaterial%1").arg(i);
        if (!find(candidate)) {
            m->name = candidate;
            break;
        }
    }
    // Materials are held by pointer, so the returned reference stays valid when the list grows.
    m_materials.push_back(std::move(m));
    return *m_materials.back();
}

const Material *MaterialLibrary::find(const QString &name) const
{
    for (const auto &m : m_materials)
        if (m->name == name)
            return m.get();
    return nullptr;
}

// --- Node ------------------------------------------------------------------

Node::Node(QString kind) : m_kind(std::move(kind))
{
}

Node::~Node() = default;

Node *Node::adopt(std::unique_ptr<Node> node)
{
    node->m_parent = this;
    m_children.push_back(std::move(node));
    return m_children.back().get();
}

void Node::moveTo(Node &newParent)
{
    if (!m_parent || m_parent == &newParent)
        return;
    auto &siblings = m_parent->m_children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            // Taken out of its slot before the erase, which would otherwise destroy this very
            // node. Position and direction stay as they are, so the node's absolute place changes
            // when the two parents' matrices differ.
            std::unique_ptr<Node> self = std::move(*it);
            siblings.erase(it);
            newParent.adopt(std::move(self));
            return;
        }
    }
}

void Node::clear()
{
    m_children.clear();
}

// Depth first, parents before children and siblings in order; of several nodes with the same name,
// the first in that order is returned.
Node *Node::find(const QString &wanted)
{
    if (name == wanted)
        return this;
    for (const auto &c : m_children)
        if (Node *n = c->find(wanted))
            return n;
    return nullptr;
}

void Node::turn(float degrees)
{
    QMatrix4x4 r;
    r.rotate(degrees, up);
    direction = r.map(direction);
}

void Node::pitch(float degrees)
{
    // The same right axis that localMatrix derives. Both vectors turn about it, which keeps the
    // angle between them. With up +Y and direction +Z the axis is +X, and 90 degrees take the
    // direction to -Y and up to +Z.
    const QVector3D right = QVector3D::crossProduct(up, direction);
    QMatrix4x4 r;
    r.rotate(degrees, right);
    direction = r.map(direction);
    up = r.map(up);
}

void Node::roll(float degrees)
{
    QMatrix4x4 r;
    r.rotate(degrees, direction);
    up = r.map(up);
}

// The columns are right, up, forward and position. direction and up needn't be unit length or at
// right angles: the direction is kept, or taken as +Z when zero, and up is straightened against
// it.
QMatrix4x4 Node::localMatrix() const
{
    QVector3D d = direction.normalized();
    if (d.isNull())
        d = QVector3D(0, 0, 1);
    QVector3D r = QVector3D::crossProduct(up, d).normalized();
    // Y serves as the substitute unless the direction is itself close to Y, where X is used, so
    // the cross product can't vanish.
    if (r.isNull()) // up along the direction: any right angle will do
        r = QVector3D::crossProduct(
                std::fabs(d.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0), d)
                .normalized();
    const QVector3D u = QVector3D::crossProduct(d, r);
    QMatrix4x4 m(r.x(), u.x(), d.x(), position.x(), //
                 r.y(), u.y(), d.y(), position.y(), //
                 r.z(), u.z(), d.z(), position.z(), //
                 0, 0, 0, 1);
    // Multiplied on the right, so the scale acts in the node's own axes before rotation and
    // translation. The node's position isn't scaled, but its children are.
    m.scale(scale);
    return m;
}

QMatrix4x4 Node::absoluteMatrix() const
{
    // Computed afresh up to the root on each call, so a change to an ancestor takes effect at
    // once.
    return m_parent ? m_parent->absoluteMatrix() * localMatrix() : localMatrix();
}

void Node::describe(QStringList &out) const
{
    if (m_owner && m_owner != m_parent)
        out << QStringLiteral("owner=") +
                   (m_owner->name.isEmpty() ? m_owner->kind() : m_owner->name);
    out << QStringLiteral("pos=") + vec(position) << QStringLiteral("dir=") + vec(direction)
        << QStringLiteral("up=") + vec(up) << QStringLiteral("scale=") + vec(scale);
    if (!visible)
        out << QStringLiteral("hidden");
    if (materialLibrary)
        out << QStringLiteral("material=%1/%2").arg(materialLibrary->name(), materialName);
}

// --- shapes ----------------------------------------------------------------

std::vector<std::pair<QVector3D, QColor>> DummyCube::lines() const
{
    if (!showAxes)
        return {};
    return {{{0, 0, 0}, Qt::red},   {{1, 0, 0}, Qt::red},  {{0, 0, 0}, Qt::green},
            {{0, 1, 0}, Qt::green}, {{0, 0, 0}, Qt::blue}, {{0, 0, 1}, Qt::blue}};
}

void DummyCube::describe(QStringList &out) const
{
    Node::describe(out);
    if (showAxes)
        out << QStringLiteral("axes");
}

TriangleMesh Cube::mesh() const
{
    TriangleMesh m;
    const QVector3D h = size / 2;
    struct Face
    {
        Part part;
        QVector3D normal, u, v;
    };
    // In each row u × v equals the normal, so the four corners below run counter-clockwise seen
    // from outside.
    const Face faces[] = {
        {Top, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {Bottom, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {Left, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {Right, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {Front, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {Back, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face &f : faces) {
        if (!(parts & f.part))
            continue;
        // These products work per component. For size (2,4,6), h is (1,2,3); the top face has its
        // centre at (0,2,0) and its first corner at (-1,2,3).
        const QVector3D c = f.normal * h, du = f.u * h, dv = f.v * h;
        const QVector3D p[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
        const QVector3D n[4] = {f.normal, f.normal, f.normal, f.normal};
        const QVector2D t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m.addQuad(p, n, t);
    }
    return m;
}

void Cube::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("size=") + vec(size) << QStringLiteral("parts=%1").arg(parts);
}

TriangleMesh Cylinder::mesh() const
{
    TriangleMesh m;
    if (parts & Sides)
        side(m, bottomRadius, topRadius, height, slices, stacks);
    if (parts & TopDisc)
        ring(m, 0, topRadius, height / 2, true, slices);
    if (parts & BottomDisc)
        ring(m, 0, bottomRadius, -height / 2, false, slices);
    return m;
}

void Cylinder::describe(QStringList &out) const
{
    Node::describe(out);
    QStringList p;
    if (parts & Sides)
        p << QStringLiteral("sides");
    if (parts & TopDisc)
        p << QStringLiteral("top");
    if (parts & BottomDisc)
        p << QStringLiteral("bottom");
    out << QStringLiteral("radii=%1/%2").arg(num(topRadius), num(bottomRadius))
        << QStringLiteral("height=") + num(height) << QStringLiteral("slices=%1").arg(slices)
        << QStringLiteral("stacks=%1").arg(stacks) << QStringLiteral("parts=") + p.join('+');
}

TriangleMesh Cone::mesh() const
{
    TriangleMesh m;
    if (parts & Sides)
        side(m, bottomRadius, 0, height, slices, stacks);
    if (parts & BottomDisc)
        ring(m, 0, bottomRadius, -height / 2, false, slices);
    return m;
}

void Cone::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("radius=") + num(bottomRadius) << QStringLiteral("height=") + num(height)
        << QStringLiteral("slices=%1").arg(slices) << QStringLiteral("stacks=%1").arg(stacks)
        << QStringLiteral("parts=%1").arg(parts);
}

TriangleMesh Sphere::mesh() const
{
    TriangleMesh m;
    const int n = std::max(stacks, 1);
    std::vector<QVector2D> profile, normals;
    for (int i = 0; i <= n; ++i) {
        // The angles are latitudes: -90 is the bottom pole and 0 the equator. From -90 to 90 in
        // two stacks, the profile is (0,-r), (r,0), (0,r) for radius r. On a sphere the unit
        // direction from the centre is also the normal.
        const float phi =
            qDegreesToRadians(bottomAngle + (topAngle - bottomAngle) * float(i) / float(n));
        const QVector2D u(std::cos(phi), std::sin(phi));
        profile.push_back(u * radius);
        normals.push_back(u);
    }
    // Reversed or equal angles give an empty mesh. A partial sphere is left open, with no discs
    // closing the cuts.
    if (topAngle > bottomAngle)
        revolve(m, profile, normals, slices, start, stop);
    return m;
}

void Sphere::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("radius=") + num(radius) << QStringLiteral("slices=%1").arg(slices)
        << QStringLiteral("stacks=%1").arg(stacks)
        << QStringLiteral("angles=%1..%2").arg(num(bottomAngle), num(topAngle));
    if (start != 0 || stop != 360)
        out << QStringLiteral("sweep=%1..%2").arg(num(start), num(stop));
}

// The ring lies in the XY plane about Z, unlike the swept shapes, which turn about Y.
TriangleMesh Torus::mesh() const
{
    TriangleMesh m;
    const int nu = std::max(rings, 3), nv = std::max(sides, 3);
    const auto point = [&](int i, int j, QVector3D &n) {
        const float u = 2 * float(M_PI) * float(i) / float(nu);
        const float v = 2 * float(M_PI) * float(j) / float(nv);
        n = QVector3D(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
        // With radii 2 and 0.5, r runs from 2.5 at v = 0 on the outer edge to 1.5 half a turn
        // later on the inner one.
        const float r = majorRadius + minorRadius * std::cos(v);
        return QVector3D(r * std::cos(u), r * std::sin(u), minorRadius * std::sin(v));
    };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            QVector3D n[4];
            const QVector3D p[4] = {point(i, j, n[0]), point(i + 1, j, n[1]),
                                    point(i + 1, j + 1, n[2]), point(i, j + 1, n[3])};
            const float u0 = float(i) / float(nu), u1 = float(i + 1) / float(nu);
            const float v0 = float(j) / float(nv), v1 = float(j + 1) / float(nv);
            const QVector2D t[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            m.addQuad(p, n, t);
        }
    }
    return m;
}

void Torus::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("radii=%1/%2").arg(num(majorRadius), num(minorRadius))
        << QStringLiteral("rings=%1").arg(rings) << QStringLiteral("sides=%1").arg(sides);
}

TriangleMesh Annulus::mesh() const
{
    TriangleMesh m;
    if (parts & Outside)
        side(m, bottomRadius, topRadius, height, slices, stacks);
    if (parts & Inside)
        side(m, bottomInnerRadius, topInnerRadius, height, slices, stacks, true);
    if (parts & TopRing)
        ring(m, topInnerRadius, topRadius, height / 2, true, slices);
    if (parts & BottomRing)
        ring(m, bottomInnerRadius, bottomRadius, -height / 2, false, slices);
    return m;
}

void Annulus::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("inner=%1/%2").arg(num(topInnerRadius), num(bottomInnerRadius))
        << QStringLiteral("outer=%1/%2").arg(num(topRadius), num(bottomRadius))
        << QStringLiteral("height=") + num(height) << QStringLiteral("slices=%1").arg(slices)
        << QStringLiteral("stacks=%1").arg(stacks) << QStringLiteral("parts=%1").arg(parts);
}

TriangleMesh Teapot::mesh() const
{
    return teapotMesh();
}

void MeshObject::describe(QStringList &out) const
{
    Node::describe(out);
    out << QStringLiteral("triangles=%1").arg(data.triangleCount());
}

void Light::describe(QStringList &out) const
{
    Node::describe(out);
    out << (style == Style::Parallel ? QStringLiteral("parallel=") + vec(spotDirection)
                                     : QStringLiteral("positional"))
        << QStringLiteral("ambient=") + colour(ambient)
        << QStringLiteral("diffuse=") + colour(diffuse);
}

QMatrix4x4 Camera::viewMatrix() const
{
    const QMatrix4x4 abs = absoluteMatrix();
    const QVector3D eye = abs.map(QVector3D());
    const QVector3D worldUp = abs.mapVector(QVector3D(0, 1, 0)).normalized();
    QMatrix4x4 v;
    // A target overrides the camera's own direction, but up still comes from the camera's matrix.
    // Without a target it looks along its local +Z; mapVector omits translation, so eye plus the
    // mapped axis is a point straight ahead.
    if (target)
        v.lookAt(eye, target->absolutePosition(), worldUp);
    else
        v.lookAt(eye, eye + abs.mapVector(QVector3D(0, 0, 1)), worldUp);
    return v;
}

QMatrix4x4 Camera::projectionMatrix(int side, int dpi) const
{
    // The picture is treated as film of its printed size, so a larger side at the same dpi shows
    // more instead of magnifying. 960 pixels at 96 dpi are 10 inches or 254 mm; with focal length
    // 50 and scale 1, half is 127 / 50 = 2.54, the tangent of half the field angle.
    const double filmMm = double(side) / double(std::max(dpi, 1)) * 25.4;
    const double half = filmMm / 2 / double(focalLength) / double(std::max(sceneScale, 1e-6f));
    const float farPlane = std::max(depthOfView, 1e-3f);
    // The near plane follows the depth at a fixed ratio: a depth of 100 puts it at 0.01. half is
    // multiplied by it because frustum takes its side bounds on the near plane.
    const float nearPlane = farPlane * 1e-4f;
    QMatrix4x4 p;
    p.frustum(float(-half * nearPlane), float(half * nearPlane), float(-half * nearPlane),
              float(half * nearPlane), nearPlane, farPlane);
    return p;
}

float Camera::targetDistance() const
{
    return target ? (target->absolutePosition() - absolutePosition()).length() : 0.f;
}

void Camera::scaleTargetDistance(float factor)
{
    if (!target)
        return;
    // In the parent's coordinates the target sits where its absolute position maps back to.
    const QMatrix4x4 toParent = parent() ? parent()->absoluteMatrix().inverted() : QMatrix4x4();
    const QVector3D t = toParent.map(target->absolutePosition());
    // The offset is scaled from the target: a camera at (0,0,10) with its target at the origin
    // moves to (0,0,5) for a factor of 0.5. The parent's matrix keeps ratios along a line, so
    // targetDistance changes by the same factor.
    position = t + (position - t) * factor;
}

void Camera::describe(QStringList &out) const
{
    Node::describe(out);
    if (target)
        out << QStringLiteral("target=") + (target->name.isEmpty() ? target->kind() : target->name);
    out << QStringLiteral("focal=") + num(focalLength)
        << QStringLiteral("scenescale=") + num(sceneScale)
        << QStringLiteral("depth=") + num(depthOfView);
}

// --- Scene -----------------------------------------------------------------

Scene::Scene()
{
    m_root.name = QStringLiteral("Objects");
    m_cameras.name = QStringLiteral("Cameras");
}

QStringList Scene::dump() const
{
    return dump(m_root) + dump(m_cameras);
}

QStringList Scene::dump(const Node &from)
{
    QStringList lines;
    const std::function<void(const Node &, int)> walk = [&](const Node &n, int depth) {
        QStringList parts;
        // An unnamed node prints a dash, so its kind doesn't slip into the name's place.
        parts << (n.name.isEmpty() ? QStringLiteral("-") : n.name) << n.kind();
        n.describe(parts);
        lines << QString(depth * 2, QLatin1Char(' ')) + parts.join(QLatin1Char(' '));
        for (int i = 0; i < n.childCount(); ++i)
            walk(*n.child(i), depth + 1);
    };
    walk(from, 0);
    return lines;
}

} // namespace scene3d
