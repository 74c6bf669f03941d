/*
 * Runs one request from the command-line arguments to the output it asks for. run checks the
 * arguments and the switch file's name, reads and parses the file, computes the whole output in
 * memory and only then hands the files to OutputFiles, so a computing error stops the run before
 * commit writes anything. computeRequest sets up the ephemeris for the span the request needs,
 * computes the chart and builds the listing and, when asked for, the picture. runEngine turns
 * every exception derived from std::exception into exit code 1 and a one-line message.
 */
#include "engine.h"

#include <new>

#include "chart.h"
#include "engine_error.h"
#include "ephemeris.h"
#include "listings.h"
#include "switch_file.h"
#include "wheel_picture.h"
#include "work_folder.h"

namespace nivor::engine {

namespace {

// Puts a CR before every LF; the extra reserve guesses about one line end per 32 characters.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string listingText(const ChartData& chart, const Ephemeris& ephemeris) {
    const ChartRequest& request = chart.request;
    // Without any listing asked for, the plain chart listing is the output.
    if (request.listings.empty())
        return chartListing(chart);
    std::string out;
    for (Listing listing : request.listings) {
        // Adds a line end between listings, in the order the request lists them; a listing that
        // ends with its own line end is then followed by an empty line.
        if (!out.empty())
            out += "\n";
        switch (listing) {
        case Listing::AspectList:
            out += aspectListListing(chart);
            break;
        case Listing::AspectGrid:
            out += aspectGridListing(chart);
            break;
        case Listing::Influence:
            out += influenceListing(chart);
            break;
        case Listing::Horizon:
            out += horizonListing(chart, ephemeris);
            break;
        case Listing::RiseSet:
            out += riseSetListing(chart, ephemeris);
            break;
        case Listing::TextWheel:
            out += textWheelListing(chart, request.wheelRows);
            break;
        }
    }
    return out;
}

RunResult run(const std::vector<std::string>& arguments, const std::string& currentFolder) {
    if (arguments.size() != 2 || arguments[0] != "-i")
        throw EngineError("usage: astrolog.exe -i SWITCHFILE");
    const std::string& name = arguments[1];
    checkPlainFileName(name, "switch file");
    const std::string folder = workingFolder(currentFolder);
    const ChartRequest request = parseSwitchFile(readSmallFile(folder + "/" + name, name), name);
    RequestOutput output = computeRequest(request);

    RunResult result;
    OutputFiles files(folder);
    // Without an output file the listing goes to standard output, which main writes after the run
    // succeeds.
    if (request.outputFile)
        files.add(*request.outputFile, std::move(output.listing));
    else
        result.standardOutput = std::move(output.listing);
    // The picture is written only when both the metafile switch and a picture file name are given,
    // the same test computeRequest uses to build it.
    if (request.metafile && request.pictureFile)
        files.add(*request.pictureFile, std::move(output.picture));
    files.commit();
    return result;
}

} // namespace

RequestOutput computeRequest(const ChartRequest& request) {
    const Ephemeris ephemeris(firstUtNeeded(request), lastUtNeeded(request), request.sidereal);
    // When the rise-and-set listing is the only one asked for, computeChart gets false as its
    // third argument.
    const bool riseSetOnly =
        request.listings.size() == 1 && request.listings[0] == Listing::RiseSet;
    const ChartData chart = computeChart(request, ephemeris, !riseSetOnly);
    RequestOutput output;
    output.listing = withCrLf(listingText(chart, ephemeris));
    if (request.metafile && request.pictureFile)
        output.picture = wheelPicture(chart);
    return output;
}

RunResult runEngine(const std::vector<std::string>& arguments, const std::string& currentFolder) {
    RunResult failed;
    failed.exitCode = 1;
    try {
        return run(arguments, currentFolder);
    } catch (const EngineError& error) {
        failed.errorMessage = error.what();
    } catch (const std::bad_alloc&) {
        failed.errorMessage = "out of memory";
    } catch (const std::exception& error) {
        failed.errorMessage = std::string("internal error: ") + error.what();
    }
    return failed;
}

} // namespace nivor::engine
