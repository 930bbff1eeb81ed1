/*
 * Turns the alpha-blend settings into a Qt opacity: 255 gives 1.0, 51 gives 0.2, and blending
 * switched off gives 1.0.
 */
#include "transparency.h"

#include <QWidget>

namespace scopix {

double WindowOpacity(bool alphaBlend, std::uint8_t value)
{
    return alphaBlend ? value / 255.0 : 1.0;
}

void ApplyWindowTransparency(QWidget *window, bool alphaBlend, std::uint8_t value)
{
    if (window)
        window->setWindowOpacity(WindowOpacity(alphaBlend, value));
}

} // namespace scopix
