#pragma once

#include <vector>

#include "chart.h"

namespace nivor::engine {

enum class AspectKind { Conjunction, Opposition, Square, Trine, Sextile };
constexpr int kAspectKindCount = 5;

struct AspectDefinition {
    const char* name;         // "square"
    const char* abbreviation; // "Squ"
    double angle;             // degrees
    double orb;               // largest orb allowed, degrees
    double influence;         // weight in the influence table
};
const AspectDefinition& aspectDefinition(AspectKind kind);

struct Aspect {
    std::size_t first = 0; // indexes into ChartData::bodies, first < second
    std::size_t second = 0;
    AspectKind kind = AspectKind::Conjunction;
    double orb = 0;        // degrees from exact, never negative
    bool applying = false; // the orb is shrinking
    double power = 0;      // 1 exact, 0 at the edge of the orb
};

// Aspects between every pair of the chart's bodies, strongest first.
std::vector<Aspect> findAspects(const ChartData& chart);

} // namespace nivor::engine
