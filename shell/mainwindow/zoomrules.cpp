/*
 * Computes the four zoom commands from one snapshot, each with its availability, the scale it asks
 * for and what ZoomScale makes of that request.
 */
#include "zoomrules.h"

namespace scopix {

TZoomCommands ZoomRules(const TZoomState &s)
{
    const bool on = s.HasMnemo && s.Scaleable;
    const bool bar = s.HBarVisible || s.VBarVisible;
    // With a step of 50 percent at scale 1.0, Inc asks for 1.5 and Dec for 0.5.
    const double step = s.MagnifierStep / 100.0;
    const auto command = [&](bool enabled, double asks) {
        TZoomRequest r;
        r.Scale = asks;
        r.Mnemo = s.Unscaled;
        r.Box = s.Box;
        r.PopUp = s.PopUp;
        r.MaxScale = s.MaxMnemoScale;
        return TZoomCommand{on && enabled, asks, ZoomScale(r)};
    };
    TZoomCommands c;
    c.Inc = command(s.Scale < s.MaxMnemoScale, s.Scale + step);
    // At 1.0 or below, Dec needs a visible scroll bar.
    c.Dec = command(s.Scale > 0.015 && (bar || s.Scale > 1.0), s.Scale - step);
    // Compared exactly: one press sets exactly 1.0.
    c.Real = command(s.Scale != 1.0, 1.0);
    c.BestFit = command(
        bar || (s.Mnemo.width() < s.Client.width() && s.Mnemo.height() < s.Client.height()), 0);
    return c;
}

} // namespace scopix
