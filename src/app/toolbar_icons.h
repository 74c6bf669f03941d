#pragma once

#include <QIcon>
#include <QString>

namespace nivor {

// A toolbar picture from the program's resources: ":/icons/<name>.svg" for
// the normal state and ":/icons/<name>-grey.svg" for the disabled one, drawn
// at 16 and 32 pixels. The SVG files are drawn here, so the program needs no
// image-format plug-in for them.
QIcon ToolbarIcon(const QString& name);

} // namespace nivor
