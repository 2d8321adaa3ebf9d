// The host when its output goes away or its input is hostile: a closed pipe
// on stderr or stdout ends the run with status 1 and leaves no temporary
// folder; a result file that cannot be written whole ends the run with the
// time of its last whole row; over-long input lines are refused in bounded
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

#include "file_limit.h"
#include "csv.h"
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

// runHost in a child whose files may grow to fileLimit bytes (0: no
// limit); its exit status and what it wrote on stderr.
int runWithFileLimit(const std::vector<std::string>& args, rlim_t fileLimit, std::string& errors) {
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
        if (fileLimit > 0) limitFileSize(fileLimit);
        const int status = fmuhost::runHost(args);
        std::fflush(nullptr);
        _exit(status);
    }
    close(ends[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
        errors.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The time field of the file's last whole line; partialRowLast says
// whether a cut row follows it.
std::string lastWholeTime(const std::string& path, bool& partialRowLast) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    partialRowLast = !text.empty() && text.back() != '\n';
    const std::string::size_type end = text.rfind('\n');
    if (end == std::string::npos) {
        return std::string();
    }
    text.resize(end);
    // After the line end before it, or from the start (npos + 1 is 0).
    const std::string line = text.substr(text.rfind('\n') + 1);
    return line.substr(0, line.find(','));
}

// A file that fills up (a size limit, a full device) ends the run at once,
// with the time of the last row the file holds whole, as an interrupt does;
// a file without one is removed, a device never.
TEST(HostBrokenOutput, AFailedWriteSaysUpToWhichTimeTheRowsAreWhole) {
    const std::string folder = freshFolder("failed-write");
    const std::string out = folder + "/out.csv";
    const std::string tooLarge = "fmuhost: error: writing " + out + " failed: File too large\n";
    struct Case {
        const char* label;
        std::vector<std::string> args;
        rlim_t fileLimit;
        std::string output;
        std::string errors;   // without the line of the rows
        const char* lastRow;  // the time of the last whole row, or nullptr: no file left
    } cases[] = {
        {"co-simulation", {HOST_FAKE_DIR}, 2048, out, tooLarge, "0.3"},
        {"model exchange", {HOST_FAKE_DIR, "--interface-type", "me"}, 1024, out, tooLarge, "0.148"},
        {"first version", {HOST_FAKE1_DIR}, 4096, out, tooLarge, "0.608"},
        {"not even the header", {HOST_FAKE_DIR}, 10, out, tooLarge, nullptr},
        {"full device",
         {HOST_FAKE_DIR},
         0,
         "/dev/full",
         "fmuhost: error: writing /dev/full failed: No space left on device\n",
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        if (k.output == "/dev/full" && access("/dev/full", W_OK) != 0) {
            continue;
        }
        std::filesystem::remove(out);
        std::vector<std::string> args = k.args;
        args.push_back("--output-file");
        args.push_back(k.output);
        std::string errors;
        EXPECT_EQ(runWithFileLimit(args, k.fileLimit, errors), 1);
        if (k.lastRow == nullptr) {
            EXPECT_EQ(errors, k.errors);
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        EXPECT_EQ(errors,
                  k.errors + "fmuhost: the rows up to t = " + k.lastRow + " are in " + out + "\n");
        EXPECT_EQ(std::filesystem::file_size(out), k.fileLimit);
        bool partialRowLast = false;
        EXPECT_EQ(lastWholeTime(out, partialRowLast), k.lastRow);
        EXPECT_TRUE(partialRowLast);
    }
    struct stat device;
    EXPECT_TRUE(stat("/dev/full", &device) != 0 || S_ISCHR(device.st_mode));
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
         " is not a finite number"},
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
