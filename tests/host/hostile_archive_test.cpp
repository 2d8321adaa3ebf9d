// Archives (and an input file) made to hurt the host: each run ends with
// exit status 1, one line on stderr that names what is wrong, no temporary
// folder left and little memory, time and disk taken. Each run is a child
// process with a bound on its address space (not under AddressSanitizer,
// whose shadow memory needs more) and on the size of the files it writes,
// its peak resident size and processor time measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_limit.h"
#include "pipe_text.h"
#include "csv.h"
#include "host.h"
#include "zip_maker.h"

namespace {

using ziptest::RawEntry;

// What a run may take beyond what the test process already holds.
const long memoryBoundKiB = 96 * 1024;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

long addressSpaceKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0) {
            return std::atol(line.c_str() + 7);
        }
    }
    return 0;
}

struct ChildRun {
    int status = -1;  // exit status, or -1 when the child did not exit
    std::string errors;
    long peakKiB = 0;
    // Resident size of the test process when the child started.
    long startKiB = 0;
    // Processor time of the child, user and system.
    double cpuSeconds = 0.0;
};

// runHost in a child with the given limits; fileLimit bounds the size of
// any file it writes (0: none).
ChildRun runChild(const std::vector<std::string>& args, const std::string& tmpdir,
                  rlim_t fileLimit) {
    ChildRun result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const long before = residentKiB();
    const long space = addressSpaceKiB();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[1]);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(99);
        }
        setenv("TMPDIR", tmpdir.c_str(), 1);
#if !defined(__SANITIZE_ADDRESS__)
        struct rlimit memory;
        memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(space + memoryBoundKiB) * 1024;
        setrlimit(RLIMIT_AS, &memory);
#else
        (void)space;
#endif
        if (fileLimit > 0) limitFileSize(fileLimit);
        const int status = fmuhost::runHost(args);
        std::fflush(stderr);
        _exit(status);
    }
    close(pipeEnds[1]);
    result.errors += readToEnd(pipeEnds[0]);
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (wait4(pid, &status, 0, &usage) != pid) {
        ADD_FAILURE() << "wait4 failed";
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKiB = usage.ru_maxrss;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    result.startKiB = before;
    return result;
}

// A deflate stream of count MiB of zeros, about a KiB per MiB: one
// flushed block of a MiB repeated, then an empty last block.
std::string zeroBomb(std::size_t count, double& ratio) {
    const std::string block = ziptest::deflateRaw(std::string(1 << 20, '\0'), false);
    ratio = static_cast<double>(1 << 20) / static_cast<double>(block.size());
    std::string stream;
    stream.reserve(block.size() * count + 2);
    for (std::size_t i = 0; i < count; ++i) {
        stream += block;
    }
    stream += std::string("\x03\x00", 2);
    return stream;
}

RawEntry deflated(const std::string& name, const std::string& packed, std::uint32_t size) {
    RawEntry entry;
    entry.name = name;
    entry.packed = packed;
    entry.method = 8;
    entry.size = size;
    return entry;
}

// What a run may write to one file and the processor time it may take: a
// bomb is stopped by the declared sizes and the total limit, well before.
const rlim_t diskBoundBytes = rlim_t{32} << 20;
const double cpuBoundSeconds = 2.0;

struct HostileCase {
    const char* label;
    std::string archive;
    // The one line, with @ for the archive's path and # for the unpack folder.
    std::string line;
    rlim_t fileLimit = diskBoundBytes;
    std::vector<std::string> options = {};
};

class HostileArchives : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_hostile_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
        tmp_ = dir_ + "/tmp";
        std::filesystem::create_directory(tmp_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
    std::string tmp_;
};

TEST_F(HostileArchives, EachEndsWithOneLineInBoundedMemory) {
    double ratio = 0.0;
    const std::string bomb3GiB = zeroBomb(3072, ratio);
    const std::string bomb512MiB = zeroBomb(512, ratio);
    // Deflate of zeros expands about 1000-fold.
    ASSERT_GT(ratio, 1000.0);

    // Two thousand entries on one deflated block of 512 KiB: a GiB from
    // half a KiB if the data could be shared.
    const std::string half(512 * 1024, '\0');
    std::vector<RawEntry> shared;
    RawEntry first = deflated("resources/a0", ziptest::deflateRaw(half), 512 * 1024);
    first.crc = ziptest::crcOf(half);
    shared.push_back(first);
    for (int i = 1; i < 2000; ++i) {
        RawEntry again = first;
        again.name = "resources/a" + std::to_string(i);
        again.sameDataAs = 0;
        shared.push_back(again);
    }

    // Two MiB that do not compress, for a write that fails.
    std::mt19937 random(7);
    std::string noise(2 << 20, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xff);
    }
    RawEntry stored;
    stored.name = "resources/noise";
    stored.packed = noise;
    stored.size = static_cast<std::uint32_t>(noise.size());
    stored.crc = ziptest::crcOf(noise);

    const std::string longName(60000, 'n');
    // A path beyond the system's limit in few folders: each of a thousand
    // levels would cost the kernel a walk down all of them.
    std::string nested;
    for (int i = 0; i < 20; ++i) {
        nested += std::string(250, 'd') + "/";
    }

    std::string truncated = ziptest::makeZip({{"modelDescription.xml", "<x/>"}});
    truncated.erase(10, 20);

    std::vector<HostileCase> cases = {
        {"zip bomb of 3 GiB",
         ziptest::makeRawZip({deflated("resources/zeros", bomb3GiB, 3072u << 20)}),
         "fmuhost: error: @ is refused: with entry 'resources/zeros' it unpacks to more than "
         "1024 MiB (--max-unpacked-size raises the limit)"},
        {"zip bomb of 512 MiB, a lower limit",
         ziptest::makeRawZip({deflated("resources/zeros", bomb512MiB, 512u << 20)}),
         "fmuhost: error: @ is refused: with entry 'resources/zeros' it unpacks to more than "
         "256 MiB (--max-unpacked-size raises the limit)",
         diskBoundBytes,
         {"--max-unpacked-size", "256"}},
        {"entry larger than declared",
         ziptest::makeRawZip({deflated("resources/zeros", bomb512MiB, 1000)}),
         "fmuhost: error: @ is not a usable zip archive: entry 'resources/zeros': entry is "
         "larger than declared"},
        // Streamed: stopped at the declared 20 MiB, not after inflating 512.
        {"entry larger than declared, streamed",
         ziptest::makeRawZip({deflated("resources/zeros", bomb512MiB, 20u << 20)}),
         "fmuhost: error: @ is not a usable zip archive: entry 'resources/zeros': entry is "
         "larger than declared"},
        {"entries sharing their data", ziptest::makeRawZip(shared),
         "fmuhost: error: @ is refused: entries 'resources/a0' and 'resources/a1' share their "
         "data"},
        {"truncated archive", truncated,
         "fmuhost: error: @ is not a usable zip archive: damaged central directory"},
        {"entry leaving the folder", ziptest::makeZip({{"../evil", "x"}}),
         "fmuhost: error: @ is not a usable zip archive: entry '../evil' would leave the "
         "unpack directory"},
        {"write beyond the file-size limit", ziptest::makeRawZip({stored}),
         "fmuhost: error: writing #/resources/noise failed: File too large", 1 << 20},
        // Names from the archive are quoted shortened, however long.
        {"entry of a 60,000-character name leaving the folder",
         ziptest::makeZip({{"../" + std::string(60000, 'n'), "x"}}),
         "fmuhost: error: @ is not a usable zip archive: entry '../" + std::string(34, 'n') +
             "...' would leave the unpack directory"},
        {"entry of a 60,000-character name", ziptest::makeZip({{"resources/" + longName, "x"}}),
         "fmuhost: error: cannot create #/resources/" + std::string(27, 'n') +
             "...: File name too long"},
        {"entry in 20 folders of 250 characters",
         ziptest::makeZip({{"resources/" + nested + "f", "x"}}),
         "fmuhost: error: cannot create directory #/resources/" + nested.substr(0, 27) +
             "...: File name too long"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HostileCase& c = cases[i];
        const std::string path = dir_ + "/case" + std::to_string(i) + ".fmu";
        std::ofstream(path, std::ios::binary) << c.archive;
        std::vector<std::string> args = {path, "--output-file", dir_ + "/out.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ChildRun run = runChild(args, tmp_, c.fileLimit);
        std::printf("  %-38s %8zu bytes on disk, peak resident %6ld KiB (test %ld KiB), %.3f s\n",
                    c.label, c.archive.size(), run.peakKiB, run.startKiB, run.cpuSeconds);
        EXPECT_EQ(run.status, 1) << c.label << "\n" << run.errors;
        std::string expected = c.line;
        const std::string::size_type archive = expected.find('@');
        if (archive != std::string::npos) {
            expected.replace(archive, 1, path);
        }
        const std::string::size_type folder = expected.find('#');
        if (folder != std::string::npos) {
            // The unpack folder's name is random: take it from the line.
            const std::string::size_type at = run.errors.find(tmp_ + "/fmuhost-");
            ASSERT_NE(at, std::string::npos) << c.label << "\n" << run.errors;
            expected.replace(folder, 1, run.errors.substr(at, tmp_.size() + 15));
        }
        EXPECT_EQ(run.errors, expected + "\n") << c.label;
        EXPECT_LE(run.peakKiB, run.startKiB + memoryBoundKiB) << c.label;
        EXPECT_LE(run.cpuSeconds, cpuBoundSeconds) << c.label;
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << c.label << ": a folder is left";
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.csv")) << c.label;
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/evil")) << c.label;
    }
}

// A long line of an input file (as long as a line may be) is read in
// memory of about its own size; its faulty field is quoted shortened.
TEST_F(HostileArchives, LongInputLineTakesMemoryOfItsOwnSize) {
    const std::string inputs = dir_ + "/in.csv";
    std::ofstream(inputs) << "time,u\n0," << std::string(fmuhost::maxCsvLineBytes - 3, ' ')
                          << "1\n1," << std::string(60, '7') << "x\n";
    const ChildRun run = runChild(
        {HOST_FAKE_DIR, "--input-file", inputs, "--output-file", dir_ + "/out.csv"}, tmp_, 0);
    std::printf("  line of 1 MiB: peak resident %ld KiB (test %ld KiB)\n", run.peakKiB,
                run.startKiB);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "fmuhost: error: " + inputs + ": line 3: '" + std::string(37, '7') +
                              "...' is not a finite number\n");
    EXPECT_LE(run.peakKiB, run.startKiB + memoryBoundKiB);
}

}  // namespace
