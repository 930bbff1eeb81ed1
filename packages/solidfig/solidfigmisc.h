#pragma once

// Small routines of the 3D objects and their dialogs: the vector text form,
// picture folder listings, material and texture settings, copying a file into
// the model folder.

#include "scene.h"
#include "solidfigtypes.h"

#include <QStringList>
#include <QVariant>

#include <stdexcept>

class QImage;

namespace solidfig {

// A vector text that cannot be read.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline QVector3D ToQVector(const Vector3 &V)
{
    return QVector3D(V[0], V[1], V[2]);
}
inline Vector3 ToVector3(const QVector3D &V)
{
    return {V.x(), V.y(), V.z()};
}

// "{x;y;z}": each the shortest text of the 32-bit value cut (toward zero) to
// two decimals: (0.289, 0, -1) gives {0.28;0;-1}.
QString TransVectToStr(const Vector3 &V);
// The first character is skipped whatever it is; X runs to the first ";", Y to
// the next ";", Z to the next "}". Throws EConvertError on malformed text.
Vector3 TransStrToVect(const QString &S);
void TransStrToCoord(const QString &S, float &X, float &Y, float &Z);
// One real of the vector text, as TransVectToStr writes it.
QString TruncatedReal(float v);

// Empty text for a null value, else the value's text.
QString OleVariantToString(const QVariant &V);

// List := an empty entry, then the names of the picture files directly in
// Folder (".jpg", ".jpeg", ".gif", ".pcx", ".emf", ".wmf", ".bmp", ".ico", any
// case), by name.
void GetNameImagesInFolder(const QString &Folder, QStringList &List);

// Loads the picture file into *Image and makes it the texture of the
// library's last material. False, never an exception, when Image is null, the
// file is missing or unreadable, or the library is empty.
bool DoLoadTexture(scene3d::MaterialLibrary &Materials, const QString &FileName, QImage *Image);
// The last material's texture off.
void DoTextureClear(scene3d::MaterialLibrary &Materials);

// Front and back faces of every material drawn as Mode (0 filled, 1 lines,
// 2 points; other values fill).
void SetWireFillFrame(std::uint8_t Mode, scene3d::MaterialLibrary &Materials);
void DoFill(scene3d::MaterialLibrary &Materials);
void DoWireFrame(scene3d::MaterialLibrary &Materials);
void SetMaterialAmbient(scene3d::MaterialLibrary &Materials, TColor Colour);
void SetMaterialDiffuse(scene3d::MaterialLibrary &Materials, TColor Colour);
// Obj and its direct children take Materials and Material's name.
void SetMaterialToFigure(scene3d::Node *Obj, const scene3d::MaterialLibrary &Materials,
                         const scene3d::Material &Material);

// Copies Source onto Target. An existing Target is kept unless the user
// answers Yes to overwriting it (then the result is True as well); a failed
// copy is reported in an error box and gives False.
bool CopyFileQZ(const QString &Source, const QString &Target);

enum TQualityBits : std::uint8_t { qb4bit, qb8bit, qb16bit, qb24bit, qb32bit };
QString QualityBitsToStr(TQualityBits Q);
// Any other text gives qb16bit.
TQualityBits StrToQualityBits(const QString &S);

} // namespace solidfig
