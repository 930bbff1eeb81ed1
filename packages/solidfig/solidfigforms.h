#pragma once

// The stored forms of the two 3D objects inside their ControlXML elements:
// "TSFBase" for the primitive, "TSFImport" for the imported model. Reals are
// written cut to two decimals (TruncatedReal).

#include "solidfigtypes.h"

#include <QDomElement>

#include <array>
#include <functional>

namespace solidfig {

// The type's stored name, "tfBallon" to "tfTeapot"; any other name reads as
// tfCube.
QString FigureTypeName(std::uint8_t Type);
std::uint8_t FigureTypeFromName(const QString &Name);

// How many figures a link mode uses: 1, 2 for plVisiableIn01, 3 for plVisiableIn01E.
int FiguresInUse(std::uint8_t PasspLink);

void WriteBaseForm(QDomElement &Node, const TAdditionalOptions &Options,
                   const std::array<TFigureProps, 3> &Figures, const QString &HeadText);
// Reads straight into Options and Figures; a missing or unreadable element
// throws (std::runtime_error) and ends the reading there, what was read stays.
// SetHead takes the head's text and throws when it is malformed. Figures are
// taken by position (at most three); a broken figure ends the figures, a
// broken texture name is skipped.
void ReadBaseForm(const QDomElement &Node, TAdditionalOptions &Options,
                  std::array<TFigureProps, 3> &Figures,
                  const std::function<void(const QString &)> &SetHead);

struct TImportProps
{
    std::uint8_t PasspLink = plNone;
    QString ImportFile;
    QString TextureFile;
    Vector3 Position{0, 0, 0};
    Vector3 Up{0, 0, 0};
    Vector3 Direction{0, 0, 0};
    Vector3 Scale{0, 0, 0};
    bool NewObject = true;
};

void WriteImportForm(QDomElement &Node, const TImportProps &Props, const QString &HeadText);
// Reads in stored order straight into Props; throws at the first missing or
// malformed element, the later fields keeping their values.
void ReadImportForm(const QDomElement &Node, TImportProps &Props,
                    const std::function<void(const QString &)> &SetHead);

} // namespace solidfig
