#pragma once

#include "options/settings_file.h"

#include <vector>

namespace nivor {

// The part of one screen that windows may use, in desktop pixels.
struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The stored size and position of the main window made to fit the screens:
// the screen whose area holds the stored top left corner (else the first
// one) takes the whole window, `extraHeight` (what the window adds to the
// stored client height, the menu bar) included. A size is clamped to 1 up to
// the area's size and the position so that the window lies inside the area.
// Any stored integer is taken, the largest and smallest included, without
// overflow. With no areas the values are returned as they are.
MainWindowSettings FitToScreens(MainWindowSettings stored, const std::vector<ScreenArea>& areas,
                                int extraHeight);

} // namespace nivor
