/*
 * Finds the aspects between a chart's bodies and turns them into three listings: a list with the
 * strongest first, a grid, and an influence table. Each listing calls findAspects afresh on the
 * same ChartData, then maps every Aspect back to chart.bodies through its first and second
 * indexes. Static tables give each aspect's angle, orb and influence weight, and each body's
 * weight, rulerships and exaltation. The body tables are indexed by the Body value, so their rows
 * must follow that enum's order.
 */
#include "aspects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "angles.h"
#include "listings.h"

namespace nivor::engine {

namespace {

// Rows are in AspectKind order, because findAspects casts the row index to the kind. The orbs and
// weights are also spelled out in the texts of aspectListListing and influenceListing, which must
// change along with them.
const AspectDefinition kAspects[kAspectKindCount] = {
    {"conjunction", "Con", 0, 8, 3.0}, {"opposition", "Opp", 180, 8, 2.5},
    {"square", "Squ", 90, 7, 2.0},     {"trine", "Tri", 120, 7, 2.0},
    {"sextile", "Sex", 60, 5, 1.5},
};

// Weight of each body in the influence table, in body order.
const double kBodyWeights[kBodyCount] = {4, 4,   3,   3,   3,   2,   2,   1, 1,
                                         1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1};

// Signs each body rules and is exalted in (-1: none), traditional and modern
// rulers together.
struct Dignity {
    int rules[2];
    int exalted;
};
// Sign numbers run from 0 (Aries) to 11, and -1 marks "none". Every row after Pluto is empty, so
// those bodies always score 0 for their sign.
const Dignity kDignities[kBodyCount] = {
    {{4, -1}, 0},   // Sun: Leo; Aries
    {{3, -1}, 1},   // Moon: Cancer; Taurus
    {{2, 5}, 5},    // Mercury: Gemini, Virgo; Virgo
    {{1, 6}, 11},   // Venus: Taurus, Libra; Pisces
    {{0, 7}, 9},    // Mars: Aries, Scorpio; Capricorn
    {{8, 11}, 3},   // Jupiter: Sagittarius, Pisces; Cancer
    {{9, 10}, 6},   // Saturn: Capricorn, Aquarius; Libra
    {{10, -1}, -1}, // Uranus: Aquarius
    {{11, -1}, -1}, // Neptune: Pisces
    {{7, -1}, -1},  // Pluto: Scorpio
    {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1},
    {{-1, -1}, -1}, {{-1, -1}, -1}, {{-1, -1}, -1},
};

// Gives the shorter arc between two longitudes, from 0 to 180. For example, 350 and 10 give a
// normalised 340, so the result is 20.
double separation(double a, double b) {
    double d = std::fabs(normalizeDegrees(a - b));
    return d > 180 ? 360 - d : d;
}

std::string orbText(double orb) {
    // Truncates to whole minutes, so 2.5 gives "2:30'".
    long minutes = static_cast<long>(orb * 60.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld'", minutes / 60, minutes % 60);
    return buffer;
}

// Pads on the right only; text longer than width is kept whole.
std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// Each ruled sign adds 3, and the sign opposite it (detriment) takes away 1; exaltation adds 2,
// and the sign opposite it (fall) takes away 1. Mercury in Virgo scores 3 + 2 = 5, while in Pisces
// it scores -1 - 1 = -2.
double signScore(Body body, double longitude) {
    int sign = static_cast<int>(normalizeDegrees(longitude) / 30.0);
    const Dignity& d = kDignities[static_cast<int>(body)];
    double score = 0;
    for (int ruled : d.rules) {
        if (ruled < 0)
            continue;
        if (sign == ruled)
            score += 3;
        if (sign == (ruled + 6) % 12)
            score -= 1;
    }
    if (d.exalted >= 0) {
        if (sign == d.exalted)
            score += 2;
        if (sign == (d.exalted + 6) % 12)
            score -= 1;
    }
    return score;
}

// House 0 means the chart has no houses. Houses 1, 4, 7 and 10 count as angular, 2, 5, 8 and 11 as
// succedent, and the rest as cadent.
double houseScore(int house) {
    if (house <= 0)
        return 0;
    switch ((house - 1) % 3) {
    case 0:
        return 3; // angular
    case 1:
        return 1.5; // succedent
    default:
        return 0.5; // cadent
    }
}

} // namespace

const AspectDefinition& aspectDefinition(AspectKind kind) {
    return kAspects[static_cast<int>(kind)];
}

std::vector<Aspect> findAspects(const ChartData& chart) {
    std::vector<Aspect> aspects;
    const auto& bodies = chart.bodies;
    constexpr double kStep = 0.01; // days, to tell applying from separating
    // Each unordered pair is visited once, with j > i, which is what keeps first < second.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (std::size_t j = i + 1; j < bodies.size(); ++j) {
            const EclipticPosition& a = bodies[i].position;
            const EclipticPosition& b = bodies[j].position;
            double now = separation(a.longitude, b.longitude);
            // The positions are moved on by speed × kStep; if the orb is smaller after that step,
            // the aspect is applying. An orb that stays the same counts as separating.
            double later = separation(a.longitude + a.speed * kStep, b.longitude + b.speed * kStep);
            // The orb windows (0–8, 55–65, 83–97, 113–127, 172–180) do not overlap, so a pair
            // yields at most one aspect.
            for (int k = 0; k < kAspectKindCount; ++k) {
                const AspectDefinition& def = kAspects[k];
                double orb = std::fabs(now - def.angle);
                if (orb > def.orb)
                    continue;
                Aspect aspect;
                aspect.first = i;
                aspect.second = j;
                aspect.kind = static_cast<AspectKind>(k);
                aspect.orb = orb;
                aspect.applying = std::fabs(later - def.angle) < orb;
                // For example, a square 2 degrees from exact has power 1 - 2/7 ≈ 0.71.
                aspect.power = 1.0 - orb / def.orb;
                aspects.push_back(aspect);
            }
        }
    }
    // A stable sort keeps aspects of equal power in pair order.
    std::stable_sort(aspects.begin(), aspects.end(),
                     [](const Aspect& x, const Aspect& y) { return x.power > y.power; });
    return aspects;
}

std::string aspectListListing(const ChartData& chart) {
    std::string out = "Aspect list for " + momentText(chart) + ", strongest first\n";
    out += "Orbs: conjunction and opposition 8, square and trine 7, sextile 5 degrees; power is "
           "1 when exact and 0 at the edge of the orb.\n\n";
    auto aspects = findAspects(chart);
    int number = 0;
    for (const Aspect& a : aspects) {
        const AspectDefinition& def = aspectDefinition(a.kind);
        char line[160];
        std::snprintf(line, sizeof line, "%3d: %-10s %-11s %-10s orb %7s %-10s power %4.2f",
                      ++number, bodyInfo(chart.bodies[a.first].body).name, def.name,
                      bodyInfo(chart.bodies[a.second].body).name, orbText(a.orb).c_str(),
                      a.applying ? "applying" : "separating", a.power);
        out += line;
        out += "\n";
    }
    if (aspects.empty())
        out += "No aspects.\n";
    return out;
}

std::string aspectGridListing(const ChartData& chart) {
    const auto& bodies = chart.bodies;
    const std::size_t n = bodies.size();
    // The cells point into the local aspects vector, so they are valid only inside this function.
    // Each aspect fills both cells of its pair, which makes the grid symmetric.
    std::vector<std::vector<const Aspect*>> cell(n, std::vector<const Aspect*>(n, nullptr));
    auto aspects = findAspects(chart);
    for (const Aspect& a : aspects) {
        cell[a.first][a.second] = &a;
        cell[a.second][a.first] = &a;
    }
    std::string out = "Aspect grid: each cell holds the aspect and its orb in whole degrees, "
                      "a for applying, s for separating;\nthe diagonal holds each body's sign "
                      "and degree.\n\n";
    std::string header = "     ";
    for (const BodyPoint& p : bodies)
        header += "|" + padded(std::string(bodyInfo(p.body).label).substr(0, 3), 3);
    out += header + "|\n";
    std::string rule = "-----";
    for (std::size_t i = 0; i < n; ++i)
        rule += "+---";
    rule += "+\n";
    out += rule;
    for (std::size_t i = 0; i < n; ++i) {
        std::string top = padded(bodyInfo(bodies[i].body).label, 5);
        std::string bottom(5, ' ');
        for (std::size_t j = 0; j < n; ++j) {
            std::string t = "   ";
            std::string b = "   ";
            // For a diagonal cell, "16Lib17" gives "Lib" above and "16d" below.
            if (i == j) {
                std::string position = formatZodiac(bodies[i].position.longitude);
                t = position.substr(2, 3);
                b = position.substr(0, 2) + "d";
            } else if (cell[i][j]) {
                const Aspect& a = *cell[i][j];
                t = aspectDefinition(a.kind).abbreviation;
                char orb[8];
                // The orb is truncated to whole degrees; it is at most 8, so two columns are
                // enough.
                std::snprintf(orb, sizeof orb, "%2d%c", static_cast<int>(a.orb),
                              a.applying ? 'a' : 's');
                b = orb;
            }
            top += "|" + t;
            bottom += "|" + b;
        }
        out += top + "|\n" + bottom + "|\n" + rule;
    }
    return out;
}

std::string influenceListing(const ChartData& chart) {
    const auto& bodies = chart.bodies;
    auto aspects = findAspects(chart);
    std::vector<double> sign(bodies.size()), house(bodies.size()), aspect(bodies.size()),
        total(bodies.size());
    // An aspect adds to both of its bodies, each scaled by the other body's weight over 4. An
    // exact conjunction with the Sun therefore adds 3 × 1 × 4 / 4 = 3 to the other body.
    for (const Aspect& a : aspects) {
        double weight = aspectDefinition(a.kind).influence * a.power;
        aspect[a.first] += weight * kBodyWeights[static_cast<int>(bodies[a.second].body)] / 4.0;
        aspect[a.second] += weight * kBodyWeights[static_cast<int>(bodies[a.first].body)] / 4.0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        sign[i] = signScore(bodies[i].body, bodies[i].position.longitude);
        house[i] = houseScore(bodies[i].house);
        total[i] = kBodyWeights[static_cast<int>(bodies[i].body)] + sign[i] + house[i] + aspect[i];
        // Only positive totals enter the sum, and each share uses the same floor of 0. So when the
        // sum is positive, the shares add up to 100%.
        sum += std::max(total[i], 0.0);
    }
    std::string out =
        "Influence table: each body's score is the sum of\n"
        "  body:   Sun and Moon 4; Mercury, Venus and Mars 3; Jupiter and Saturn 2; Uranus,\n"
        "          Neptune, Pluto and the North Node 1; Chiron, the asteroids and Lilith 0.5\n"
        "  sign:   +3 in a sign it rules, +2 where exalted, -1 in detriment or fall\n"
        "  house:  +3 angular, +1.5 succedent, +0.5 cadent (nothing without houses)\n"
        "  aspects: for each aspect its weight (conjunction 3, opposition 2.5, square and\n"
        "          trine 2, sextile 1.5) times its power times the other body's weight / 4\n\n";
    out += "Body        Body   Sign  House Aspects   Total  Share Rank\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // A rank is 1 plus the number of bodies that score higher, or score the same and come
        // earlier. Every body therefore gets a distinct rank from 1 to n.
        int rank = 1;
        for (std::size_t j = 0; j < bodies.size(); ++j)
            if (total[j] > total[i] || (total[j] == total[i] && j < i))
                ++rank;
        char line[160];
        std::snprintf(line, sizeof line, "%-10s %5.1f %+6.1f %6.1f %7.2f %7.2f %5.1f%% %4d",
                      bodyInfo(bodies[i].body).name, kBodyWeights[static_cast<int>(bodies[i].body)],
                      sign[i], house[i], aspect[i], total[i],
                      sum > 0 ? 100.0 * std::max(total[i], 0.0) / sum : 0.0, rank);
        out += line;
        out += "\n";
    }
    return out;
}

} // namespace nivor::engine
