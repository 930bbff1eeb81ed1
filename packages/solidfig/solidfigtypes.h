#pragma once

// Types shared by the package's units: the figure kinds, the passport link
// modes, one figure's description and the light/camera/link options.

#include <QString>

#include <array>
#include <cstdint>

namespace solidfig {

// A Windows colour number (red in the low byte).
using TColor = std::uint32_t;

enum TTypeFigure : std::uint8_t {
    tfBallon = 0, // vessel: a tube with two domed caps
    tfTrube,      // pipe
    tfTorus,
    tfSphere,
    tfCone,
    tfCylinder,
    tfCube,
    tfBotka1, // barrel with hoops
    tfBotka2, // bulging barrel
    tfTeapot,
};
inline constexpr int FigureTypeCount = 10;

enum TPasspLink : std::uint8_t {
    plNone = 0,
    plVisiableIn0,
    plVisiableIn1,
    plVisiableIn01,
    plVisiableIn01E,
};

using Vector3 = std::array<float, 3>;

struct TFigureProps
{
    std::uint8_t FigureType = tfBallon; // a byte: files may hold values beyond tfTeapot
    int Slices = 16;
    int Stacks = 16;
    TColor FPAmbient = 0x8080FF;
    TColor FPDiffuse = 0xFFFF80;
    std::uint8_t PolygonMode = 0; // 0 filled, 1 lines, 2 points
    Vector3 Scale{1, 1, 1};
    Vector3 Position{0, 0, 0};
    Vector3 Direction{0, 0, 1};
    Vector3 Up{0, 1, 0};
    float BallonTop = 0.4f;
    float BallonBottom = 0.4f;
    int Sides = 15;
    int Rings = 25;
    float MajorRadius = 0.4f;
    float MinorRadius = 0.1f;
    float TopRadius = 0.5f;
    float BottomRadius = 0.5f;
    QString TextureName;
    bool NewFigure = true;
};

struct TAdditionalOptions
{
    TColor LightAmb = 0;
    TColor LightDif = 0xF2F2FF;
    Vector3 CameraPosition{0, 0, 5};
    Vector3 LigthPosition{0, 0, 0};
    std::uint8_t PasspLink = plNone;
};

} // namespace solidfig
