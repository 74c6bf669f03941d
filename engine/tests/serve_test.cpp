// The serving mode of the built astrolog.exe (--serve): one process, many
// requests over pipes, each answer byte for byte what the file interface
// writes for the same switch file.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string program() {
    const char* dir = std::getenv("NIVOR_BIN_DIR");
    return dir ? std::string(dir) + "/astrolog.exe" : std::string(NIVOR_ENGINE_BINARY);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kHead = "@0102  ; Astrolog chart info.\r\n";
const std::string kExtras = "/R Chir\r\n/R Cere\r\n/R Pall\r\n/R Juno\r\n/R Vest\r\n/R Lili\r\n";
const std::string kChart =
    kHead + "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n\r\n" + kExtras + "/c 0\r\n";

// An answer as read: its files by name, or the error line.
struct Answer {
    bool error = false;
    std::string errorLine;
    std::map<std::string, std::string> files;
    std::vector<std::string> order;
};

// astrolog.exe --serve with pipes to both ends.
class Server {
public:
    Server() {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            const std::string path = program();
            ::execl(path.c_str(), "nivor-engine", "--serve", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toEngine_ = in[1];
        fromEngine_ = out[0];
    }
    ~Server() {
        closeInput();
        if (fromEngine_ >= 0)
            ::close(fromEngine_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(toEngine_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                throw std::runtime_error("write to the engine");
            done += static_cast<std::size_t>(n);
        }
    }
    void request(const std::string& text) {
        send("request " + std::to_string(text.size()) + "\n" + text);
    }
    void closeInput() {
        if (toEngine_ >= 0)
            ::close(toEngine_);
        toEngine_ = -1;
    }

    std::string line() {
        std::string text;
        char c;
        while (::read(fromEngine_, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }
    std::string bytes(std::size_t count) {
        std::string text(count, '\0');
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fromEngine_, text.data() + done, count - done);
            if (n <= 0)
                throw std::runtime_error("the engine's answer ended early");
            done += static_cast<std::size_t>(n);
        }
        return text;
    }
    Answer answer() {
        Answer result;
        const std::string header = line();
        if (header.rfind("error ", 0) == 0) {
            result.error = true;
            result.errorLine = bytes(std::stoul(header.substr(6)));
            return result;
        }
        if (header.rfind("answer ", 0) != 0)
            throw std::runtime_error("not an answer: " + header);
        const unsigned long count = std::stoul(header.substr(7));
        for (unsigned long i = 0; i < count; ++i) {
            const std::string file = line();
            const std::size_t blank = file.find(' ', 5);
            const std::string name = file.substr(blank + 1);
            result.files[name] = bytes(std::stoul(file.substr(5, blank - 5)));
            result.order.push_back(name);
        }
        return result;
    }
    // The exit code once the engine ends.
    int exitCode() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    bool reaped_ = false;
};

// The file interface in a fresh folder: the files it wrote, or its standard
// error.
struct FileRun {
    int code = 0;
    std::string standardError;
    std::map<std::string, std::string> files;
};

FileRun runFileInterface(const std::string& switches) {
    std::string pattern = (fs::temp_directory_path() / "engine-serve-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    const fs::path folder = pattern;
    std::ofstream(folder / "input.txt", std::ios::binary) << switches;
    const std::string command =
        "cd '" + folder.string() + "' && '" + program() + "' -i input.txt >stdout.out 2>stderr.out";
    const int status = std::system(command.c_str());
    FileRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "stderr.out")
            run.standardError = readFile(entry.path());
        else if (name == "stdout.out") {
            if (!readFile(entry.path()).empty())
                run.files[""] = readFile(entry.path());
        } else if (name != "input.txt")
            run.files[name] = readFile(entry.path());
    }
    fs::remove_all(folder);
    return run;
}

TEST(ServeTest, SaysWhoItIsFirst) {
    Server server;
    EXPECT_EQ(server.line().rfind("nivor-engine-serve 1 ", 0), 0u);
    server.closeInput();
    EXPECT_EQ(server.exitCode(), 0);
}

// One process answers every job the front end asks for, good and bad mixed,
// each exactly as a run of its own with the file interface would have left it.
TEST(ServeTest, AnswersAreTheFileInterfacesBytes) {
    struct Case {
        const char* name;
        std::string switches;
    };
    const std::string moment = "/qb 12 25 1997 11:50PM DT -1 0E07 51N30\r\n";
    const Case cases[] = {
        {"chart", kChart},
        {"sidereal chart, day first",
         kHead + moment + "/os chart.txt\r\n-Yd\r\n" + kExtras + "/c 12\r\n/s\r\n"},
        {"picture and wheel listing",
         kHead + moment + "/os wheel.txt\r\n\r\n" + kExtras + "/XM0\r\n/Xo chart.wmf\r\n/c 0\r\n"},
        {"text wheel", kHead + moment + "/os wheel.txt\r\n\r\n/c 13\r\n/w 4\r\n"},
        {"aspects", kHead + moment + "/os aspects.txt\r\n\r\n/c 0\r\n/a0\r\n/g0\r\n/j0\r\n/Z\r\n"},
        {"rise and set", kHead + moment + "/os riseset.txt\r\n" + kExtras + "/Zd\r\n\r\n"},
        {"Moshier theory", kHead + "/qb 3 25 1750 9:00AM ST 0 2E21 48N52\r\n/os chart.txt\r\n"},
        {"no output file", kHead + moment},
        {"unknown switch", kHead + moment + "/os chart.txt\r\n/zz\r\n"},
        {"date out of range", kHead + "/qb 2 30 2024 3:07PM ST 6 93W21 45N05\r\n"},
        {"path as output", kHead + moment + "/os ../chart.txt\r\n"},
        {"empty request", ""},
        {"the chart again", kChart},
    };
    Server server;
    server.line();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.request(c.switches);
        const Answer answer = server.answer();
        const FileRun expected = runFileInterface(c.switches);
        if (expected.code != 0) {
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.errorLine + "\n", expected.standardError);
        } else {
            ASSERT_FALSE(answer.error) << answer.errorLine;
            EXPECT_EQ(answer.files, expected.files);
        }
    }
    server.closeInput();
    EXPECT_EQ(server.exitCode(), 0);
}

TEST(ServeTest, AnOversizedRequestIsRefusedAndTheNextAnswered) {
    Server server;
    server.line();
    server.request(kChart + std::string((1 << 20) + 1 - kChart.size(), '\n'));
    const Answer refused = server.answer();
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.errorLine, "astrolog.exe: switch file 'input.txt' is larger than 1 MiB");
    server.request(kChart);
    EXPECT_EQ(server.answer().order, std::vector<std::string>{"chart.txt"});
}

TEST(ServeTest, InputOutOfStepEndsWithOneErrorAnswer) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a header", "hello\n"},
        {"leading zero", "request 07\n"},
        {"no length", "request \n"},
        {"header too long", std::string(400, 'r')},
        {"ends within a request", "request 100\n@0102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        server.line();
        server.send(c.bytes);
        server.closeInput();
        EXPECT_TRUE(server.answer().error);
        EXPECT_EQ(server.exitCode(), 1);
    }
}

} // namespace
