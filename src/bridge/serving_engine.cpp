#include "bridge/serving_engine.h"

#include "platform/error.h"
#include "platform/piped_child.h"
#include "platform/process.h"
#include "platform/user_messages.h"

#include <utility>

#ifndef NIVOR_VERSION
#define NIVOR_VERSION "0"
#endif

namespace nivor {

namespace {

constexpr std::size_t kHeaderLimit = 300;
// More files than any switch file can name, and more bytes than any listing
// or picture of the engine's: an answer beyond them is not the engine's.
constexpr unsigned long kMaxFiles = 8;
constexpr unsigned long long kMaxFileBytes = 64ull << 20;
constexpr unsigned long long kMaxErrorBytes = 64ull << 10;

// The number after `lead` in a header line ("answer 2"), or false when the
// line is not that header. `rest` gets what follows the number and a blank.
bool HeaderNumber(const std::string& line, const std::string& lead, unsigned long long limit,
                  unsigned long long& number, std::string* rest = nullptr) {
    if (line.compare(0, lead.size(), lead) != 0) {
        return false;
    }
    std::size_t i = lead.size();
    const std::size_t first = i;
    number = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - first < 12) {
        number = number * 10 + static_cast<unsigned>(line[i] - '0');
        ++i;
    }
    if (i == first || number > limit || (i - first > 1 && line[first] == '0')) {
        return false;
    }
    if (rest == nullptr) {
        return i == line.size();
    }
    if (i == line.size() || line[i] != ' ') {
        return false;
    }
    *rest = line.substr(i + 1);
    return true;
}

// A line as a message may quote it: at most 60 bytes, control bytes as "?".
std::string Quoted(const std::string& line) {
    std::string text = line.substr(0, 60);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) {
            c = '?';
        }
    }
    return "'" + text + (line.size() > 60 ? "...'" : "'");
}

std::string SwitchFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The child started with --serve, if its first line is the handshake.
std::unique_ptr<PipedChild> StartServing(const std::string& program,
                                         std::chrono::milliseconds limit) {
    std::unique_ptr<PipedChild> child =
        PipedChild::Start(program, {"nivor-engine", "--serve"}, std::string(), nullptr);
    if (!child) {
        return nullptr;
    }
    std::string line;
    const std::int64_t deadline = MonotonicMilliseconds() + limit.count();
    if (child->ReadLine(line, kHeaderLimit, deadline) != PipedChild::Io::Done ||
        line != ServingHandshake()) {
        return nullptr; // not ours: the child is ended with the object
    }
    return child;
}

} // namespace

std::string ServingHandshake() {
    return std::string("nivor-engine-serve 1 ") + NIVOR_VERSION;
}

ServingEngine::ServingEngine(std::string program, std::unique_ptr<PipedChild> child)
    : program_(std::move(program)), child_(std::move(child)) {}

ServingEngine::~ServingEngine() = default;

std::unique_ptr<ServingEngine> ServingEngine::Start(const std::string& program,
                                                    std::chrono::milliseconds limit) {
    std::unique_ptr<PipedChild> child = StartServing(program, limit);
    if (!child) {
        return nullptr;
    }
    return std::unique_ptr<ServingEngine>(new ServingEngine(program, std::move(child)));
}

int ServingEngine::ProcessId() const {
    return child_ ? static_cast<int>(child_->Pid()) : 0;
}

bool ServingEngine::Restart(std::chrono::milliseconds limit) {
    child_ = StartServing(program_, limit);
    return child_ != nullptr;
}

void ServingEngine::Run(const std::vector<std::string>& switchLines, UserMessages& messages,
                        std::chrono::milliseconds limit) {
    // An engine ended between requests (killed from outside) is replaced
    // before this request is sent, so that the request is not lost with it.
    if (child_ && child_->HasEnded()) {
        child_.reset();
    }
    if (!child_ && !Restart(limit)) {
        throw Error("The engine " + program_ + " could not be started again.");
    }
    const long long seconds = (limit.count() + 999) / 1000;
    const std::int64_t deadline = MonotonicMilliseconds() + limit.count();
    const std::string text = SwitchFileText(switchLines);

    // The engine ended while answering: told as the file interface tells an
    // engine's end, and a fresh one serves the next request.
    const auto ended = [&] {
        const int code = child_->EndCode();
        child_.reset();
        messages.ShowMessage("Astrolog return code " + std::to_string(code));
    };
    const auto timedOut = [&] {
        child_.reset();
        throw Error(FormatMessage("Astrolog did not finish within %d seconds", seconds));
    };
    const auto unreadable = [&](const std::string& what) {
        child_.reset();
        throw Error("The engine's answer could not be read: " + what + ".");
    };
    // Done, else handles the failure and says so.
    const auto fine = [&](PipedChild::Io io) {
        if (io == PipedChild::Io::TimedOut) {
            timedOut();
        }
        if (io == PipedChild::Io::Ended) {
            ended();
        }
        return io == PipedChild::Io::Done;
    };

    if (!fine(child_->Write("request " + std::to_string(text.size()) + "\n" + text, deadline))) {
        return;
    }
    std::string header;
    if (!fine(child_->ReadLine(header, kHeaderLimit, deadline))) {
        return;
    }
    unsigned long long count = 0;
    if (HeaderNumber(header, "error ", kMaxErrorBytes, count)) {
        std::string reason;
        if (!fine(child_->Read(count, reason, deadline))) {
            return;
        }
        std::string message = "Astrolog return code 1";
        if (const std::string line = FirstErrorLine(reason); !line.empty()) {
            message += ": " + line;
        }
        messages.ShowMessage(message);
        return;
    }
    if (!HeaderNumber(header, "answer ", kMaxFiles, count)) {
        unreadable(Quoted(header));
    }
    // All files or none, as the file interface writes them.
    std::vector<std::pair<std::string, std::string>> answered;
    for (unsigned long long i = 0; i < count; ++i) {
        std::string line;
        if (!fine(child_->ReadLine(line, kHeaderLimit, deadline))) {
            return;
        }
        unsigned long long size = 0;
        std::string name;
        if (!HeaderNumber(line, "file ", kMaxFileBytes, size, &name) ||
            name.find('/') != std::string::npos || name == "..") {
            unreadable(Quoted(line));
        }
        std::string content;
        if (!fine(child_->Read(size, content, deadline))) {
            return;
        }
        answered.emplace_back(std::move(name), std::move(content));
    }
    for (auto& [name, content] : answered) {
        files_[name] = std::move(content);
    }
}

} // namespace nivor
