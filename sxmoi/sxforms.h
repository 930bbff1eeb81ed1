#pragma once

// Window placement and the station list of a project.

#include "sxmoiglobal.h"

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

// Stations: this system has no station configuration, so every project has one
// station, the local one, numbered 0. The project file is not read.
SXMOI_EXPORT int GetLocalStationID(const QString &ProjectFile);
// Replaces List with the stations of the project: the local station's number.
SXMOI_EXPORT void FillStationsList(const QString &ProjectFile, QStringList &List);
