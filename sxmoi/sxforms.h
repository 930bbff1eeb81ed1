#pragma once

// Window placement, the shared dialog behaviour, and the station list of a project.

#include "sxmoiglobal.h"

#include <cstdint>
#include <functional>

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace sx {
// frame moved the least distance that puts it inside available; a frame larger
// than available keeps its size and is aligned to available's top left.
SXMOI_EXPORT QRect BringRectToDisplay(const QRect &frame, const QRect &available);
} // namespace sx

// Moves a top-level window that lies partly off its screen back onto the
// screen's available area (the screen under the window's centre, else its own).
SXMOI_EXPORT void BringFormToDisplay(QWidget *Form);

namespace sx {
// Whether top-level windows can be made translucent here; on at start, tests
// and platforms without it switch it off.
SXMOI_EXPORT bool WindowOpacityAvailable();
SXMOI_EXPORT void SetWindowOpacityAvailable(bool Available);
} // namespace sx

// The program's dialog transparency: AlphaBlend on gives Dialog the opacity
// Value / 255, off makes it opaque; nothing when opacity is unavailable.
SXMOI_EXPORT void DialogTransparencyHook(QWidget *Dialog, bool AlphaBlend, std::uint8_t Value);

namespace sx {
struct TDialogTransparency
{
    bool AlphaBlend = false;
    std::uint8_t Value = 255;
};
// The program's own dialogs below its settings layer read the option through
// this source, which the program sets at start; unset, they stay opaque.
SXMOI_EXPORT void SetDialogTransparencySource(std::function<TDialogTransparency()> Source);
// DialogTransparencyHook with the option the source gives now.
SXMOI_EXPORT void ApplyDialogTransparency(QWidget *Dialog);
// Dialog takes the option anew each time it is shown (the shared dialogs,
// made once and shown many times). Lives as long as Dialog.
SXMOI_EXPORT void ApplyDialogTransparencyOnShow(QWidget *Dialog);
} // namespace sx

// Lets Dialog be dragged with the left mouse button by any point of its
// surface that no control takes for itself. The behaviour lives as long as
// Dialog.
SXMOI_EXPORT void DragByFreePoint(QWidget *Dialog);

// Stations: this system has no station configuration, so every project has one
// station, the local one, numbered 0. The project file is not read.
SXMOI_EXPORT int GetLocalStationID(const QString &ProjectFile);
// Replaces List with the stations of the project: the local station's number.
SXMOI_EXPORT void FillStationsList(const QString &ProjectFile, QStringList &List);
