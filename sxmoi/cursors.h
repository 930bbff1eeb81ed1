#pragma once

// The screen cursor table: the program registers its cursors under the numbers
// 1 to 12 at start, and plug-in objects look them up by number.

#include "sxmoiglobal.h"

#include <QCursor>
#include <QString>

namespace sx {

inline constexpr int FirstScopixCursor = 1;
inline constexpr int LastScopixCursor = 12;
// Used by the mnemo view while panning.
inline constexpr int PanCursor = 12;

// The resource name a cursor number stands for ("CURSORINF" for 1); empty outside 1..12.
SXMOI_EXPORT QString CursorResourceName(int number);
// Enters the program's twelve cursors; needs a QGuiApplication.
SXMOI_EXPORT void RegisterScopixCursors();

SXMOI_EXPORT void SetScreenCursor(int number, const QCursor &cursor);
SXMOI_EXPORT bool HasScreenCursor(int number);
// The registered cursor, or the arrow for a number with none.
SXMOI_EXPORT QCursor ScreenCursor(int number);
SXMOI_EXPORT void ClearScreenCursors();

} // namespace sx
