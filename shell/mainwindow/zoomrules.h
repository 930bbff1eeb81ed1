#pragma once

// When each zoom command of the main window is available and which scale it
// asks for, as a pure function of the current mnemo and the scroll box.

#include "viewrules.h"

#include <QSize>

namespace scopix {

struct TZoomState
{
    bool HasMnemo = false;
    double Scale = 1;
    bool Scaleable = false;
    bool PopUp = false;
    double MaxMnemoScale = 2.5;
    int MagnifierStep = 50; // percent
    bool HBarVisible = false;
    bool VBarVisible = false;
    QSize Mnemo;    // the control's size now (scaled)
    QSize Unscaled; // Width and Height of the mnemo
    QSize Client;   // the scroll box's client size
    QSize Box;      // the scroll box's outer size
};

struct TZoomCommand
{
    bool Enabled = false;
    double Asks = 0;   // the scale handed to the mnemo; 0 fits
    double EndsAt = 0; // where the mnemo's zoom rule takes it
};

struct TZoomCommands
{
    TZoomCommand Inc, Dec, Real, BestFit;
};

TZoomCommands ZoomRules(const TZoomState &state);

} // namespace scopix
