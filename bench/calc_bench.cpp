// Click-to-text time of the Calculate command with the bundled engine: the
// main window on Qt's offscreen platform, a click on the Calculate button, and
// the time until the click handler has laid out the new Thelemic date (the
// waiting text painted, the engine run, its listing read, the result shown).
// For comparison, the bare engine run on the same switch file.
//
//   calc_bench [RUNS] [ENGINE]
//
// RUNS defaults to 200; ENGINE to astrolog.exe in the build's bin/ folder.
// Prints the median, the fastest and the slowest of each.

#include "app/main_window.h"
#include "app/message_boxes.h"
#include "cli/program_context.h"
#include "platform/process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Stats {
    double median;
    double fastest;
    double slowest;
};

Stats Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.front(), ms.back()};
}

void Print(const char* what, const Stats& s, int runs) {
    std::printf("%-28s median %7.2f ms   fastest %7.2f ms   slowest %7.2f ms   (%d runs)\n", what,
                s.median, s.fastest, s.slowest, runs);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::filesystem::path engine = std::filesystem::absolute(
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::path(nivor::ProgramFolder()) / "../bin/astrolog.exe");
    if (!std::filesystem::exists(engine)) {
        std::fprintf(stderr, "calc_bench: no engine at %s\n", engine.c_str());
        return 2;
    }

    // A scratch working folder with astrolog/ and the engine as ./astrolog.exe.
    std::string pattern = (std::filesystem::temp_directory_path() / "nivor-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "calc_bench: cannot make a temporary folder\n");
        return 2;
    }
    const std::filesystem::path work = pattern;
    std::filesystem::create_directory(work / "astrolog");
    std::filesystem::create_symlink(engine, work / "astrolog.exe");
    std::filesystem::current_path(work);

    int status = 0;
    {
        nivor::MessageBoxes boxes;
        nivor::ProgramContext context((work / "Nivor.ini").string(), nivor::FormatSettings{},
                                      boxes);
        nivor::MainWindow window(context);
        window.show();
        QApplication::processEvents();
        auto* calculate = window.findChild<QToolButton*>(QStringLiteral("calculateButton"));

        std::vector<double> click;
        for (int i = 0; i < runs; ++i) {
            window.ResultField()->clear();
            QElapsedTimer timer;
            timer.start();
            calculate->click();
            click.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (!window.ResultField()->toPlainText().startsWith(QStringLiteral("An "))) {
                std::fprintf(stderr, "calc_bench: no Thelemic date after a click: %s\n",
                             qPrintable(window.ResultField()->toPlainText()));
                status = 1;
                break;
            }
            QApplication::processEvents();
        }

        std::vector<double> bare;
        for (int i = 0; status == 0 && i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const nivor::ProcessResult result =
                nivor::RunHiddenAndWait("astrolog.exe -i input.txt");
            bare.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (!result.started || result.exitCode != 0) {
                std::fprintf(stderr, "calc_bench: the engine failed\n");
                status = 1;
            }
        }
        if (status == 0) {
            Print("Calculate, click to text:", Summarise(click), runs);
            Print("engine run alone:", Summarise(bare), runs);
        }
    }
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(work, ignored);
    return status;
}
