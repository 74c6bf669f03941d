#include "batch/run_batch.h"

#include "calc/thelemic_date.h"
#include "platform/comma_text.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nivor {

namespace {

constexpr std::size_t kInputFields = 7;

// The field at `index` (from 0); a line that is too short fails its record.
const std::string& Field(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size()) {
        throw Error("The line has fewer than seven fields.");
    }
    return fields[index];
}

// A value as a row holds it: exactly as held, except that a value holding a
// comma is quoted (inner quotes doubled), since its comma would shift the
// columns of every later value. Blanks and quotes stay as they are, so rows
// keep the bytes scripts compare.
std::string OutputValue(const std::string& value) {
    if (value.find(',') == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// A file descriptor closed when it goes.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The batch input as a stream of lines: a line ends at CR, LF or CR LF, a last
// line without a break counts, a break at the very end starts no further line.
// Bytes pass unchanged, NUL bytes included. Holds one buffer and one line.
class LineStream {
public:
    // Opens `path` without waiting on what is no regular file; raises the
    // input errors of RunBatch.
    // Another user's link in a shared sticky folder is not followed.
    explicit LineStream(const std::string& path) : path_(path), fd_(OpenInputFile(path, refusal_)) {
        if (fd_.Get() < 0) {
            if (!refusal_.empty()) {
                throw Error(FormatMessage("Cannot open file %s", path) + ": " + refusal_);
            }
            throw Error(CannotOpenMessage(path, errno));
        }
        struct stat st {};
        if (::fstat(fd_.Get(), &st) != 0) {
            throw Error(CannotOpenMessage(path, errno));
        }
        if (!S_ISREG(st.st_mode)) {
            throw Error(FormatMessage("%s is not a regular file", path));
        }
        if (static_cast<std::uint64_t>(st.st_size) > kBatchInputLimit) {
            throw Error(FormatMessage("%s is too large", path));
        }
        ::fcntl(fd_.Get(), F_SETFL, ::fcntl(fd_.Get(), F_GETFL) & ~O_NONBLOCK);
        buffer_.resize(64 * 1024);
    }

    // Back to the start of the file.
    void Rewind() {
        pos_ = end_ = 0;
        bufferStart_ = 0;
        lineStart_ = 0;
    }

    // Skips a UTF-8 byte order mark at the start; says whether there was one.
    bool SkipByteOrderMark() {
        char head[3] = {};
        const ssize_t got = ::pread(fd_.Get(), head, sizeof head, 0);
        if (got == 3 && std::string_view(head, 3) == kUtf8Bom) {
            bufferStart_ = 3;
            lineStart_ = 3;
            return true;
        }
        return false;
    }

    // The next line without its break into `line`; false at the end. A line
    // longer than kBatchLineLimit keeps only its first kBatchLineLimit bytes
    // (the rest is read past, not held), and TooLong() says so.
    bool Next(std::string& line) {
        line.clear();
        tooLong_ = false;
        lineStart_ = bufferStart_ + pos_;
        if (!Available()) {
            return false;
        }
        while (Available()) {
            const char* begin = buffer_.data() + pos_;
            const char* end = buffer_.data() + end_;
            const char* stop = begin;
            while (stop != end && *stop != '\r' && *stop != '\n') {
                ++stop;
            }
            const std::size_t room = kBatchLineLimit - std::min(line.size(), kBatchLineLimit);
            const auto length = static_cast<std::size_t>(stop - begin);
            line.append(begin, std::min(length, room));
            tooLong_ = tooLong_ || length > room;
            pos_ += static_cast<std::size_t>(stop - begin);
            if (stop != end) {
                const char brk = *stop;
                ++pos_;
                if (brk == '\r' && Available() && buffer_[pos_] == '\n') {
                    ++pos_;
                }
                return true;
            }
        }
        return true;
    }

    // Whether the line Next gave last was longer than kBatchLineLimit.
    bool TooLong() const { return tooLong_; }

    // Where the line Next gave last starts in the file.
    std::uint64_t LineStart() const { return lineStart_; }

    // Whether the line Next gave last runs into the NUL padding at the end of
    // the file (from its first NUL byte only NUL bytes follow); if so the
    // line is cut there, where the text ends.
    bool CutAtNulPadding(std::string& line) const {
        const std::size_t nul = line.find('\0');
        if (nul == std::string::npos || !OnlyNulFrom(lineStart_ + nul)) {
            return false;
        }
        line.resize(nul);
        return true;
    }

    // Whether the file from `offset` to its end holds only NUL bytes (and at
    // least one).
    bool OnlyNulFrom(std::uint64_t offset) const {
        std::vector<char> chunk(64 * 1024);
        bool any = false;
        for (;;) {
            const ssize_t got =
                ::pread(fd_.Get(), chunk.data(), chunk.size(), static_cast<off_t>(offset));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Error(CannotOpenMessage(path_, errno));
            }
            if (got == 0) {
                return any;
            }
            for (ssize_t i = 0; i < got; ++i) {
                if (chunk[static_cast<std::size_t>(i)] != '\0') {
                    return false;
                }
            }
            any = true;
            offset += static_cast<std::uint64_t>(got);
        }
    }

private:
    // Whether a byte is in the buffer, reading more when it is used up.
    bool Available() {
        if (pos_ < end_) {
            return true;
        }
        bufferStart_ += end_;
        pos_ = end_ = 0;
        for (;;) {
            const ssize_t got = ::pread(fd_.Get(), buffer_.data(), buffer_.size(),
                                        static_cast<off_t>(bufferStart_));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Error(CannotOpenMessage(path_, errno));
            }
            if (bufferStart_ + static_cast<std::uint64_t>(got) > kBatchInputLimit) {
                throw Error(FormatMessage("%s is too large", path_)); // it grew meanwhile
            }
            end_ = static_cast<std::size_t>(got);
            return end_ > 0;
        }
    }

    std::string path_;
    std::string refusal_;
    OwnedFd fd_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t bufferStart_ = 0; // the file offset of buffer_[0]
    std::uint64_t lineStart_ = 0;
    bool tooLong_ = false;
};

// Where a line stands to the NUL padding at the end of the file: before it,
// opening it (the text ended with the line break before), or running into
// it (the last line, cut at its first NUL, is a record and the text ends
// after it).
enum class TextEnd { NotYet, BeforeLine, AfterLine };

TextEnd TextEndAt(const LineStream& input, std::string& line) {
    if (!input.CutAtNulPadding(line)) {
        return TextEnd::NotYet;
    }
    return line.empty() ? TextEnd::BeforeLine : TextEnd::AfterLine;
}

// What a pass over the input learns before the run: the number of records
// and whether the input is UTF-8.
struct InputSurvey {
    std::size_t records = 0;
    bool utf8 = false;
};

InputSurvey Survey(LineStream& input, bool byteOrderMark) {
    InputSurvey survey;
    bool nonAscii = false;
    bool valid = true;
    std::string line;
    while (input.Next(line)) {
        const TextEnd end = TextEndAt(input, line);
        if (end == TextEnd::BeforeLine) {
            break;
        }
        ++survey.records;
        // A line too long fails its row; its cut end says nothing of the text.
        if (valid && !input.TooLong() && HasNonAscii(line)) {
            nonAscii = true;
            valid = IsValidUtf8(line);
        }
        if (end == TextEnd::AfterLine) {
            break;
        }
    }
    survey.utf8 = byteOrderMark || (nonAscii && valid);
    return survey;
}

// The output rows, spooled to an unnamed temporary file until the run ends.
class RowSpool {
public:
    // Made before any record is computed: a temporary folder that is full or
    // cannot be written fails the run at once.
    explicit RowSpool(const std::string& outputPath)
        : outputPath_(outputPath), folder_(SpoolFolder()), fd_(Open()) {
        // The first rows' room is taken now, so that a full folder is found
        // before the first record rather than after all of them.
        const int rc = ::posix_fallocate(fd_.Get(), 0, kReserved);
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
            throw Error(SpoolMessage(rc));
        }
    }

    void Add(const std::string& row) {
        pending_ += row;
        pending_ += "\r\n";
        if (pending_.size() >= 64 * 1024) {
            Flush();
        }
    }

    // The rows replace the output file (or go to standard output for "-").
    void Deliver() {
        Flush();
        const std::size_t size = static_cast<std::size_t>(written_);
        void* map = nullptr;
        if (size > 0) {
            map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_.Get(), 0);
            if (map == MAP_FAILED) {
                throw Error(CannotCreateMessage(outputPath_, errno));
            }
        }
        const std::string_view bytes(static_cast<const char*>(map), size);
        bool done = false;
        std::string reason;
        if (outputPath_ == "-") {
            done = WriteToStandardOutput(bytes);
            reason = done ? std::string() : std::strerror(errno);
        } else {
            done = ReplaceFileAtomic(outputPath_, bytes, &reason);
        }
        if (map != nullptr) {
            ::munmap(map, size);
        }
        if (!done) {
            throw Error(FormatMessage("Cannot create file %s", outputPath_) +
                        (reason.empty() ? std::string() : ": " + reason));
        }
    }

private:
    static constexpr off_t kReserved = 64 * 1024;

    static std::string SpoolFolder() {
        const char* tmp = std::getenv("TMPDIR");
        return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }

    // The rows wait in the temporary folder: its fault is named, not the
    // output's.
    std::string SpoolMessage(int error) const {
        return FormatMessage("Cannot write to the temporary folder %s", folder_) + ": " +
               std::strerror(error);
    }

    int Open() const {
        int fd = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::string name = folder_ + "/nivor-batch-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) {
                ::unlink(name.c_str());
            }
        }
        if (fd < 0) {
            throw Error(SpoolMessage(errno));
        }
        return fd;
    }

    void Flush() {
        if (!WriteAllTo(fd_.Get(), pending_)) {
            throw Error(SpoolMessage(errno));
        }
        written_ += pending_.size();
        pending_.clear();
    }

    static bool WriteAllTo(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t done = ::write(fd, bytes.data(), bytes.size());
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(done));
        }
        return true;
    }

    static bool WriteToStandardOutput(std::string_view bytes) {
        return WriteAllTo(STDOUT_FILENO, bytes);
    }

    std::string outputPath_;
    std::string folder_;
    OwnedFd fd_;
    std::string pending_;
    std::uint64_t written_ = 0;
};

// A row for an output in UTF-8: the echoed values as the input gave them
// when it was UTF-8, else converted from Windows-1252; the computed parts
// converted.
std::string Utf8OutputLine(std::vector<std::string> fields, ThelemicDate parts, bool utf8Input) {
    if (!utf8Input) {
        for (std::string& field : fields) {
            field = Win1252ToUtf8(field);
        }
    }
    for (std::string* part : {&parts.Anno, &parts.Sol, &parts.Luna, &parts.Dies}) {
        *part = Win1252ToUtf8(*part);
    }
    return BatchOutputLine(fields, parts);
}

} // namespace

std::string BatchOutputLine(const std::vector<std::string>& fields, const ThelemicDate& parts) {
    std::string line;
    for (std::size_t i = 0; i < kInputFields; ++i) {
        if (i < fields.size()) {
            line += OutputValue(fields[i]);
        }
        line += ',';
    }
    for (const std::string* part : {&parts.Anno, &parts.Sol, &parts.Luna, &parts.Dies}) {
        line += OutputValue(*part);
        line += ',';
    }
    return line;
}

BatchSummary RunBatch(const std::string& inputPath, const std::string& outputPath,
                      BatchTarget& target, const FormatSettings& format, int currentYear,
                      const BatchProgress& progress, BatchEncoding encoding) {
    LineStream input(inputPath);
    // An output that cannot be written is found before any record is computed.
    if (std::string reason; outputPath != "-" && !CanReplaceFile(outputPath, &reason)) {
        throw Error(FormatMessage("Cannot create file %s", outputPath) +
                    (reason.empty() ? std::string() : ": " + reason));
    }
    const bool byteOrderMark = input.SkipByteOrderMark();
    // The count for the progress and the input's encoding need a first pass.
    InputSurvey survey;
    survey.utf8 = byteOrderMark;
    if (progress || encoding == BatchEncoding::Utf8) {
        survey = Survey(input, byteOrderMark);
        input.Rewind();
        input.SkipByteOrderMark();
    }
    RowSpool rows(outputPath);

    // The place comes back however the run ends (a full temporary folder
    // too), before the output is written.
    struct PlaceKeeper {
        BatchTarget& target;
        const std::string zone = target.Zone();
        const std::string longitude = target.Longitude();
        const std::string latitude = target.Latitude();
        bool restored = false;
        void Restore() {
            restored = true;
            target.SetZone(zone);
            target.SetLongitude(longitude);
            target.SetLatitude(latitude);
        }
        ~PlaceKeeper() {
            if (!restored) {
                try {
                    Restore();
                } catch (...) {
                }
            }
        }
    } place{target};

    BatchSummary summary;
    bool goOn = true;
    std::size_t lineNumber = 0;
    std::string line;
    while (input.Next(line)) {
        ++lineNumber;
        const TextEnd end = TextEndAt(input, line);
        if (end == TextEnd::BeforeLine) {
            target.Note(inputPath, lineNumber, kTextEndsAtNul);
            break;
        }
        if (progress && !(goOn = progress(summary.records, survey.records))) {
            break;
        }
        target.BeginRecord(inputPath, lineNumber);
        if (input.TooLong()) {
            // No record is that long: the row is failed at once, its fields
            // not echoed, and the batch goes on.
            ++summary.failed;
            target.RecordFailed(inputPath, lineNumber, kLineTooLong);
            rows.Add(BatchOutputLine({}, ThelemicDate{}));
            ++summary.records;
            continue;
        }
        const std::vector<std::string> fields = SplitCommaText(line, kInputFields);
        ThelemicDate parts;
        try {
            if (line.find('\0') != std::string::npos) {
                throw Error("the line holds a NUL byte");
            }
            // Positions 3 to 7 in this order, so a short line fails at its
            // first missing field after the earlier ones have been set.
            const DateTime date = StrToDate(Field(fields, 2), format, currentYear);
            // The engine computes only these years; a date outside them fails
            // its record before it reaches the target.
            const DateParts day = DecodeDate(date);
            CheckCalculableDate(day.year, day.month, day.day);
            target.SetDate(date);
            target.SetTime(StrToTime(Field(fields, 3), format));
            target.SetZone(Field(fields, 4));
            target.SetLongitude(Field(fields, 5));
            target.SetLatitude(Field(fields, 6));
            target.Calculate();
            if (target.LastCalculationFailed()) {
                ++summary.failed;
            }
            parts = target.LastThelemicDate();
        } catch (const BatchStopped&) {
            throw; // the place comes back with `place`
        } catch (const Error& error) {
            ++summary.failed;
            target.RecordFailed(inputPath, lineNumber, error.what());
            parts = ThelemicDate{};
        }
        rows.Add(encoding == BatchEncoding::Utf8 ? Utf8OutputLine(fields, parts, survey.utf8)
                                                 : BatchOutputLine(fields, parts));
        ++summary.records;
        if (end == TextEnd::AfterLine) {
            target.Note(inputPath, lineNumber, kTextEndsAtNul);
            break;
        }
    }
    if (goOn && progress) {
        goOn = progress(summary.records, survey.records);
    }

    place.Restore();
    if (goOn) {
        rows.Deliver();
        summary.written = true;
    }
    return summary;
}

} // namespace nivor
