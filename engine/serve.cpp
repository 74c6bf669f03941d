/*
 * Answers a stream of length-framed requests read from one descriptor, writing one framed reply
 * for each request to another. serve writes a handshake line and then loops: Input::readLine takes
 * a header, requestLength checks that it is "request N", and Input::read takes the N bytes, or
 * skips them when they exceed the size limit. answer then turns the text into an "answer" frame
 * through parseSwitchFile and computeRequest, or into an "error" frame. Input keeps one buffer and
 * position shared by readLine and read, so headers and bodies are consumed from the same stream in
 * order. An out-of-step header, a truncated body or a failed write ends the loop with 1; the input
 * ending before a header returns 0.
 */
#include "serve.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine.h"
#include "engine_error.h"
#include "switch_file.h"

#ifndef NIVOR_ENGINE_VERSION
#define NIVOR_ENGINE_VERSION "0"
#endif

namespace nivor::engine {

namespace {

// A larger request is still read through, so that the stream stays aligned, but it is refused with
// an error frame (see serve).
constexpr std::size_t kMaxRequestBytes = 1u << 20;
// A header line that would grow past this length is Broken, so a stream that has lost its framing
// cannot make the header grow without bound.
constexpr std::size_t kMaxHeaderBytes = 300;
// The file interface names its switch file so in its messages.
constexpr const char* kRequestName = "input.txt";

// Standard input read in blocks; a request is taken whole from it.
class Input {
public:
    explicit Input(int fd) : fd_(fd) {}

    enum class Line { Read, End, Broken };

    // A line without its "\n". End: the input ended before its first byte;
    // Broken: it ended within the line, or the line is too long.
    Line readLine(std::string& line) {
        line.clear();
        for (;;) {
            // When the buffer is used up, fill refills it; if nothing more arrives, a line with no
            // bytes yet is a clean End, and one with bytes is Broken because it never got its
            // "\n".
            if (position_ == buffer_.size() && !fill())
                return line.empty() ? Line::End : Line::Broken;
            const char c = buffer_[position_++];
            if (c == '\n')
                return Line::Read;
            // The check comes before the append, so a line of exactly 300 bytes followed by "\n"
            // is read, while a 301st byte makes it Broken.
            if (line.size() == kMaxHeaderBytes)
                return Line::Broken;
            line += c;
        }
    }

    // The next `count` bytes, appended to `into` unless it is null (then
    // dropped); false when the input ends first.
    bool read(std::size_t count, std::string* into) {
        while (count > 0) {
            if (position_ == buffer_.size() && !fill())
                return false;
            // Each pass copies at most what is left in the buffer: with 1000 bytes buffered and
            // count 5000, 1000 are taken and fill supplies the next block.
            const std::size_t n = std::min(count, buffer_.size() - position_);
            // A null target lets an oversized request be skipped without holding it in memory.
            if (into != nullptr)
                into->append(buffer_, position_, n);
            position_ += n;
            count -= n;
        }
        return true;
    }

private:
    bool fill() {
        // The buffer is grown to 64 KiB for the read and then cut to the bytes received, so
        // buffer_.size() marks the end of valid data for readLine and read.
        buffer_.resize(1 << 16);
        position_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            // An interrupted read is retried; any other error, or end of file, leaves the buffer
            // empty and reports false, which callers treat as the end of input.
            if (n < 0 && errno == EINTR)
                continue;
            buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            return n > 0;
        }
    }

    int fd_;
    std::string buffer_;
    std::size_t position_ = 0;
};

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // write may take only part of the content, so the loop resumes from done; an interruption
        // retries and any other error gives false.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The length of a "request N" header; false for any other line.
bool requestLength(const std::string& line, std::size_t& length) {
    const std::string lead = "request ";
    if (line.compare(0, lead.size(), lead) != 0)
        return false;
    const std::string digits = line.substr(lead.size());
    // An empty value, a leading zero (so "request 007" is refused) or more than ten digits fails;
    // the header format allows one spelling per length.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    length = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

std::string errorFrame(const std::string& message) {
    // N counts the bytes of the whole prefixed line, and no newline follows it.
    const std::string line = "astrolog.exe: " + message;
    return "error " + std::to_string(line.size()) + "\n" + line;
}

// The answer to one switch file's text: its listings, or the error that the
// file interface would end with.
std::string answer(const std::string& text) {
    try {
        const ChartRequest request = parseSwitchFile(text, kRequestName);
        RequestOutput output = computeRequest(request);
        std::vector<std::pair<std::string, std::string>> files;
        // The listing always comes first, under the -os name or an empty name; a second file is
        // added only when both -XM0 and -Xo were given.
        files.emplace_back(request.outputFile.value_or(std::string()), std::move(output.listing));
        if (request.metafile && request.pictureFile)
            files.emplace_back(*request.pictureFile, std::move(output.picture));
        // Every file's content follows its "file N NAME" line as exactly N bytes, so the content
        // may hold any bytes.
        std::string frame = "answer " + std::to_string(files.size()) + "\n";
        for (const auto& [name, content] : files) {
            frame += "file " + std::to_string(content.size()) + " " + name + "\n";
            frame += content;
        }
        return frame;
    } catch (const EngineError& error) {
        return errorFrame(error.what());
    } catch (const std::bad_alloc&) {
        return errorFrame("out of memory");
    } catch (const std::exception& error) {
        return errorFrame(std::string("internal error: ") + error.what());
    }
}

} // namespace

const char* engineVersion() {
    return NIVOR_ENGINE_VERSION;
}

int serve(int input, int output) {
    // The handshake goes out before any input is read; if it cannot be written, nothing more is
    // tried.
    if (!writeAll(output, std::string("nivor-engine-serve 1 ") + engineVersion() + "\n"))
        return 1;
    Input in(input);
    std::string header;
    for (;;) {
        const Input::Line got = in.readLine(header);
        if (got == Input::Line::End)
            return 0;
        std::size_t length = 0;
        // After a broken or unrecognised header the reader cannot know where the next request
        // begins, so it sends one error frame and stops instead of guessing.
        if (got == Input::Line::Broken || !requestLength(header, length)) {
            writeAll(output, errorFrame("not a request: the input is out of step, ending"));
            return 1;
        }
        std::string text;
        const bool fits = length <= kMaxRequestBytes;
        // An oversized request is consumed to its end (bytes dropped), so the next header is read
        // at the right place.
        if (!in.read(length, fits ? &text : nullptr)) {
            writeAll(output, errorFrame("the input ended within a request"));
            return 1;
        }
        const std::string frame = fits ? answer(text)
                                       : errorFrame("switch file '" + std::string(kRequestName) +
                                                    "' is larger than 1 MiB");
        if (!writeAll(output, frame))
            return 1;
    }
}

} // namespace nivor::engine
