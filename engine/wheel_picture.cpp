#include "wheel_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "angles.h"
#include "aspects.h"
#include "wmf_writer.h"

namespace nivor::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 1040;
constexpr int kHeight = 800;
constexpr int kUnitsPerInch = 160;
constexpr int kCentreX = 400;
constexpr int kCentreY = 400;
constexpr int kOuterRadius = 380;
constexpr int kSignRadius = 330;   // inner edge of the sign ring
constexpr int kAspectRadius = 170; // circle that holds the aspect lines
constexpr int kHouseNumberRadius = kAspectRadius + 14;

// Body labels: the name (kNameHeight units high) above the degree
// (kDegreeHeight), the two centred on the label's point. Each body's tick runs
// from the sign ring to kTickEnd and a line on to kConnectorEnd at the
// label's angle. The first level puts a label just inside kLabelOuter; each
// further level moves it inwards by the label's extent along the radius there
// (its width at the sides of the wheel, its height at the top and bottom) and
// kLevelGap.
constexpr int kNameHeight = 18;
constexpr int kDegreeHeight = 14;
constexpr double kTickEnd = kSignRadius - 12;
constexpr double kConnectorEnd = kSignRadius - 22;
constexpr double kLabelOuter = kConnectorEnd - 4;
constexpr double kLevelGap = 4;
constexpr int kLevels = 3;
// A label that finds no free level at its body's longitude turns away from it
// by kTurnStep degrees at a time, at most kMaxTurn.
constexpr double kTurnStep = 1.5;
constexpr double kMaxTurn = 90;
// Bodies closer than this along the zodiac form one group for placing labels.
constexpr double kGroupGap = 12;

// The side panel right of the wheel. Its texts are sized to fit with room to
// spare in a face wider than Arial, such as DejaVu Sans, which stands in for
// Arial where Arial is missing: there the title takes about 187 units and
// the longest moment ("Wed 12/28/-2999 12:58pm") about 215 of the 218 from
// kPanelText to the frame's inner margin.
constexpr int kPanelLeft = 796;
constexpr int kPanelRight = kWidth - 8;
constexpr int kPanelText = kPanelLeft + 12; // left edge of the texts
// Columns of the positions table, from kPanelText: the body's name, its
// degrees ending at kDegreesEnd, the sign from kSignColumn, the minutes from
// kMinutesColumn and "R" from kRetrogradeColumn. At 15 units high a name
// ("North Node") takes at most about 90 units and a sign about 36.
constexpr int kDegreesEnd = 118;
constexpr int kSignColumn = 121;
constexpr int kMinutesColumn = 160;
constexpr int kRetrogradeColumn = 184;

class Geometry {
public:
    explicit Geometry(double ascendant) : ascendant_(ascendant) {}
    double ascendant() const { return ascendant_; }
    WmfWriter::Point at(double radius, double longitude) const {
        double angle = (180.0 + longitude - ascendant_) * kPi / 180.0;
        return {static_cast<int>(std::lround(kCentreX + radius * std::cos(angle))),
                static_cast<int>(std::lround(kCentreY - radius * std::sin(angle)))};
    }

private:
    double ascendant_;
};

std::uint32_t elementColour(int sign) {
    switch (sign % 4) {
    case 0:
        return WmfWriter::rgb(200, 30, 30); // fire
    case 1:
        return WmfWriter::rgb(30, 130, 30); // earth
    case 2:
        return WmfWriter::rgb(170, 120, 0); // air
    default:
        return WmfWriter::rgb(30, 60, 200); // water
    }
}

// The box a text takes, centred on x with its baseline at y, estimated for
// the faces that stand in for Arial where it is missing. DejaVu Sans, the
// widest of them, sets digits 0.64 em wide, small letters at most that
// (except m and w, which the labels do not use), capitals up to 0.86 em, and
// reaches 0.76 em above the baseline and 0.24 em below it.
struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

constexpr double kAscent = 0.76;
constexpr double kDescent = 0.24;
constexpr double kTextGap = 1.5; // kept clear around every text

double textWidth(int height, const std::string& text) {
    double em = 0;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '.')
            em += 0.34;
        else if (c >= 'A' && c <= 'Z')
            em += 0.86;
        else
            em += 0.64;
    }
    return em * height;
}

Box textBox(double x, double y, int height, const std::string& text) {
    const double half = textWidth(height, text) / 2 + kTextGap;
    return {x - half, y - kAscent * height - kTextGap, x + half, y + kDescent * height + kTextGap};
}

// Whether the box stays off the aspect circle and inside the lines that join
// the labels to their ticks.
bool insideLabelRing(const Box& box) {
    const double nearX = std::clamp(static_cast<double>(kCentreX), box.left, box.right);
    const double nearY = std::clamp(static_cast<double>(kCentreY), box.top, box.bottom);
    const double farX = std::max(std::abs(box.left - kCentreX), std::abs(box.right - kCentreX));
    const double farY = std::max(std::abs(box.top - kCentreY), std::abs(box.bottom - kCentreY));
    return std::hypot(nearX - kCentreX, nearY - kCentreY) > kAspectRadius + 2 &&
           std::hypot(farX, farY) < kConnectorEnd;
}

// The baselines of a label's two texts, as offsets down from its point, so
// that the pair is centred on it.
constexpr double kNameBaseline = -2;
constexpr double kDegreeBaseline =
    kNameBaseline + kDescent * kNameHeight + kAscent * kDegreeHeight + 2 * kTextGap;

struct Label {
    double longitude = 0; // where the label stands; its body's longitude when it could
    int level = 0;
    std::string name;
    std::string degree;

    double width() const {
        return std::max(textWidth(kNameHeight, name), textWidth(kDegreeHeight, degree)) +
               2 * kTextGap;
    }
    double height() const {
        return kDegreeBaseline - kNameBaseline + kAscent * kNameHeight + kDescent * kDegreeHeight +
               2 * kTextGap;
    }
};

WmfWriter::Point labelPoint(const Geometry& g, const Label& label) {
    const double angle = (180.0 + label.longitude - g.ascendant()) * kPi / 180.0;
    const double extent =
        std::abs(std::cos(angle)) * label.width() + std::abs(std::sin(angle)) * label.height();
    return g.at(kLabelOuter - extent / 2 - label.level * (extent + kLevelGap), label.longitude);
}

WmfWriter::Point namePoint(const Geometry& g, const Label& label) {
    const auto p = labelPoint(g, label);
    return {p.x, static_cast<int>(std::lround(p.y + kNameBaseline))};
}

WmfWriter::Point degreePoint(const Geometry& g, const Label& label) {
    const auto p = labelPoint(g, label);
    return {p.x, static_cast<int>(std::lround(p.y + kDegreeBaseline))};
}

// Places the labels so that no two texts overlap, nor a label and a text in
// `taken`. Bodies closer than kGroupGap form groups; each group is placed from
// its middle outwards, so that it spreads both ways and keeps the bodies'
// order. Each label takes the first free place of: its body's longitude at
// each level in turn, then the longitude turned by kTurnStep, 2 kTurnStep, ...
// away from the group's middle first. A label that finds no free place (more
// bodies in one place than the ring can hold) stays at its longitude.
void placeLabels(const Geometry& g, std::vector<Label>& labels, std::vector<Box> taken) {
    const std::size_t n = labels.size();
    std::vector<std::size_t> byLongitude(n);
    for (std::size_t i = 0; i < n; ++i)
        byLongitude[i] = i;
    std::sort(byLongitude.begin(), byLongitude.end(), [&](std::size_t a, std::size_t b) {
        return labels[a].longitude < labels[b].longitude;
    });
    auto gapBefore = [&](std::size_t i) {
        return normalizeDegrees(labels[byLongitude[i]].longitude -
                                labels[byLongitude[(i + n - 1) % n]].longitude);
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (gapBefore(i) > gapBefore(first))
            first = i;
    std::rotate(byLongitude.begin(), byLongitude.begin() + static_cast<std::ptrdiff_t>(first),
                byLongitude.end());

    // Each label with the way it turns first: away from its group's middle.
    std::vector<std::pair<std::size_t, double>> order;
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && normalizeDegrees(labels[byLongitude[end]].longitude -
                                           labels[byLongitude[end - 1]].longitude) < kGroupGap)
            ++end;
        const std::size_t middle = start + (end - start - 1) / 2;
        for (std::size_t k = 0; k < end - start; ++k) {
            const std::size_t step = (k + 1) / 2;
            if (k % 2 == 1)
                order.emplace_back(byLongitude[middle + step], 1.0);
            else
                order.emplace_back(byLongitude[middle - step], -1.0);
        }
        start = end;
    }

    for (const auto& [index, away] : order) {
        Label& label = labels[index];
        auto boxes = [&](const Label& at) {
            const auto name = namePoint(g, at);
            const auto degree = degreePoint(g, at);
            return std::array<Box, 2>{textBox(name.x, name.y, kNameHeight, at.name),
                                      textBox(degree.x, degree.y, kDegreeHeight, at.degree)};
        };
        auto fits = [&](const Label& at) {
            for (const Box& box : boxes(at)) {
                if (!insideLabelRing(box))
                    return false;
                for (const Box& other : taken)
                    if (box.overlaps(other))
                        return false;
            }
            return true;
        };
        const double longitude = label.longitude;
        bool placed = false;
        for (double turn = 0; turn <= kMaxTurn && !placed; turn += kTurnStep) {
            for (double sign : {away, -away}) {
                for (int level = 0; level < kLevels && !placed; ++level) {
                    Label at = label;
                    at.longitude = longitude + sign * turn;
                    at.level = level;
                    if (fits(at)) {
                        label = at;
                        placed = true;
                    }
                }
                if (turn == 0 || placed)
                    break;
            }
        }
        for (const Box& box : boxes(label))
            taken.push_back(box);
    }
}

std::string degreeText(double longitude, bool retrograde) {
    long minutes = static_cast<long>(std::floor(normalizeDegrees(longitude) * 60.0));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld%s", (minutes / 60) % 30, minutes % 60,
                  retrograde ? " R" : "");
    return buffer;
}

} // namespace

std::string wheelPicture(const ChartData& chart) {
    WmfWriter w(kWidth, kHeight, kUnitsPerInch);
    const std::uint32_t black = WmfWriter::rgb(0, 0, 0);
    const int penBlack = w.createPen(WmfWriter::SolidPen, 1, black);
    const int penAngle = w.createPen(WmfWriter::SolidPen, 3, black);
    const int penHard = w.createPen(WmfWriter::SolidPen, 1, WmfWriter::rgb(210, 40, 40));
    const int penSoft = w.createPen(WmfWriter::SolidPen, 1, WmfWriter::rgb(40, 90, 220));
    const int penNone = w.createPen(WmfWriter::NullPen, 0, black);
    const int brushWhite = w.createBrush(WmfWriter::SolidBrush, WmfWriter::rgb(255, 255, 255));
    const int brushPanel = w.createBrush(WmfWriter::SolidBrush, WmfWriter::rgb(245, 242, 230));
    const int brushNone = w.createBrush(WmfWriter::NullBrush, black);
    const int fontMedium = w.createFont(kNameHeight, 400, "Arial");
    const int fontSmall = w.createFont(kDegreeHeight, 400, "Arial");
    const int fontTitle = w.createFont(18, 700, "Arial");
    const int fontPanel = w.createFont(16, 400, "Arial");
    const int fontFixed = w.createFont(15, 400, "Courier New", true);
    const int objects[] = {penBlack,   penAngle,   penHard,   penSoft,    penNone,
                           brushWhite, brushPanel, brushNone, fontMedium, fontSmall,
                           fontTitle,  fontPanel,  fontFixed};

    w.setBackgroundTransparent();
    w.selectObject(penNone);
    w.selectObject(brushWhite);
    w.rectangle(0, 0, kWidth, kHeight);

    const Geometry g(chart.houses.ascendant);
    w.selectObject(penBlack);
    w.selectObject(brushNone);
    for (int r : {kOuterRadius, kSignRadius, kAspectRadius})
        w.ellipse(kCentreX - r, kCentreY - r, kCentreX + r, kCentreY + r);

    // Sign ring: boundaries, five-degree ticks and the sign names.
    for (int d = 0; d < 360; d += 5) {
        double inner = d % 30 == 0 ? kSignRadius : kSignRadius + (d % 10 == 0 ? 8 : 5);
        auto a = g.at(inner, d);
        auto b = g.at(d % 30 == 0 ? kOuterRadius : kSignRadius, d);
        w.polyline({a, b});
    }
    w.selectObject(fontMedium);
    w.setTextAlign(WmfWriter::AlignCentre | WmfWriter::AlignBaseline);
    for (int s = 0; s < 12; ++s) {
        auto p = g.at((kOuterRadius + kSignRadius) / 2.0, s * 30 + 15);
        w.setTextColour(elementColour(s));
        w.textOut(p.x, p.y + 6, signAbbreviation(s));
    }

    // House cusps, the Ascendant and Midheaven drawn heavier, and numbers.
    w.setTextColour(black);
    std::vector<Box> houseNumbers;
    if (chart.hasHouses) {
        w.selectObject(fontSmall);
        for (int h = 0; h < 12; ++h) {
            double cusp = chart.houses.cusps[static_cast<std::size_t>(h)];
            w.selectObject(h == 0 || h == 9 ? penAngle : penBlack);
            w.polyline({g.at(kAspectRadius, cusp), g.at(kSignRadius, cusp)});
            double next = chart.houses.cusps[static_cast<std::size_t>((h + 1) % 12)];
            auto p = g.at(kHouseNumberRadius, cusp + normalizeDegrees(next - cusp) / 2.0);
            const std::string number = std::to_string(h + 1);
            w.textOut(p.x, p.y + 5, number);
            houseNumbers.push_back(textBox(p.x, p.y + 5, kDegreeHeight, number));
        }
    } else {
        w.selectObject(penAngle);
        w.polyline({g.at(kAspectRadius, chart.houses.ascendant),
                    g.at(kSignRadius, chart.houses.ascendant)});
        w.polyline({g.at(kAspectRadius, chart.houses.midheaven),
                    g.at(kSignRadius, chart.houses.midheaven)});
    }

    // Aspect lines between the bodies' points on the inner circle.
    for (const Aspect& a : findAspects(chart)) {
        if (a.kind == AspectKind::Conjunction)
            continue;
        bool hard = a.kind == AspectKind::Opposition || a.kind == AspectKind::Square;
        w.selectObject(hard ? penHard : penSoft);
        w.polyline({g.at(kAspectRadius, chart.bodies[a.first].position.longitude),
                    g.at(kAspectRadius, chart.bodies[a.second].position.longitude)});
    }

    // Bodies: a tick at the true longitude, the name and the degree where
    // placeLabels puts them, joined to the tick by a thin line.
    std::vector<Label> labels;
    for (const BodyPoint& p : chart.bodies) {
        Label label;
        label.longitude = p.position.longitude;
        label.name = bodyInfo(p.body).label;
        label.degree = degreeText(p.position.longitude, p.position.speed < 0);
        labels.push_back(label);
    }
    placeLabels(g, labels, houseNumbers);
    w.selectObject(penBlack);
    for (std::size_t i = 0; i < chart.bodies.size(); ++i) {
        const BodyPoint& p = chart.bodies[i];
        const Label& label = labels[i];
        double lon = p.position.longitude;
        w.polyline(
            {g.at(kSignRadius, lon), g.at(kTickEnd, lon), g.at(kConnectorEnd, label.longitude)});
        bool retrograde = p.position.speed < 0;
        w.setTextColour(retrograde ? WmfWriter::rgb(190, 0, 0) : WmfWriter::rgb(20, 20, 110));
        w.selectObject(fontMedium);
        const auto name = namePoint(g, label);
        w.textOut(name.x, name.y, label.name);
        w.selectObject(fontSmall);
        const auto degree = degreePoint(g, label);
        w.textOut(degree.x, degree.y, label.degree);
    }

    // Side panel.
    w.selectObject(penBlack);
    w.selectObject(brushPanel);
    w.rectangle(kPanelLeft, 20, kPanelRight, kHeight - 20);
    w.setTextAlign(WmfWriter::AlignLeft | WmfWriter::AlignBaseline);
    w.setTextColour(black);
    int y = 50;
    auto line = [&](const std::string& text, int font, int step) {
        w.selectObject(font);
        w.textOut(kPanelText, y, text);
        y += step;
    };
    const ChartRequest& request = chart.request;
    line(programTitle(), fontTitle, 28);
    line(momentText(chart), fontPanel, 22);
    line(zoneText(request.moment), fontPanel, 22);
    line(placeText(request.moment), fontPanel, 22);
    line(chart.hasHouses ? std::string(houseSystemName(request.houseSystem)) + " houses"
                         : std::string("No houses"),
         fontPanel, 22);
    line(request.sidereal ? "Sidereal (Fagan-Bradley)" : "Tropical zodiac", fontPanel, 22);
    if (!chart.notes.empty())
        line("Moshier theory", fontPanel, 22);
    if (!chart.houseNote.empty())
        line("Porphyry houses shown", fontPanel, 22);

    // The positions as a table, each part in its own column, so that they
    // line up whether or not the player finds a fixed-pitch face.
    y += 12;
    w.selectObject(fontFixed);
    auto position = [&](const std::string& name, double longitude, bool retrograde) {
        const ZodiacPosition z = zodiacPosition(longitude);
        char minutes[8];
        std::snprintf(minutes, sizeof minutes, "%02d", z.minutes);
        w.textOut(kPanelText, y, name);
        w.setTextAlign(WmfWriter::AlignRight | WmfWriter::AlignBaseline);
        w.textOut(kPanelText + kDegreesEnd, y, std::to_string(z.degrees));
        w.setTextAlign(WmfWriter::AlignLeft | WmfWriter::AlignBaseline);
        w.textOut(kPanelText + kSignColumn, y, signAbbreviation(z.sign));
        w.textOut(kPanelText + kMinutesColumn, y, minutes);
        if (retrograde)
            w.textOut(kPanelText + kRetrogradeColumn, y, "R");
        y += 20;
    };
    for (const BodyPoint& p : chart.bodies)
        position(bodyInfo(p.body).name, p.position.longitude, p.position.speed < 0);
    position("Ascendant", chart.houses.ascendant, false);
    position("Midheaven", chart.houses.midheaven, false);

    for (int index : objects)
        w.deleteObject(index);
    return w.finish();
}

} // namespace nivor::engine
