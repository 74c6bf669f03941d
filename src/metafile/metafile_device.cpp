/*
 * Plays GDI device-context calls into a Metafile. state_ holds the map mode, window and viewport,
 * the selected pen, brush and font, colours, modes and current position; saved_ holds SaveDC
 * copies; and objects_ is the object table that SelectObject copies from. Each drawing call maps
 * logical coordinates through Scale and Map into picture units and appends one MfDrawing through
 * Emit. Setters that change the look call Changed. Emit builds an MfStyle from state_ when
 * styleDirty_ is set or no style exists yet, and stores it only when it differs from the last one.
 * Drawing calls return false only when kMaxDrawings is reached.
 */
#include "metafile/metafile_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace nivor {

namespace {

// Marks that no polyline is open for LineTo to extend; Emit sets openLine_ to it, so any other
// drawing ends the merging of segments.
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// Saved states kept at most; a SaveDC beyond it is ignored.
constexpr std::size_t kMaxSavedStates = 1024;

// Millimetres per logical unit of the fixed map modes.
double MillimetresPerUnit(int mode) {
    // Modes without a fixed unit never reach here from Scale except unknown values, which get 1.
    switch (mode) {
    case MetafileDevice::kLoMetric:
        return 0.1;
    case MetafileDevice::kHiMetric:
        return 0.01;
    case MetafileDevice::kLoEnglish:
        return 0.254;
    case MetafileDevice::kHiEnglish:
        return 0.0254;
    case MetafileDevice::kTwips:
        return 25.4 / 1440;
    default:
        return 1;
    }
}

// Dividing by the radii gives the ellipse's parameter angle rather than the ray's geometric angle.
// Negating y, because device y grows downwards, makes the angle positive counter-clockwise on
// screen. Example: a point straight above the centre gives atan2(1, 0), which is 90.
double EllipseAngle(MfPoint p, double cx, double cy, double rx, double ry) {
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx) * 180 / std::numbers::pi;
}

} // namespace

// The pixels-per-millimetre figures matter only for the fixed map modes, where Scale multiplies
// them by the unit's size in millimetres.
MetafileDevice::MetafileDevice(Metafile& out, MapMode mode, double pixelsPerMmX,
                               double pixelsPerMmY)
    : out_(out), pixelsPerMmX_(pixelsPerMmX), pixelsPerMmY_(pixelsPerMmY) {
    state_.mapMode = mode;
}

void MetafileDevice::SetMapMode(int mode) {
    // Values outside kText..kAnisotropic are ignored and the mode stays as it was.
    if (mode >= kText && mode <= kAnisotropic) {
        state_.mapMode = mode;
        Changed();
    }
}

namespace {

// GDI refuses an extent of zero. Extents far outside what 32-bit records can
// state (reached only by scaling again and again) are refused as well, so
// every coordinate stays finite.
bool SoundExtent(double value) {
    // Example: 0 or 5e-10 fails the lower bound, so Scale's divisions by the window extent stay
    // finite. The upper bound stops ScaleWindowExt from growing an extent without end.
    const double size = std::abs(value);
    return size >= 1e-9 && size <= 1e12;
}

} // namespace

void MetafileDevice::SetWindowExt(double x, double y) {
    if (SoundExtent(x) && SoundExtent(y)) {
        state_.windowExt = {x, y};
        Changed();
    }
}

void MetafileDevice::SetViewportExt(double x, double y) {
    if (SoundExtent(x) && SoundExtent(y)) {
        state_.viewportExt = {x, y};
        Changed();
    }
}

// Origins do not call Changed: the style depends only on the scale, and Map reads the origins
// afresh at every drawing.
void MetafileDevice::SetWindowOrg(double x, double y) {
    state_.windowOrg = {x, y};
}
void MetafileDevice::SetViewportOrg(double x, double y) {
    state_.viewportOrg = {x, y};
}

void MetafileDevice::OffsetWindowOrg(double dx, double dy) {
    state_.windowOrg.x += dx;
    state_.windowOrg.y += dy;
}

void MetafileDevice::OffsetViewportOrg(double dx, double dy) {
    state_.viewportOrg.x += dx;
    state_.viewportOrg.y += dy;
}

// A zero denominator ignores the call. The product goes through SetWindowExt, so a result outside
// SoundExtent is dropped too. Example: an extent of 1000 scaled by 1/2 becomes 500.
void MetafileDevice::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0) {
        SetWindowExt(state_.windowExt.x * xNum / xDenom, state_.windowExt.y * yNum / yDenom);
    }
}

void MetafileDevice::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0) {
        SetViewportExt(state_.viewportExt.x * xNum / xDenom, state_.viewportExt.y * yNum / yDenom);
    }
}

void MetafileDevice::SaveDC() {
    // Past kMaxSavedStates the push is skipped, so relative restores count back through the states
    // that were actually kept.
    if (saved_.size() < kMaxSavedStates) {
        saved_.push_back(state_);
    }
}

// A negative `which` counts back from the latest save (-1 the latest), a
// positive one names the save by its number from the first (1). A save that
// does not exist leaves the state as it is.
void MetafileDevice::RestoreDC(int which) {
    // Example with three saves: -1 gives keep 2 (the latest) and 1 gives keep 0. The resize then
    // drops the restored save and every later one; 0 changes nothing.
    const auto depth = static_cast<long long>(saved_.size());
    long long keep;
    if (which < 0) {
        keep = depth + which;
    } else if (which > 0) {
        keep = static_cast<long long>(which) - 1;
    } else {
        return;
    }
    if (keep < 0 || keep >= depth) {
        return;
    }
    state_ = saved_[static_cast<std::size_t>(keep)];
    saved_.resize(static_cast<std::size_t>(keep));
    Changed();
}

void MetafileDevice::SetBkMode(unsigned mode) {
    // 1 is TRANSPARENT and 2 OPAQUE; any other value is ignored.
    if (mode == 1 || mode == 2) {
        state_.opaqueBackground = mode == 2;
        Changed();
    }
}

void MetafileDevice::SetBkColor(MfColor color) {
    state_.backgroundColor = color;
    Changed();
}

void MetafileDevice::SetTextColor(MfColor color) {
    state_.textColor = color;
    Changed();
}

void MetafileDevice::SetTextAlign(unsigned align) {
    // Only the update-CP, horizontal and vertical bits are kept, so other flag bits never reach
    // the style.
    state_.textAlign = align & (kAlignUpdateCp | kAlignHorizontalMask | kAlignVerticalMask);
    Changed();
}

void MetafileDevice::SetPolyFillMode(unsigned mode) {
    // 1 is ALTERNATE and 2 WINDING; any other value is ignored.
    if (mode == 1 || mode == 2) {
        state_.windingFill = mode == 2;
        Changed();
    }
}

void MetafileDevice::SetArcDirection(unsigned direction) {
    // Only ArcShape reads the direction, when it works out a sweep, so it is no part of the style
    // and needs no Changed.
    if (direction == 1 || direction == 2) {
        state_.clockwise = direction == 2;
    }
}

void MetafileDevice::ReserveObjects(std::size_t count) {
    // Clamped to kMaxObjects. When the table is already larger, the resize also drops every object
    // at or above count.
    objects_.resize(std::min(count, kMaxObjects));
}

// Linear scan for the lowest empty slot; when every slot is taken it returns the table's size, and
// CreateObject appends there.
std::size_t MetafileDevice::FreeSlot() const {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (std::holds_alternative<std::monostate>(objects_[i])) {
            return i;
        }
    }
    return objects_.size();
}

bool MetafileDevice::CreateObject(Object object) {
    std::size_t slot = FreeSlot();
    // With a full table of kMaxObjects, FreeSlot returns kMaxObjects and the object is not stored.
    if (slot >= kMaxObjects) {
        return false;
    }
    if (slot == objects_.size()) {
        objects_.emplace_back();
    }
    objects_[slot] = std::move(object);
    return true;
}

// For records that name the slot themselves. A far index grows the table with empty slots in
// between, and an object already there is replaced.
bool MetafileDevice::CreateObjectAt(std::uint32_t index, Object object) {
    if (index >= kMaxObjects) {
        return false;
    }
    if (index >= objects_.size()) {
        objects_.resize(index + std::size_t{1});
    }
    objects_[index] = std::move(object);
    return true;
}

bool MetafileDevice::ValidIndex(std::uint32_t index) const {
    return index < objects_.size();
}

// Copies the object into state_, so deleting or replacing the slot later leaves the selection as
// it is. Only an index outside the table gives false.
bool MetafileDevice::SelectObject(std::uint32_t index) {
    if (!ValidIndex(index)) {
        return false;
    }
    const Object& object = objects_[index];
    if (const auto* pen = std::get_if<Pen>(&object)) {
        state_.pen = *pen;
    } else if (const auto* brush = std::get_if<MfBrush>(&object)) {
        state_.brush = *brush;
    } else if (const auto* font = std::get_if<Font>(&object)) {
        state_.font = *font;
    } else {
        return true; // an empty place or a palette: nothing changes
    }
    Changed();
    return true;
}

// The stock objects of GetStockObject, numbered as GDI does.
void MetafileDevice::SelectStockObject(std::uint32_t stock) {
    // Stock brushes and pens are greys with a Horizontal hatch and a width of 0. Numbers 0 to 4
    // run from white to black, 5 is the null brush, and 6 to 8 are the white, black and null pens.
    // Numbers 9 and 15, and any other unlisted number, return without calling Changed.
    auto brush = [this](MfBrushStyle style, std::uint8_t grey) {
        state_.brush = MfBrush{style, MfColor{grey, grey, grey}, MfHatch::Horizontal};
    };
    auto pen = [this](MfPenStyle style, std::uint8_t grey) {
        state_.pen = Pen{style, 0, MfColor{grey, grey, grey}};
    };
    switch (stock) {
    case 0:
        brush(MfBrushStyle::Solid, 255);
        break;
    case 1:
        brush(MfBrushStyle::Solid, 192);
        break;
    case 2:
        brush(MfBrushStyle::Solid, 128);
        break;
    case 3:
        brush(MfBrushStyle::Solid, 64);
        break;
    case 4:
        brush(MfBrushStyle::Solid, 0);
        break;
    case 5:
        brush(MfBrushStyle::Null, 0);
        break;
    case 6:
        pen(MfPenStyle::Solid, 255);
        break;
    case 7:
        pen(MfPenStyle::Solid, 0);
        break;
    case 8:
        pen(MfPenStyle::Null, 0);
        break;
    // These three give the default font with a Courier New face; the next four give the plain
    // default font.
    case 10:
    case 11:
    case 16:
        state_.font = Font{};
        state_.font.face = u"Courier New";
        break;
    case 12:
    case 13:
    case 14:
    case 17:
        state_.font = Font{};
        break;
    default:
        return;
    }
    Changed();
}

// Empties the slot so FreeSlot can reuse it; the copy already selected into state_ stays in force.
bool MetafileDevice::DeleteObject(std::uint32_t index) {
    if (!ValidIndex(index)) {
        return false;
    }
    objects_[index] = std::monostate{};
    return true;
}

// Returns picture units per logical unit on each axis.
MfPoint MetafileDevice::Scale() const {
    const State& s = state_;
    switch (s.mapMode) {
    case kText:
        return {1, 1};
    case kIsotropic:
    case kAnisotropic: {
        // Example: a window of 1000 x 500 and a viewport of 200 x -200 give 0.2 and -0.4.
        // Isotropic takes the smaller size, 0.2, for both axes and keeps each sign, giving 0.2 and
        // -0.2.
        double sx = s.viewportExt.x / s.windowExt.x;
        double sy = s.viewportExt.y / s.windowExt.y;
        if (s.mapMode == kIsotropic) {
            double unit = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(unit, sx);
            sy = std::copysign(unit, sy);
        }
        return {sx, sy};
    }
    default: {
        double mm = MillimetresPerUnit(s.mapMode);
        // Example: kHiMetric at 3.78 pixels per mm gives 0.0378 and -0.0378. The negated y turns
        // upward-growing logical y into downward device y.
        return {mm * pixelsPerMmX_, -mm * pixelsPerMmY_};
    }
    }
}

// The window origin is subtracted before scaling and the viewport origin added after. Example:
// window origin x 100, scale 0.5 and viewport origin x 10 map x 300 to 110.
MfPoint MetafileDevice::Map(double x, double y) const {
    MfPoint scale = Scale();
    return {(x - state_.windowOrg.x) * scale.x + state_.viewportOrg.x,
            (y - state_.windowOrg.y) * scale.y + state_.viewportOrg.y};
}

// Ordering the corners after mapping keeps left <= right and top <= bottom even under a negative
// scale, such as the fixed modes' y.
MfRect MetafileDevice::MapRect(double left, double top, double right, double bottom) const {
    MfPoint a = Map(left, top);
    MfPoint b = Map(right, bottom);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Lengths scale by their axis: pen and font width by x, and font height by |y|, which keeps the
// sign rule of MfFont.height. The escapement is divided by ten into degrees. A weight of 0 or
// below becomes 400, and any other weight is clamped to 100..900.
MfStyle MetafileDevice::CurrentStyle() const {
    const State& s = state_;
    MfPoint scale = Scale();
    MfStyle style;
    style.pen.style = s.pen.style;
    style.pen.width = std::abs(s.pen.width * scale.x);
    style.pen.color = s.pen.color;
    style.brush = s.brush;
    style.font.height = s.font.height * std::abs(scale.y);
    style.font.width = std::abs(s.font.width * scale.x);
    style.font.escapement = s.font.escapement / 10.0;
    style.font.weight = s.font.weight <= 0 ? 400 : std::clamp(s.font.weight, 100, 900);
    style.font.italic = s.font.italic;
    style.font.underline = s.font.underline;
    style.font.strikeOut = s.font.strikeOut;
    style.font.charset = s.font.charset;
    style.font.face = s.font.face;
    style.textColor = s.textColor;
    style.backgroundColor = s.backgroundColor;
    style.opaqueBackground = s.opaqueBackground;
    style.windingFill = s.windingFill;
    style.textAlign = s.textAlign;
    return style;
}

// Returns null once kMaxDrawings drawings exist, and callers pass that on as false. Reusing an
// equal last style lets drawings share styles. Every call ends the open LineTo polyline.
MfDrawing* MetafileDevice::Emit(MfOp op) {
    if (out_.drawings.size() >= kMaxDrawings) {
        return nullptr;
    }
    if (styleDirty_ || out_.styles.empty()) {
        MfStyle style = CurrentStyle();
        if (out_.styles.empty() || !(out_.styles.back() == style)) {
            out_.styles.push_back(std::move(style));
        }
        styleDirty_ = false;
    }
    MfDrawing& drawing = out_.drawings.emplace_back();
    drawing.op = op;
    // The last style is the current one, whether it was just pushed or reused.
    drawing.style = static_cast<std::uint32_t>(out_.styles.size() - 1);
    openLine_ = kNoLine;
    return &drawing;
}

void MetafileDevice::MoveTo(double x, double y) {
    // Only sets the position; the open polyline goes on only if the next LineTo starts where it
    // ended.
    state_.position = {x, y};
}

// Merges only when the last drawing is the open polyline, the style is unchanged and the segment
// starts at its last point; otherwise it emits a new two-point polyline. The position moves even
// when the drawing limit makes the call fail.
bool MetafileDevice::LineTo(double x, double y) {
    MfPoint from = Map(state_.position);
    MfPoint to = Map(x, y);
    state_.position = {x, y};
    // Consecutive segments with the same look become one polyline.
    if (openLine_ != kNoLine && !styleDirty_ && openLine_ + 1 == out_.drawings.size() &&
        out_.drawings[openLine_].points.back() == from) {
        out_.drawings[openLine_].points.push_back(to);
        return true;
    }
    MfDrawing* drawing = Emit(MfOp::Polyline);
    if (drawing == nullptr) {
        return false;
    }
    drawing->points = {from, to};
    openLine_ = out_.drawings.size() - 1;
    return true;
}

bool MetafileDevice::Polyline(const std::vector<MfPoint>& points) {
    // Fewer than two points draw nothing and count as success.
    if (points.size() < 2) {
        return true;
    }
    MfDrawing* drawing = Emit(MfOp::Polyline);
    if (drawing == nullptr) {
        return false;
    }
    drawing->points.reserve(points.size());
    for (MfPoint p : points) {
        drawing->points.push_back(Map(p));
    }
    return true;
}

bool MetafileDevice::PolylineTo(const std::vector<MfPoint>& points) {
    if (points.empty()) {
        return true;
    }
    // Starts with the unmapped current position, because Polyline maps every point, and moves the
    // position to the last given point.
    std::vector<MfPoint> all;
    all.reserve(points.size() + 1);
    all.push_back(state_.position);
    all.insert(all.end(), points.begin(), points.end());
    state_.position = points.back();
    return Polyline(all);
}

bool MetafileDevice::PolyBezier(const std::vector<MfPoint>& points) {
    if (points.size() < 4) {
        return true;
    }
    MfDrawing* drawing = Emit(MfOp::Bezier);
    if (drawing == nullptr) {
        return false;
    }
    // Keeps the start point plus whole segments of three. Example: 9 points give 1 + 8 / 3 * 3,
    // which is 7, dropping the last two.
    std::size_t used = 1 + (points.size() - 1) / 3 * 3;
    for (std::size_t i = 0; i < used; ++i) {
        drawing->points.push_back(Map(points[i]));
    }
    return true;
}

bool MetafileDevice::PolyBezierTo(const std::vector<MfPoint>& points) {
    // Needs at least one whole segment. Points past a multiple of three are dropped and the
    // position ends at the last kept point. Example: 5 points keep 3, with the position in front
    // making 4.
    if (points.size() < 3) {
        return true;
    }
    std::vector<MfPoint> all;
    all.reserve(points.size() + 1);
    all.push_back(state_.position);
    all.insert(all.end(), points.begin(),
               points.begin() + static_cast<std::ptrdiff_t>(points.size() / 3 * 3));
    state_.position = all.back();
    return PolyBezier(all);
}

bool MetafileDevice::PolyPolygon(const std::vector<MfPoint>& points,
                                 const std::vector<std::uint32_t>& counts) {
    if (points.empty()) {
        return true;
    }
    MfDrawing* drawing = Emit(MfOp::Polygon);
    if (drawing == nullptr) {
        return false;
    }
    drawing->points.reserve(points.size());
    for (MfPoint p : points) {
        drawing->points.push_back(Map(p));
    }
    // Counts are stored as given. The caller must give counts that sum to the number of points,
    // which the painter relies on.
    drawing->counts = counts;
    return true;
}

bool MetafileDevice::Rectangle(double left, double top, double right, double bottom) {
    MfDrawing* drawing = Emit(MfOp::Rectangle);
    if (drawing == nullptr) {
        return false;
    }
    drawing->rect = MapRect(left, top, right, bottom);
    return true;
}

bool MetafileDevice::RoundRect(double left, double top, double right, double bottom, double width,
                               double height) {
    MfDrawing* drawing = Emit(MfOp::RoundRect);
    if (drawing == nullptr) {
        return false;
    }
    MfPoint scale = Scale();
    drawing->rect = MapRect(left, top, right, bottom);
    // Corner sizes are lengths, so they take the absolute scale and ignore the origins.
    drawing->corner = {std::abs(width * scale.x), std::abs(height * scale.y)};
    return true;
}

bool MetafileDevice::Ellipse(double left, double top, double right, double bottom) {
    MfDrawing* drawing = Emit(MfOp::Ellipse);
    if (drawing == nullptr) {
        return false;
    }
    drawing->rect = MapRect(left, top, right, bottom);
    return true;
}

// The arc runs from where the ray from the centre through `start` meets the
// ellipse to where the ray through `end` does, counter-clockwise on the device
// unless the arc direction says clockwise. Equal rays give the whole ellipse.
bool MetafileDevice::ArcShape(MfOp op, double left, double top, double right, double bottom,
                              MfPoint start, MfPoint end) {
    MfRect rect = MapRect(left, top, right, bottom);
    double rx = rect.Width() / 2;
    double ry = rect.Height() / 2;
    // MapRect never gives a negative size, so this turns away zero-sized boxes; the negated form
    // turns away NaN as well.
    if (!(rx > 0) || !(ry > 0)) {
        return true;
    }
    double cx = rect.left + rx;
    double cy = rect.top + ry;
    double a0 = EllipseAngle(Map(start), cx, cy, rx, ry);
    double a1 = EllipseAngle(Map(end), cx, cy, rx, ry);
    // fmod keeps the sign of a1 - a0, so the sweep starts in (-360, 360). Counter-clockwise moves
    // it into (0, 360] and clockwise into [-360, 0); equal angles give a full turn. Example: a0 90
    // and a1 0 counter-clockwise give -90 plus 360, which is 270.
    double sweep = std::fmod(a1 - a0, 360.0);
    if (state_.clockwise) {
        if (sweep >= 0) {
            sweep -= 360;
        }
    } else if (sweep <= 0) {
        sweep += 360;
    }
    // Emitted only after the checks, so a degenerate arc uses up no drawing.
    MfDrawing* drawing = Emit(op);
    if (drawing == nullptr) {
        return false;
    }
    drawing->rect = rect;
    drawing->startAngle = a0;
    drawing->sweepAngle = sweep;
    return true;
}

bool MetafileDevice::SetPixel(double x, double y, MfColor color) {
    MfDrawing* drawing = Emit(MfOp::Pixel);
    if (drawing == nullptr) {
        return false;
    }
    drawing->points = {Map(x, y)};
    drawing->color = color;
    return true;
}

bool MetafileDevice::FloodFill(double x, double y, MfColor color, bool surface) {
    MfDrawing* drawing = Emit(MfOp::FloodFill);
    if (drawing == nullptr) {
        return false;
    }
    // Only the start point is mapped; the area to fill is not worked out here.
    drawing->points = {Map(x, y)};
    drawing->color = color;
    drawing->surface = surface;
    return true;
}

// With TA_UPDATECP the text starts at the current position, which moves on by
// the advances when the file gives them (without them the width is not known
// here, and the position stays).
bool MetafileDevice::Text(double x, double y, std::u16string text, const std::vector<double>& dx,
                          unsigned options, MfRect rect) {
    bool updateCp = (state_.textAlign & kAlignUpdateCp) != 0;
    // The position advances in logical units by the sum of the unscaled advances. Example:
    // advances of 10, 12 and 8 move it 30 units right.
    MfPoint reference = updateCp ? state_.position : MfPoint{x, y};
    if (updateCp && !dx.empty()) {
        double advance = 0;
        for (double d : dx) {
            advance += d;
        }
        state_.position.x += advance;
    }
    // Only the opaque and clipped options are kept. Empty text is dropped unless an opaque
    // rectangle is still to be painted.
    options &= kTextOpaque | kTextClipped;
    if (text.empty() && (options & kTextOpaque) == 0) {
        return true;
    }
    MfDrawing* drawing = Emit(MfOp::Text);
    if (drawing == nullptr) {
        return false;
    }
    drawing->points = {Map(reference)};
    drawing->text = std::move(text);
    // Advances are scaled by the absolute x scale, so they stay positive picture-unit widths under
    // a mirrored mapping.
    double scaleX = std::abs(Scale().x);
    drawing->dx.reserve(dx.size());
    for (double d : dx) {
        drawing->dx.push_back(d * scaleX);
    }
    drawing->textOptions = options;
    // The rectangle is mapped only when an option uses it; otherwise rect keeps its all-zero
    // default.
    if (options != 0) {
        drawing->rect = MapRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    return true;
}

} // namespace nivor
