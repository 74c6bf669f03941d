// A stand-in for the bundled engine's serving mode in tests: it speaks the
// engine's framing (handshake, "request N", "answer K" / "error N") and
// answers every request with a fixed chart listing under the name after
// "/os", unless the request's moment line names one of these zones, which
// make it misbehave the way a broken engine could:
//   crash    ends by SIGSEGV while answering
//   hang     never answers
//   garbage  answers with a line that is no frame
//   refuse   gives an error answer ("astrolog.exe: refused")
//   quit     ends with exit code 3 before answering
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

// Under AddressSanitizer a SIGSEGV would be caught and turned into exit code 1;
// the crash case must end by the signal itself, as a crashing engine does.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0";
}

#ifndef NIVOR_VERSION
#define NIVOR_VERSION "0"
#endif

namespace {

const std::string kListing = "Fake chart\r\n\r\nSun :  1Gem17 \r\nMoon: 17Tau05 \r\n";

bool ReadLine(std::string& line) {
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n <= 0) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
}

bool ReadBytes(std::size_t count, std::string& into) {
    into.assign(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(0, into.data() + done, count - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::_exit(1);
        }
        done += static_cast<std::size_t>(n);
    }
}

// The word after "/qb M D Y TIME ST|DT": the zone.
std::string Zone(const std::string& request) {
    const auto start = request.find("/qb ");
    std::size_t at = start + 4;
    for (int word = 0; word < 5 && start != std::string::npos; ++word) {
        at = request.find(' ', at) + 1;
    }
    return start == std::string::npos ? std::string()
                                      : request.substr(at, request.find(' ', at) - at);
}

std::string OutputName(const std::string& request) {
    const auto start = request.find("/os ");
    if (start == std::string::npos) {
        return std::string();
    }
    return request.substr(start + 4, request.find('\r', start) - start - 4);
}

} // namespace

int main() {
    Write(std::string("nivor-engine-serve 1 ") + NIVOR_VERSION + "\n");
    std::string header;
    while (ReadLine(header)) {
        std::string request;
        if (header.rfind("request ", 0) != 0 || !ReadBytes(std::stoul(header.substr(8)), request)) {
            return 1;
        }
        const std::string zone = Zone(request);
        if (zone == "crash") {
            std::raise(SIGSEGV);
        } else if (zone == "hang") {
            for (;;) {
                ::pause();
            }
        } else if (zone == "garbage") {
            Write("garbage\n");
        } else if (zone == "quit") {
            return 3;
        } else if (zone == "refuse") {
            const std::string line = "astrolog.exe: refused";
            Write("error " + std::to_string(line.size()) + "\n" + line);
        } else {
            Write("answer 1\nfile " + std::to_string(kListing.size()) + " " + OutputName(request) +
                  "\n" + kListing);
        }
    }
    return 0;
}
