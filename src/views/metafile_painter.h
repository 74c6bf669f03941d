#pragma once

#include "views/metafile.h"

#include <QRectF>

class QPainter;

namespace nivor {

// Draws `picture` onto `painter`, its frame stretched to `target` in both
// directions (the proportions are not kept) and clipped to it. Lines thinner
// than one device pixel are drawn one pixel wide. Text in a symbol font this
// machine lacks is drawn in a readable font (SymbolFallbackText). Flood fills
// are not drawn. The painter's state is left as it was.
void PaintMetafile(QPainter& painter, const Metafile& picture, const QRectF& target);

} // namespace nivor
