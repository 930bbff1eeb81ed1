#pragma once

// State of the passport windows kept for the program's run: the remembered
// window sizes (back to the defaults at every passport load) and the flag
// that the configuration window is monitoring values.

#include <array>

class QWidget;

namespace scopix {

struct TPasspConfigSizes
{
    int Width = 667;
    int Height = 519;
    int GroupTreeWidth = 230;
    std::array<int, 6> ColumnWidths{50, 80, 60, 100, 120, 50};
};

struct TTagBrowserSizes
{
    int Width = 540;
    int Height = 404;
    std::array<int, 2> ColumnWidths{250, 120};
};

// The first call hooks the reset into every later passport load; before that
// the sizes are the defaults anyway.
TPasspConfigSizes &PasspConfigSizes();
TTagBrowserSizes &TagBrowserSizes();
void ResetPasspWindowSizes();

bool PasspConfigMonitoring();
void SetPasspConfigMonitoring(bool on);

// What every passport dialog does when it is created: dragging by any free
// point. The transparency settings live above this layer and are not applied.
void ApplyDialogBehaviour(QWidget *dialog);

} // namespace scopix
