/*
 * Draws a chart as text. A 4 x 4 frame shows the twelve houses, or signs when the chart has none,
 * round a centre panel that spans the middle 2 x 2 boxes. Each box gets a heading and then its
 * bodies. Rows are sized to the tallest box and to at least `rows` lines. Borders go onto a canvas
 * of blank strings, then the box lines and the centred panel lines are written in. Trailing blanks
 * are trimmed and the notes appended.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "angles.h"
#include "listings.h"

namespace nivor::engine {

namespace {

// Box widths of the four columns; with the five borders 79 columns in all.
constexpr int kWidths[4] = {19, 18, 19, 18};

// House (or, without houses, sign) shown in each box of the 4 x 4 frame; 0
// marks the centre panel. House 1 lies left below the Ascendant and the
// houses run counter-clockwise, as on a drawn wheel.
constexpr int kFrame[4][4] = {{11, 10, 9, 8}, {12, 0, 0, 7}, {1, 0, 0, 6}, {2, 3, 4, 5}};

// resize both pads and cuts the label to 4 characters, so "Sun" becomes "Sun " plus a blank, the
// 7-character position and " R" when retrograde: 12 or 14 characters, inside the 18-column boxes.
std::string itemText(const char* label, double longitude, bool retrograde) {
    std::string name(label);
    name.resize(4, ' ');
    return name + " " + formatZodiac(longitude) + (retrograde ? " R" : "");
}

// Cuts text to width and pads only on the left, by half the spare room rounded down: 10 characters
// in 38 columns get 14 blanks. The canvas already holds blanks to the right.
std::string centred(const std::string& text, int width) {
    std::string t = text.substr(0, static_cast<std::size_t>(width));
    int left = (width - static_cast<int>(t.size())) / 2;
    return std::string(static_cast<std::size_t>(left), ' ') + t;
}

} // namespace

std::string textWheelListing(const ChartData& chart, int rows) {
    // What each box holds: a heading line, then its bodies.
    std::vector<std::string> boxes[13];
    // Index 0 of boxes stays unused, so boxes[h] is house or sign h.
    for (int h = 1; h <= 12; ++h) {
        char heading[40];
        if (chart.hasHouses)
            std::snprintf(
                heading, sizeof heading, "House %d: %s", h,
                formatZodiac(chart.houses.cusps[static_cast<std::size_t>(h - 1)]).c_str());
        else
            std::snprintf(heading, sizeof heading, "%s", signName(h - 1));
        boxes[h].push_back(heading);
    }
    // Without houses, a body's box is its sign: longitude 61.3 gives 61.3 / 30 = 2, so box 3.
    auto boxOf = [&](double longitude, int house) {
        return chart.hasHouses ? house : static_cast<int>(normalizeDegrees(longitude) / 30.0) + 1;
    };
    for (const BodyPoint& p : chart.bodies)
        boxes[boxOf(p.position.longitude, p.house)].push_back(
            itemText(bodyInfo(p.body).label, p.position.longitude, p.position.speed < 0));
    // The angles are shown where they are not already a box's cusp.
    if (!chart.hasHouses || std::fabs(chart.houses.ascendant - chart.houses.cusps[0]) > 1e-7)
        boxes[boxOf(chart.houses.ascendant, chart.ascendantHouse)].push_back(
            itemText("Asce", chart.houses.ascendant, false));
    // The Midheaven is compared with the tenth cusp, index 9.
    if (!chart.hasHouses || std::fabs(chart.houses.midheaven - chart.houses.cusps[9]) > 1e-7)
        boxes[boxOf(chart.houses.midheaven, chart.midheavenHouse)].push_back(
            itemText("Midh", chart.houses.midheaven, false));

    const ChartRequest& request = chart.request;
    std::vector<std::string> centre = {
        programTitle(),
        "",
        momentText(chart),
        zoneText(request.moment),
        placeText(request.moment),
        chart.hasHouses ? std::string(houseSystemName(request.houseSystem)) + " houses"
                        : std::string("no houses: one box a sign"),
        zodiacText(request),
    };

    // Rows 1 and 2 only count their side boxes, since the centre cells are 0.
    int heights[4];
    for (int r = 0; r < 4; ++r) {
        heights[r] = rows;
        for (int c = 0; c < 4; ++c)
            if (kFrame[r][c] > 0)
                heights[r] = std::max(heights[r], static_cast<int>(boxes[kFrame[r][c]].size()));
    }
    // The centre panel spans rows 1 and 2 plus the border between them. With rows = 2 that is 2 +
    // 1 + 2 = 5 < 7 lines, so row 2 grows by 2.
    int centreHeight = heights[1] + 1 + heights[2];
    if (centreHeight < static_cast<int>(centre.size()))
        heights[2] += static_cast<int>(centre.size()) - centreHeight;

    // Column borders fall at 0, 20, 39, 59 and 78, giving 79 columns.
    int x[5] = {0};
    for (int c = 0; c < 4; ++c)
        x[c + 1] = x[c] + kWidths[c] + 1;
    int y[5] = {0};
    for (int r = 0; r < 4; ++r)
        y[r + 1] = y[r] + heights[r] + 1;
    std::vector<std::string> canvas(static_cast<std::size_t>(y[4] + 1),
                                    std::string(static_cast<std::size_t>(x[4] + 1), ' '));
    auto put = [&](int row, int column, char c) {
        canvas[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = c;
    };
    // Horizontal borders are drawn first, so the vertical pass can turn each crossing it meets
    // into '+'.
    for (int r = 0; r <= 4; ++r)
        for (int col = 0; col <= x[4]; ++col)
            put(y[r], col, '-');
    for (int c = 0; c <= 4; ++c)
        for (int row = 0; row <= y[4]; ++row)
            put(row, x[c],
                canvas[static_cast<std::size_t>(row)][static_cast<std::size_t>(x[c])] == '-' ? '+'
                                                                                             : '|');
    // Open the centre panel.
    for (int row = y[1] + 1; row < y[3]; ++row)
        for (int col = x[1] + 1; col < x[3]; ++col)
            put(row, col, ' ');

    // Each box's lines start just under its top border and are cut to the column width. heights
    // already holds the longest box, so they never cross the next border.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            int box = kFrame[r][c];
            if (box == 0)
                continue;
            const auto& lines = boxes[box];
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::string text = lines[i].substr(0, static_cast<std::size_t>(kWidths[c]));
                canvas[static_cast<std::size_t>(y[r] + 1) + i].replace(
                    static_cast<std::size_t>(x[c] + 1), text.size(), text);
            }
        }
    }
    // 59 - 20 - 1 = 38 columns: two box widths and the opened border between them.
    int centreWidth = x[3] - x[1] - 1;
    // Integer division leaves an odd spare line below the text. The growth of heights[2] above
    // keeps this offset from going negative.
    int centreTop = y[1] + 1 + (y[3] - y[1] - 1 - static_cast<int>(centre.size())) / 2;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        std::string text = centred(centre[i], centreWidth);
        canvas[static_cast<std::size_t>(centreTop) + i].replace(static_cast<std::size_t>(x[1] + 1),
                                                                text.size(), text);
    }

    std::string out;
    for (std::string& line : canvas) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    std::string notes = notesText(chart, true);
    return out + notes;
}

} // namespace nivor::engine
