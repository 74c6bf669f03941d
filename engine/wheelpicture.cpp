#include "wheelpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "angles.h"
#include "aspects.h"
#include "wmfwriter.h"

namespace nivor::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 1040;
constexpr int kHeight = 800;
constexpr int kUnitsPerInch = 160;
constexpr int kCentreX = 400;
constexpr int kCentreY = 400;
constexpr int kOuterRadius = 380;
constexpr int kSignRadius = 330;      // inner edge of the sign ring
constexpr int kAspectRadius = 170;    // circle that holds the aspect lines
constexpr double kLabelSpacing = 8.0; // degrees between body labels at least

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

// Spreads label longitudes apart so that neighbours keep kLabelSpacing.
std::vector<double> spreadLabels(const std::vector<double>& longitudes) {
    std::size_t n = longitudes.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return longitudes[a] < longitudes[b]; });
    std::vector<double> placed(n);
    for (std::size_t i = 0; i < n; ++i)
        placed[i] = longitudes[order[i]];
    for (int pass = 0; pass < 50 && n > 1; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = (i + 1) % n;
            double gap = placed[j] - placed[i] + (j == 0 ? 360.0 : 0.0);
            if (gap < kLabelSpacing) {
                double push = (kLabelSpacing - gap) / 2.0;
                placed[i] -= push;
                placed[j] += push;
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    std::vector<double> result(n);
    for (std::size_t i = 0; i < n; ++i)
        result[order[i]] = placed[i];
    return result;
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
    const int fontMedium = w.createFont(18, 400, "Arial");
    const int fontSmall = w.createFont(14, 400, "Arial");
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
    if (chart.hasHouses) {
        w.selectObject(fontSmall);
        for (int h = 0; h < 12; ++h) {
            double cusp = chart.houses.cusps[static_cast<std::size_t>(h)];
            w.selectObject(h == 0 || h == 9 ? penAngle : penBlack);
            w.polyline({g.at(kAspectRadius, cusp), g.at(kSignRadius, cusp)});
            double next = chart.houses.cusps[static_cast<std::size_t>((h + 1) % 12)];
            auto p = g.at(kAspectRadius + 14, cusp + normalizeDegrees(next - cusp) / 2.0);
            w.textOut(p.x, p.y + 5, std::to_string(h + 1));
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

    // Bodies: a tick at the true longitude, the name and the degree at a
    // spread-out longitude, joined by a thin line.
    std::vector<double> longitudes;
    for (const BodyPoint& p : chart.bodies)
        longitudes.push_back(p.position.longitude);
    std::vector<double> labels = spreadLabels(longitudes);
    w.selectObject(penBlack);
    for (std::size_t i = 0; i < chart.bodies.size(); ++i) {
        const BodyPoint& p = chart.bodies[i];
        double lon = p.position.longitude;
        w.polyline({g.at(kSignRadius, lon), g.at(kSignRadius - 12, lon),
                    g.at(kSignRadius - 22, labels[i])});
        bool retrograde = p.position.speed < 0;
        w.setTextColour(retrograde ? WmfWriter::rgb(190, 0, 0) : WmfWriter::rgb(20, 20, 110));
        w.selectObject(fontMedium);
        auto name = g.at(kSignRadius - 42, labels[i]);
        w.textOut(name.x, name.y + 6, bodyInfo(p.body).label);
        w.selectObject(fontSmall);
        auto degree = g.at(kSignRadius - 70, labels[i]);
        w.textOut(degree.x, degree.y + 5, degreeText(lon, retrograde));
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
