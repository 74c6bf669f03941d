// libFuzzer target for the rise and set listing reader. The first input byte
// picks the locale (month or day first, with or without the engine's date-order
// switch), the rest is the listing, read as the day listing and as the
// next-day listing. Besides crashes and sanitizer reports it checks that
//  - a day listing that completes marks a field only for a Sun or Moon line;
//  - the next-day reader either raises the conversion error or completes.
#include "hours/rise_set_reader.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class QuietMessages : public nivor::UserMessages {
public:
    void ShowMessage(const std::string&) override { ++shown; }
    void ShowError(const std::string&) override { ++shown; }
    int shown = 0;
};

nivor::ListingLocale LocaleFor(std::uint8_t choice) {
    nivor::ListingLocale locale;
    locale.currentYear = 2025;
    if (choice & 1) {
        locale.format.ShortDateFormat = "d/M/yyyy";
        locale.format.DateSeparator = (choice & 4) ? '.' : '/';
    }
    locale.dateOrderSwitch = (choice & 2) ? "=Yd" : "_Yd";
    return locale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const nivor::ListingLocale locale = LocaleFor(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> lines = nivor::SplitLines(text);

    bool sunOrMoon = false;
    for (const std::string& line : lines) {
        const std::optional<nivor::ListingEvent> event =
            nivor::ReadListingLine(nivor::PlainListingLine(line));
        sunOrMoon = sunOrMoon || (event && (event->Body == "Sun" || event->Body == "Moon"));
    }

    nivor::RiseSetTimes times;
    QuietMessages messages;
    const nivor::ReadOutcome outcome = nivor::ReadDayListing(lines, locale, times, messages);
    const bool anyGiven = times.SunNadir || times.SunRise || times.SunZenith || times.SunSet ||
                          times.MoonNadir || times.MoonRise || times.MoonZenith || times.MoonSet;
    Check(sunOrMoon || !anyGiven);
    Check((outcome == nivor::ReadOutcome::Stopped) == (messages.shown == 1));
    Check(messages.shown <= 1);

    try {
        nivor::ReadNextDayListing(lines, locale, times);
    } catch (const nivor::Error&) {
        // a line that does not convert ends the command: allowed
    }
    return 0;
}
