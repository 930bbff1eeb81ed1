#pragma once

// 3D model files read through assimp into a MeshObject: every mesh of the file
// as triangles in one list, the file's node transforms applied. Textures
// named inside a file are never looked up; of an animated MD2 model the first
// frame is taken.

#include "scene.h"

#include <QString>
#include <QStringList>

namespace scene3d {

struct ModelInfo
{
    QVector3D minimum, maximum; // extents after centring
    float boundingRadius = 0;   // about the mesh's origin
    int triangles = 0;
};

// Replaces mesh->data with the model of path; with centre, the mesh is moved
// so that the barycentre of its corners is at its origin. False and a message
// naming the file when it does not load (mesh->data is then empty).
bool LoadModel(MeshObject &mesh, const QString &path, bool centre, QString *error = nullptr,
               ModelInfo *info = nullptr);

// The extents, radius and triangle count of mesh data as it stands.
ModelInfo Measure(const TriangleMesh &data);

// The file extensions assimp reads, lower case with the dot (".3ds").
QStringList ModelExtensions();

} // namespace scene3d
