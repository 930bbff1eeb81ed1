#pragma once

// The 3D part of the demo: a mnemo with a vessel that follows the burner's
// discrete passport and an imported pump model, the model file it shows, and
// the SolidFig classes loaded without a host.

#include "passprecords.h"
#include "sxintf.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace scopix {
class TMnemoObjectsHost;
}

namespace scopix::demo {

inline constexpr QUuid SolidMnemoID = sx::Guid("{5B1C2D3E-0A05-4D6E-9F10-2A3B4C5D6E05}");
// The model file, relative to the project folder (the objects' model folder).
inline const QString ModelFile = QStringLiteral("Scopix/GLScene/Pump.obj");

bool LoadSolidFigClasses(const QString &packageFolder, QString *error);
bool WriteModelFile(const QString &folder, QString *error);
// Adds the 3D objects of the mnemo Mnemo to host (none for other mnemos).
bool AddSolids(scopix::TMnemoObjectsHost &host, const QUuid &Mnemo, QString *error);
// The passports the 3D objects of Mnemo follow.
QList<TPasspHead> SolidHeads(const QUuid &Mnemo);
// The model as text: a pump on its base, faces with their normals.
QByteArray PumpModel();

} // namespace scopix::demo
