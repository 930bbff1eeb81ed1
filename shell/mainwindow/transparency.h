#pragma once

// The program-wide window transparency: every window but the main one.

#include <cstdint>

class QWidget;

namespace scopix {

// The opacity of a window under the settings AlphaBlend and AlphaBlendValue.
double WindowOpacity(bool alphaBlend, std::uint8_t value);
// Gives window that opacity; for any window that follows the settings, such
// as a floating tool bar's window at its creation.
void ApplyWindowTransparency(QWidget *window, bool alphaBlend, std::uint8_t value);

} // namespace scopix
