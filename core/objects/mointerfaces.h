#pragma once

// The interface references of one placed control: every interface of the
// object contract it may answer, asked once after the control is made.

#include "moiintf.h"

namespace scopix {

struct TMOInterfaces
{
    IMOResize *Resize = nullptr;
    IMOAdjust *Adjust = nullptr;
    IMOScale *Scale = nullptr;
    IMOProperties *Properties = nullptr;
    IMOProperties_ *Properties_ = nullptr;
    IMOSaveRestore *SaveRestore = nullptr;
    IMOFormTransparency *FormTransparency = nullptr;
    IMOMnemoShowHide *ShowHide = nullptr;
    IMOPassp *Passp = nullptr;
    IMOXMLSaveRestore *XMLSaveRestore = nullptr;
    IMOChangePassp *ChangePassp = nullptr;
    IMOPollingGroupsControl *PollingControl = nullptr;
    IMOAlarms *Alarms = nullptr;
    IMOPrint *Print = nullptr;
    IMOPlayback *Playback = nullptr;
};

} // namespace scopix
