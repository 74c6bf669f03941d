#pragma once

class QWidget;

namespace nivor {

// Esc and Ctrl+W close `window` (through close(), so its close event runs as
// for the close box) while it or any of its children has the focus and the
// control with the focus does not use the key itself.
void CloseOnEscape(QWidget* window);

// Keeps `window` within the available area of its screen: a size larger than
// the area shrinks to it, and a position that would put part of the frame
// outside the area moves in. Does nothing without a screen.
void KeepOnScreen(QWidget* window);

// Moves `window` beside `anchor` (to its right, else its left, else below
// it), not over it, then keeps it on the screen (KeepOnScreen). A hidden
// anchor leaves the window where it is, kept on the screen.
void PlaceBeside(QWidget* window, const QWidget* anchor);

} // namespace nivor
