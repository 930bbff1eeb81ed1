/*
 * Works out what the main window shows as plain values: the caption text, the view shortcuts and
 * the frame flags. Each function reads only its arguments and touches no widget, so the caller has
 * to ask again after the mode, an option or a menu's item count changes.
 */
#include "moderules.h"

namespace scopix {

// Project "Plant" with current mnemo "Boiler" in adjust mode gives "ScopixOPC - Plant\Boiler
// (Режим настройки)".
QString MainCaption(const TCaptionInput &in)
{
    QString caption = QStringLiteral("ScopixOPC");
    if (in.ProjectOpen)
        caption += QStringLiteral(" - ") + in.ProjectName;
    if (in.HasCurrent)
        caption += QLatin1Char('\\') + in.CurrentName;
    if (in.Adjust)
        caption += QStringLiteral(" (Режим настройки)");
    return caption;
}

QList<QPair<QString, QKeySequence>> ViewHotKeys(bool adjust, bool disableSomeInWorkMode)
{
    const bool on = adjust || !disableSomeInWorkMode;
    // An action losing its key stays in the list with an empty sequence, so the caller clears the
    // old shortcut.
    const auto key = [on](Qt::Key k) { return on ? QKeySequence(k) : QKeySequence(); };
    return {
        {QStringLiteral("ProjectTreeAction"), key(Qt::Key_F3)},
        {QStringLiteral("StatusBarAction"), key(Qt::Key_F7)},
        {QStringLiteral("MainMenuToolBarAction"), key(Qt::Key_F8)},
        {QStringLiteral("MainToolBarAction"), key(Qt::Key_F9)},
        {QStringLiteral("MagnifierToolBarAction"), key(Qt::Key_F10)},
    };
}

TFrameState FrameRules(const TFrameInput &in)
{
    TFrameState s;
    const bool a = in.Adjust;
    s.AdjustToolBarShown = a && in.AdjustToolBarVisible;
    s.PlaybackToolBarShown = false; // hidden both ways
    s.AdjustToolBarAction = a;
    s.PlaybackToolbarAction = !a && !in.DisablePlayback;
    s.PlaybackActions = !a && !in.DisablePlayback;
    s.MnemPropAction = a;
    s.EditMenu = a;
    s.AdjustPlugInsMenu = a && in.AdjustPlugInsItems > 0;
    // A single item, such as the settings item alone, does not open the menu; in adjust mode one
    // settings entry is enough.
    s.PlugInsMenu = in.PlugInsItems > 1 || (a && in.AdjustPlugInsItems > 0);
    s.PlugInsButton = s.PlugInsMenu && (a || !in.PlugInsMenuInAdjustOnly);
    s.PasspConfig = a;
    return s;
}

} // namespace scopix
