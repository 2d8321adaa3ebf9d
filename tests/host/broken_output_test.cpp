// The host when its output goes away or its input is hostile: a closed pipe
// on stderr or stdout ends the run with status 1 and leaves no temporary
// folder; a result file that cannot be written whole ends the run with the
// time of its last whole row, cut back to it; a failed run writes nothing
// over what the output path held; over-long input lines are refused in bounded
// memory; control bytes of a field are shown escaped in the message.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "csv.h"
#include "file_limit.h"
#include "pipe_text.h"
#include "fmu_library.h"
#include "host.h"

namespace {

const std::string trevanetFmu = std::string(HOST_BUILD_DIR) + "/deliverables/trevanet/Trevanet.fmu";

// A fresh, empty folder for TMPDIR.
std::string freshFolder(const std::string& name) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/" + name + "-" +
                               std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(HostBrokenOutput, AClosedPipeEndsTheRunAndRemovesTheTemporaryFolder) {
    struct Case {
        const char* name;
        int brokenDescriptor;  // the one whose reader is gone
        std::vector<std::string> options;
    } cases[] = {
        {"messages", 2, {"--log", "--stop-time", "0.01"}},
        {"summary", 1, {"--stop-time", "0.01"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string tmpdir = freshFolder("broken-output");
        std::vector<std::string> args = k.options;
        args.push_back("--output-file");
        args.push_back(tmpdir + "/result.csv");
        args.push_back(trevanetFmu);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);  // no reader
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (std::freopen("/dev/null", "w", k.brokenDescriptor == 1 ? stderr : stdout) ==
                nullptr) {
                _exit(99);
            }
            dup2(ends[1], k.brokenDescriptor);
            close(ends[1]);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            const int status = fmuhost::runHost(args);
            std::fflush(nullptr);
            _exit(status);
        }
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(tmpdir)) {
            if (entry.path().filename() != "result.csv") {
                left.push_back(entry.path().filename().string());
            }
        }
        EXPECT_EQ(left, std::vector<std::string>{});
        std::filesystem::remove_all(tmpdir);
    }
}

// runHost in a child with TMPDIR at tmpdir whose files may grow to
// fileLimit bytes (0: no limit); its exit status (-1 when a signal ended
// it) and what it wrote on stderr.
int runWithFileLimit(const std::vector<std::string>& args, const std::string& tmpdir,
                     rlim_t fileLimit, std::string& errors) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        dup2(ends[1], 2);
        close(ends[1]);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(99);
        }
        setenv("TMPDIR", tmpdir.c_str(), 1);
        if (fileLimit > 0) limitFileSize(fileLimit);
        const int status = fmuhost::runHost(args);
        std::fflush(nullptr);
        _exit(status);
    }
    close(ends[1]);
    errors += readToEnd(ends[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The lines of a result up to the row of time t (its first field).
std::string rowsUpTo(const std::string& result, const std::string& t) {
    const std::string::size_type row = result.find("\n" + t + ",");
    if (row == std::string::npos) {
        return "(no row of t = " + t + ")";
    }
    return result.substr(0, result.find('\n', row + 1) + 1);
}

// Whether two files' bytes are the same; else where they part, briefly.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << actual.size() << " bytes instead of " << expected.size() << ", from byte " << at
           << " on: \"" << fmuhost::shownField(actual.substr(from, 80)) << "\" instead of \""
           << fmuhost::shownField(expected.substr(from, 80)) << "\"";
}

// A file that fills up (a size limit, a full device) ends the run at once
// with one line that says so and names the time of the last whole row, as
// an interrupt does; the file is cut back to the whole rows, which are
// those of a run without the limit. A file without a whole row is removed,
// or left empty when it was there before; a device is written as ever. No
// unpacked FMU is left behind, also when its unpacking hit the limit.
TEST(HostBrokenOutput, AFailedWriteLeavesWholeRowsAndSaysUpToWhichTime) {
    const std::string folder = freshFolder("failed-write");
    const std::string tmpdir = folder + "/tmp";
    const std::string out = folder + "/out.csv";
    const std::string tooLarge = "fmuhost: error: writing " + out + " failed: File too large";
    const std::string library =
        std::string("/binaries/") + fmuhost::platformFolder() + "/HostFake.so";
    struct Case {
        const char* label;
        std::vector<std::string> args;
        rlim_t fileLimit;
        const char* before;  // what the output file held, or nullptr: no file
        std::string output;
        // The line, # for the unpack folder, without the rows' part.
        std::string line;
        const char* lastRow;  // the time of the last whole row, or nullptr: none
    } cases[] = {
        {"co-simulation", {HOST_FAKE_DIR}, 2048, nullptr, out, tooLarge, "0.3"},
        {"model exchange",
         {HOST_FAKE_DIR, "--interface-type", "me"},
         1024,
         nullptr,
         out,
         tooLarge,
         "0.148"},
        {"first version", {HOST_FAKE1_DIR}, 4096, nullptr, out, tooLarge, "0.608"},
        {"over a file", {HOST_FAKE_DIR}, 2048, "data\n", out, tooLarge, "0.3"},
        // A limit above the library's size in every tree.
        {"unpacked archive",
         {HOST_FAKE_FMU, "--output-interval", "0.00005"},
         1024 * 1024,
         nullptr,
         out,
         tooLarge,
         "1.811"},
        {"not even the header", {HOST_FAKE_DIR}, 10, nullptr, out, tooLarge, nullptr},
        {"not even the header over a file", {HOST_FAKE_DIR}, 10, "data\n", out, tooLarge, nullptr},
        {"unpacking the library",
         {HOST_FAKE_FMU},
         8192,
         nullptr,
         out,
         "fmuhost: error: writing #" + library + " failed: File too large",
         nullptr},
        {"full device",
         {HOST_FAKE_DIR},
         0,
         nullptr,
         "/dev/full",
         "fmuhost: error: writing /dev/full failed: No space left on device",
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        if (k.output == "/dev/full" && access("/dev/full", W_OK) != 0) {
            continue;
        }
        std::filesystem::remove_all(tmpdir);
        std::filesystem::create_directory(tmpdir);
        std::vector<std::string> args = k.args;
        args.push_back("--output-file");
        std::string reference;
        if (k.lastRow != nullptr) {
            args.push_back(folder + "/reference.csv");
            std::string ignored;
            EXPECT_EQ(runWithFileLimit(args, tmpdir, 0, ignored), 0);
            reference = fileBytes(folder + "/reference.csv");
            args.pop_back();
        }
        std::filesystem::remove(out);
        if (k.before != nullptr) {
            std::ofstream(out, std::ios::binary) << k.before;
        }
        args.push_back(k.output);
        std::string errors;
        EXPECT_EQ(runWithFileLimit(args, tmpdir, k.fileLimit, errors), 1);
        std::string expected = k.line;
        const std::string::size_type unpacked = expected.find('#');
        if (unpacked != std::string::npos) {
            // The unpack folder's name is random: take it from the line.
            const std::string::size_type at = errors.find(tmpdir + "/fmuhost-");
            ASSERT_NE(at, std::string::npos) << errors;
            expected.replace(unpacked, 1, errors.substr(at, tmpdir.size() + 15));
        }
        if (k.lastRow != nullptr) {
            expected += std::string("; the rows up to t = ") + k.lastRow + " are in it";
        }
        EXPECT_EQ(errors, expected + "\n");
        EXPECT_TRUE(std::filesystem::is_empty(tmpdir)) << "a folder is left";
        if (k.lastRow != nullptr) {
            EXPECT_TRUE(sameBytes(fileBytes(out), rowsUpTo(reference, k.lastRow)));
        } else if (k.before != nullptr) {
            EXPECT_TRUE(std::filesystem::is_regular_file(out));
            EXPECT_EQ(fileBytes(out), "");
        } else {
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        if (k.output == "/dev/full") {
            // Written as ever: still the device, not removed or made a file.
            struct stat device;
            ASSERT_EQ(stat("/dev/full", &device), 0);
            EXPECT_TRUE(S_ISCHR(device.st_mode));
        }
    }
    std::filesystem::remove_all(folder);
}

// A run that fails before its first row leaves the output path as it was:
// an existing file keeps its content, inode and permissions; a link stays
// a link, its target untouched or still missing; no file is made. One that
// fails later holds the rows so far, those of a run that goes on, and
// nothing of the old content.
TEST(HostBrokenOutput, AFailedRunWritesNothingOverWhatWasThere) {
    const std::string folder = freshFolder("kept-output");
    const std::string out = folder + "/out.csv";
    const std::string target = folder + "/target.csv";
    // Longer than the rows that replace it.
    const std::string old = "old " + std::string(8 * 1024, 'x') + "\n";
    std::string rows;
    {
        const std::string reference = folder + "/reference.csv";
        std::string ignored;
        EXPECT_EQ(runWithFileLimit({HOST_FAKE_DIR, "--output-file", reference}, folder, 0, ignored),
                  0);
        rows = rowsUpTo(fileBytes(reference), "0.5");
        std::filesystem::remove(reference);
    }
    struct Failure {
        const char* label;
        std::string startValue;
        std::string errors;
        bool rows;
    } failures[] = {
        {"refused start value", "k=abc",
         "fmuhost: error: start value of k: invalid Real value 'abc' for k\n", false},
        {"model failure after some rows", "failTime=0.5",
         "[error] HostFake: fake failure at t (0.5)\n"
         "fmuhost: error: fmiDoStep answered error at t = 0.5\n"
         "fmuhost: --log shows the model's own messages, which may say why\n"
         "fmuhost: the rows up to t = 0.5 are in " +
             out + "\n",
         true},
    };
    enum class Kind { None, File, Link, DanglingLink };
    const struct {
        const char* label;
        Kind kind;
    } paths[] = {
        {"no file", Kind::None},
        {"a file", Kind::File},
        {"a link to a file", Kind::Link},
        {"a dangling link", Kind::DanglingLink},
    };
    for (const Failure& failure : failures) {
        for (const auto& path : paths) {
            SCOPED_TRACE(std::string(failure.label) + " over " + path.label);
            std::filesystem::remove(out);
            std::filesystem::remove(target);
            if (path.kind == Kind::File || path.kind == Kind::Link) {
                std::ofstream(path.kind == Kind::File ? out : target, std::ios::binary) << old;
                chmod((path.kind == Kind::File ? out : target).c_str(), 0640);
            }
            if (path.kind == Kind::Link || path.kind == Kind::DanglingLink) {
                std::filesystem::create_symlink("target.csv", out);
            }
            const std::string written =
                path.kind == Kind::File || path.kind == Kind::None ? out : target;
            struct stat before = {};
            stat(written.c_str(), &before);

            ::testing::internal::CaptureStderr();
            const int status = fmuhost::runHost(
                {HOST_FAKE_DIR, "--start-value", failure.startValue, "--output-file", out});
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure.errors);
            EXPECT_EQ(status, 1);

            EXPECT_EQ(std::filesystem::is_symlink(out),
                      path.kind == Kind::Link || path.kind == Kind::DanglingLink);
            const bool existed = path.kind == Kind::File || path.kind == Kind::Link;
            if (!failure.rows && !existed) {
                EXPECT_FALSE(std::filesystem::exists(written));
                continue;
            }
            EXPECT_TRUE(sameBytes(fileBytes(written), failure.rows ? rows : old));
            struct stat after = {};
            EXPECT_EQ(stat(written.c_str(), &after), 0);
            if (existed) {
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode & 07777, 0640u);
            }
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(HostBrokenOutput, HostileInputLinesAreRefusedWithTheirLineAndShownEscaped) {
    const std::string limit = std::to_string(fmuhost::maxCsvLineBytes);
    const std::string longest(fmuhost::maxCsvLineBytes - 2, '1');
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"time,a\n0," + longest + "1\n",
         "line 2: longer than " + limit + " bytes, the limit of an input line"},
        {"# note\ntime,a\n" + std::string(fmuhost::maxCsvLineBytes + 1, ' ') + "\n",
         "line 3: longer than " + limit + " bytes, the limit of an input line"},
        {"time,a\n0,1\n1," + longest + "\n",
         "line 3: '1111111111111111111111111111111111111...'"
         " is out of the range of a double"},
        {std::string("time,a\n0,1\0x\n", 13), "line 2: '1\\x00x' is not a finite number"},
        {std::string("time,a\0b,a\0b\n0,1,2\n", 20), "line 1: column a\\x00b appears twice"},
        {"time,a\n0,\x7f\x1b[2J\n", "line 2: '\\x7f\\x1b[2J' is not a finite number"},
    };
    for (const Case& k : cases) {
        fmuhost::CsvTable table;
        std::string error;
        EXPECT_FALSE(fmuhost::parseCsv(k.text, table, error));
        EXPECT_EQ(error, k.error);
    }
}

// A line of 64 MiB from a file costs the reader no more than a little
// beyond the limit.
TEST(HostBrokenOutput, AnOverlongLineIsRefusedInBoundedMemory) {
    const std::string folder = freshFolder("long-line");
    const std::string path = folder + "/input.csv";
    {
        std::ofstream file(path, std::ios::binary);
        file << "time,a\n0,";
        const std::string block(1024 * 1024, '7');
        for (int i = 0; i < 64; ++i) {
            file << block;
        }
        file << "\n";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        fmuhost::CsvTable table;
        std::string error;
        const bool read = fmuhost::readCsvFile(path, table, error);
        _exit(!read && error == path + ": line 2: longer than " +
                                    std::to_string(fmuhost::maxCsvLineBytes) +
                                    " bytes, the limit of an input line"
                  ? 0
                  : 1);
    }
    struct rusage before;
    getrusage(RUSAGE_SELF, &before);
    int status = 0;
    struct rusage usage;
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the refusal's message";
    // The child starts with the test's pages; the line may add the limit.
    EXPECT_LT(usage.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB";
    std::filesystem::remove_all(folder);
}

}  // namespace
