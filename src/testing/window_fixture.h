#pragma once

// A work folder for window tests: a temporary current folder with astrolog/,
// the fake engine as ./astrolog.exe writing a fixed chart listing, a settings
// file path inside the folder, a recorder for messages, and program contexts
// over them (US formats, as the C locale gives).

#include "testing/fake_engine.h"
#include "testing/recording_messages.h"
#include "cli/program_context.h"

#include <deque>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace nivor::testing {

// Sun at 6 Taurus, Moon at 17 Taurus (the degree with a leading blank).
inline const char* const kTaurusChart =
    "Astrolog 7.70 chart for Wed Mar 20, 2024  1:05pm (ST Zone 6.00W) 93:21W 45:05N\r\n"
    "Body  Locat. Ret. Lati. Rul.      House  Rul. Veloc.\r\n"
    "Sun :  6Tau03   + 0:00' (-) [ 8th house] [X] +0.966\r\n"
    "Moon: 17Tau22   + 1:02' (c) [ 8th house] [X] +12.51\r\n";

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class WindowFixture {
public:
    WindowFixture() {
        InstallFakeEngine();
        WriteFileBytes(work.File("fixture-chart.txt"), kTaurusChart);
        chart.emplace("NIVOR_FAKE_CHART", work.File("fixture-chart.txt"));
        exitCode.emplace("NIVOR_FAKE_EXIT", std::nullopt);
    }

    // A fresh context, as one start of the program makes, over the settings
    // file at `path` (the fixture's own by default) and the message recorder.
    ProgramContext& NewContext(const std::string& path = {}) {
        return contexts.emplace_back(path.empty() ? settingsPath : path, FormatSettings{},
                                     messages);
    }

    ScopedWorkFolder work;
    std::string settingsPath = work.File("Nivor.ini");
    RecordingMessages messages;
    std::deque<ProgramContext> contexts;
    std::optional<ScopedEnv> chart;
    std::optional<ScopedEnv> exitCode;
};

} // namespace nivor::testing
