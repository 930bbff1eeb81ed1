#pragma once

// Triangles with a normal and a texture coordinate at every corner, three
// corners a triangle, no sharing.

#include <QVector2D>
#include <QVector3D>

#include <vector>

namespace scene3d {

struct TriangleMesh
{
    std::vector<QVector3D> positions;
    std::vector<QVector3D> normals;
    std::vector<QVector2D> texCoords;

    int triangleCount() const { return int(positions.size() / 3); }
    bool empty() const { return positions.empty(); }

    // One triangle; its corners are put in the order whose face normal agrees
    // with the corner normals, so front faces are those seen from outside.
    void addTriangle(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                     const QVector3D &na, const QVector3D &nb, const QVector3D &nc,
                     const QVector2D &ta = {}, const QVector2D &tb = {}, const QVector2D &tc = {});
    // Two triangles a b c and a c d of a quadrilateral.
    void addQuad(const QVector3D (&p)[4], const QVector3D (&n)[4], const QVector2D (&t)[4]);
    void append(const TriangleMesh &other);

    // Smallest and largest coordinate on each axis; zero vectors when empty.
    QVector3D minimum() const;
    QVector3D maximum() const;
    // The mean of all corners.
    QVector3D barycentre() const;
    // The largest distance of a corner from the origin.
    float boundingRadius() const;
    void translate(const QVector3D &by);
};

} // namespace scene3d
