#pragma once

// What the main window shows for the mode it is in, as plain functions of
// the mode and the options: the caption, the view shortcuts and the frame
// (menus, main-menu buttons, tool bars and the mode-bound actions).

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>

namespace scopix {

struct TCaptionInput
{
    bool ProjectOpen = false;
    QString ProjectName;
    bool HasCurrent = false;
    QString CurrentName;
    bool Adjust = false;
};
QString MainCaption(const TCaptionInput &in);

// The view actions and their function keys; every key empty when the mode
// and DisableSomeHotKeysInWorkMode take them away.
QList<QPair<QString, QKeySequence>> ViewHotKeys(bool adjust, bool disableSomeInWorkMode);

struct TFrameInput
{
    bool Adjust = false;
    bool AdjustToolBarVisible = true; // option
    bool DisablePlayback = true;      // option
    bool PlugInsMenuInAdjustOnly = false;
    int PlugInsItems = 0;       // items of the extensions menu, the settings item included
    int AdjustPlugInsItems = 0; // items of its settings submenu
};

struct TFrameState
{
    bool AdjustToolBarShown = false;
    bool PlaybackToolBarShown = false;
    bool AdjustToolBarAction = false; // enabled and visible
    bool PlaybackToolbarAction = false;
    bool PlaybackActions = false; // enabled
    bool MnemPropAction = false;  // enabled
    bool EditMenu = false;        // and its main-menu button (index 1)
    bool AdjustPlugInsMenu = false;
    bool PlugInsMenu = false;
    bool PlugInsButton = false; // main-menu button index 4
    bool PasspConfig = false;   // ActionPasspConfig and the separator above it

    bool operator==(const TFrameState &) const = default;
};
TFrameState FrameRules(const TFrameInput &in);

} // namespace scopix
