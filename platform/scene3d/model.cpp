/*
 * Turns a model file into one flat triangle list through assimp. LoadModel empties the target
 * mesh, lets the importer flatten and triangulate the file, copies the corners into a local
 * TriangleMesh, centres it on request and then moves it into the MeshObject. Measure runs after
 * that, so the reported extents are those of the centred data. ModelExtensions asks an importer of
 * its own which file types it can read.
 */
#include "model.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFileInfo>

namespace scene3d {

ModelInfo Measure(const TriangleMesh &data)
{
    ModelInfo info;
    info.minimum = data.minimum();
    info.maximum = data.maximum();
    info.boundingRadius = data.boundingRadius();
    info.triangles = data.triangleCount();
    return info;
}

bool LoadModel(MeshObject &mesh, const QString &path, bool centre, QString *error, ModelInfo *info)
{
    // Cleared before the first check, so a failing return leaves the mesh empty rather than
    // holding the previous model.
    mesh.data = {};
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("cannot load the model '%1': %2").arg(path, why);
        if (info)
            *info = {};
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no such file"));
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_IMPORT_MD2_KEYFRAME, 0);
    // Points and lines have no faces to draw.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // PreTransformVertices bakes the node transforms into the vertices, so the loop below can walk
    // the flat mesh list without visiting nodes. The importer owns the returned scene and frees it
    // on return, hence the copying.
    const aiScene *s = importer.ReadFile(QFile::encodeName(path).toStdString(),
                                         aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                             aiProcess_PreTransformVertices |
                                             aiProcess_SortByPType | aiProcess_GenUVCoords);
    if (!s)
        return fail(QString::fromStdString(importer.GetErrorString()));
    TriangleMesh data;
    for (unsigned mi = 0; mi < s->mNumMeshes; ++mi) {
        const aiMesh *m = s->mMeshes[mi];
        const auto vertex = [&](unsigned i) {
            return QVector3D(m->mVertices[i].x, m->mVertices[i].y, m->mVertices[i].z);
        };
        const auto normal = [&](unsigned i) {
            return m->mNormals ? QVector3D(m->mNormals[i].x, m->mNormals[i].y, m->mNormals[i].z)
                               : QVector3D();
        };
        const auto uv = [&](unsigned i) {
            return m->mTextureCoords[0]
                       ? QVector2D(m->mTextureCoords[0][i].x, m->mTextureCoords[0][i].y)
                       : QVector2D();
        };
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace &face = m->mFaces[f];
            // Three corners are appended per face, so a face with another corner count is skipped
            // to keep the list in whole triangles.
            if (face.mNumIndices != 3)
                continue;
            const unsigned a = face.mIndices[0], b = face.mIndices[1], c = face.mIndices[2];
            // The file's own winding stands; normals follow it.
            data.positions.insert(data.positions.end(), {vertex(a), vertex(b), vertex(c)});
            data.normals.insert(data.normals.end(), {normal(a), normal(b), normal(c)});
            data.texCoords.insert(data.texCoords.end(), {uv(a), uv(b), uv(c)});
        }
    }
    if (data.empty())
        return fail(QStringLiteral("the file holds no triangles"));
    // The mean counts a shared vertex once for each triangle using it, so finely divided regions
    // pull the centre towards them.
    if (centre)
        data.translate(-data.barycentre());
    mesh.data = std::move(data);
    if (info)
        *info = Measure(mesh.data);
    return true;
}

QStringList ModelExtensions()
{
    Assimp::Importer importer;
    std::string list;
    importer.GetExtensionList(list);
    QStringList out;
    for (const QString &e :
         QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << e.trimmed().mid(1).toLower(); // "*.3ds" -> ".3ds"
    return out;
}

} // namespace scene3d
