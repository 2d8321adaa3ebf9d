// The host when its output goes away or its input is hostile: a closed pipe
// on stderr or stdout ends the run with status 1 and leaves no temporary
// folder; over-long input lines are refused in bounded memory; control
// bytes of a field are shown escaped in the message.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
