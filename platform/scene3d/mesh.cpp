/*
 * Builds and measures triangle lists held in three parallel vectors: entry i of positions, normals
 * and texCoords describes one corner, and three entries in a row make a triangle. Corners are not
 * shared between triangles. Adding goes through addTriangle, which settles the winding, while
 * append copies finished triangles unchanged.
 */
#include "mesh.h"

#include <algorithm>
#include <limits>

namespace scene3d {

void TriangleMesh::addTriangle(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                               const QVector3D &na, const QVector3D &nb, const QVector3D &nc,
                               const QVector2D &ta, const QVector2D &tb, const QVector2D &tc)
{
    const QVector3D face = QVector3D::crossProduct(b - a, c - a);
    // Degenerate corners (the pole of a sphere) draw nothing.
    if (face.lengthSquared() == 0)
        return;
    // Makes the winding agree with the normals. For corners (0,0,0), (1,0,0), (0,1,0) the face
    // points to +z; if the normals point to -z the dot product is negative, and b and c swap
    // together with their normals and texture coordinates.
    const bool flip = QVector3D::dotProduct(face, na + nb + nc) < 0;
    positions.push_back(a);
    normals.push_back(na);
    texCoords.push_back(ta);
    positions.push_back(flip ? c : b);
    normals.push_back(flip ? nc : nb);
    texCoords.push_back(flip ? tc : tb);
    positions.push_back(flip ? b : c);
    normals.push_back(flip ? nb : nc);
    texCoords.push_back(flip ? tb : tc);
}

void TriangleMesh::addQuad(const QVector3D (&p)[4], const QVector3D (&n)[4],
                           const QVector2D (&t)[4])
{
    // Splits along the diagonal from p[0] to p[2], so the corners must be given in order around
    // the edge. If one half is degenerate, the other is still added.
    addTriangle(p[0], p[1], p[2], n[0], n[1], n[2], t[0], t[1], t[2]);
    addTriangle(p[0], p[2], p[3], n[0], n[2], n[3], t[0], t[2], t[3]);
}

void TriangleMesh::append(const TriangleMesh &other)
{
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    texCoords.insert(texCoords.end(), other.texCoords.begin(), other.texCoords.end());
}

QVector3D TriangleMesh::minimum() const
{
    // An empty mesh gives the zero vector, not the extreme start values below.
    if (positions.empty())
        return {};
    QVector3D m(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max());
    for (const QVector3D &p : positions)
        m = QVector3D(std::min(m.x(), p.x()), std::min(m.y(), p.y()), std::min(m.z(), p.z()));
    return m;
}

QVector3D TriangleMesh::maximum() const
{
    if (positions.empty())
        return {};
    QVector3D m(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                std::numeric_limits<float>::lowest());
    for (const QVector3D &p : positions)
        m = QVector3D(std::max(m.x(), p.x()), std::max(m.y(), p.y()), std::max(m.z(), p.z()));
    return m;
}

QVector3D TriangleMesh::barycentre() const
{
    if (positions.empty())
        return {};
    // Summed in double so that large meshes lose little precision. This is the mean of the stored
    // corners, not weighted by area: a point used by six triangles counts six times.
    double x = 0, y = 0, z = 0;
    for (const QVector3D &p : positions) {
        x += p.x();
        y += p.y();
        z += p.z();
    }
    const double n = double(positions.size());
    return QVector3D(float(x / n), float(y / n), float(z / n));
}

float TriangleMesh::boundingRadius() const
{
    // Measured from the origin, not from the barycentre, so translate() changes the result.
    float r = 0;
    for (const QVector3D &p : positions)
        r = std::max(r, p.length());
    return r;
}

void TriangleMesh::translate(const QVector3D &by)
{
    for (QVector3D &p : positions)
        p += by;
}

} // namespace scene3d
