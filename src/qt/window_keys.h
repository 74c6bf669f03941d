#pragma once

class QWidget;

namespace nivor {

// Esc closes `window` (through close(), so its close event runs as for the
// close box) while it or any of its children has the focus and the control
// with the focus does not use Esc itself.
void CloseOnEscape(QWidget* window);

// Keeps `window` within the available area of its screen: a size larger than
// the area shrinks to it, and a position that would put part of the frame
// outside the area moves in. Does nothing without a screen.
void KeepOnScreen(QWidget* window);

} // namespace nivor
