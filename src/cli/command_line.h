#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nivor {

// What the command line asks for, decided before any window or application
// object exists.
struct StartRequest {
    enum class Kind {
        Desktop, // no arguments: the desktop program
        Batch,   // two file names: convert `input` into `output`
        Help,    // -h, --help: the usage on standard output
        Version, // -v, --version: "nivor VERSION" on standard output
        Date,    // --date [WHEN]: the Thelemic date of WHEN on standard output
        Hours,   // --hours [WHEN]: the planetary hours of WHEN's day (or a calendar)
        Misuse,  // anything else: `problem` and the usage on standard error
    };
    Kind kind = Kind::Desktop;
    QString input;
    QString output;
    QString problem;   // for Misuse: what was wrong ("unknown option '-x'")
    bool utf8 = false; // Batch: --utf8, the output in UTF-8

    // Date: WHEN (empty for now), the output form, and the place for this run.
    QString when;
    bool json = false;
    bool symbols = false;
    std::optional<QString> zone;
    std::optional<QString> longitude;
    std::optional<QString> latitude;

    // Hours: with `ics`, the hours of `days` planetary days from WHEN's are
    // written into that iCalendar file instead of printed.
    int days = 1;
    std::optional<QString> ics;
};

// Reads the arguments after the program's name. An argument that starts with
// "-" is an option ("--" ends the options); a file whose name starts with "-"
// is given as "./-name", and "-" alone is a file name (standard output as the
// output). --help wins over --version, and both over everything else. --date
// takes at most one WHEN ("--date WHEN" or "--date=WHEN"); --json, --symbols,
// --zone, --longitude and --latitude belong to --date, --utf8 to a conversion.
// --hours takes WHEN as --date does, with --json, --zone, --longitude and
// --latitude, and --ics FILE with --days N (1 to 366, with --ics only).
StartRequest ParseCommandLine(const QStringList& arguments);

// The usage text, ending in a line end.
QString UsageText();

// Whether the windows have somewhere to go: an X or Wayland display is named,
// or QT_QPA_PLATFORM names a platform that needs neither (such as
// "offscreen").
bool DisplayAvailable();

// What a start without a display that asks for the desktop program says on
// standard error, as one line.
inline constexpr const char* kNoDisplayLine =
    "nivor: no display; to convert a file without one: nivor IN.csv OUT.csv";

// Exit statuses of the command line itself.
inline constexpr int kExitMisuse = 2;

// The most planetary days one calendar file holds.
inline constexpr int kMaxCalendarDays = 366;

} // namespace nivor
