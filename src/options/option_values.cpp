#include "options/option_values.h"

#include <utility>

namespace nivor {

namespace {

// The one hints switch of the program. It lives here rather than in a window so
// that loading the settings and ResetToDefaults can apply it before (and
// without) any window; the windows install the handler that shows or hides
// their tooltips. Everything runs on the one user-interface thread.
struct HintsSwitch {
    bool show = true;
    std::function<void(bool)> handler;
};

HintsSwitch& Hints() {
    static HintsSwitch hints;
    return hints;
}

} // namespace

void OptionValues::ResetToDefaults() {
    // The choices only: the place stays.
    static_cast<OptionChoices&>(*this) = OptionChoices{};
    YearWord = nivor::YearWord::Anno;         // a fresh start has An
    YearFormat = nivor::YearFormat::AllRoman; // a fresh start has iv5
    ApplyShowHints(Hints);
}

int IndexFromStored(int stored, int itemCount) {
    if (stored < -1) {
        return -1;
    }
    if (stored > itemCount - 1) {
        return itemCount - 1;
    }
    return stored;
}

void SetShowHintsHandler(std::function<void(bool)> handler) {
    Hints().handler = std::move(handler);
}

void ApplyShowHints(bool show) {
    HintsSwitch& hints = Hints();
    hints.show = show;
    if (hints.handler) {
        hints.handler(show);
    }
}

bool ShowHints() {
    return Hints().show;
}

} // namespace nivor
