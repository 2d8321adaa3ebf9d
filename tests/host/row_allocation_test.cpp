// Writing an output row allocates nothing after the first row: the host's
// runs of the fake FMU with ten times the rows allocate exactly as often.
// Every allocation of this test program passes the counter below, except
// under AddressSanitizer, whose own operator new must stay (the test is
// skipped there).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "host.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)

namespace {

// Out of line, so that the compiler pairs no free with a new it sees.
__attribute__((noinline)) void* take(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

__attribute__((noinline)) void release(void* block) { std::free(block); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = take(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    if (void* block = take(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { release(block); }

void operator delete[](void* block) noexcept { release(block); }

void operator delete(void* block, std::size_t) noexcept { release(block); }

void operator delete[](void* block, std::size_t) noexcept { release(block); }

#endif

namespace {

class HostRowAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_alloc_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Allocations of one run with the given number of output intervals.
    long allocationsOfRun(std::vector<std::string> args, int intervals) {
        const std::string interval = std::to_string(2.0 / intervals);
        args.insert(args.end(),
                    {"--output-interval", interval, "--output-file", dir_ + "/out.csv"});
        std::fflush(stdout);
        // Each run makes its file anew (the writer notes a file it made).
        std::filesystem::remove(dir_ + "/out.csv");
        const long before = allocations.load();
        const int status = fmuhost::runHost(args);
        const long count = allocations.load() - before;
        EXPECT_EQ(status, 0);
        return count;
    }

    std::string dir_;
};

TEST_F(HostRowAllocations, MoreRowsAllocateNothingMore) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps its own operator new";
#endif
    struct Case {
        const char* label;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"FMI 2.0 co-simulation", {HOST_FAKE_DIR}},
        {"FMI 2.0 model exchange, Euler",
         {HOST_FAKE_DIR, "--interface-type", "me", "--solver", "euler"}},
        {"FMI 2.0 model exchange, CVODE", {HOST_FAKE_DIR, "--interface-type", "me"}},
        {"FMI 1.0 co-simulation", {HOST_FAKE1_CS_DIR}},
        {"FMI 1.0 model exchange, Euler", {HOST_FAKE1_DIR, "--solver", "euler"}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const long few = allocationsOfRun(c.args, 50);
        const long many = allocationsOfRun(c.args, 500);
        testing::internal::GetCapturedStdout();
        std::printf("  %-32s %ld allocations with 51 rows, %ld with 501\n", c.label, few, many);
        EXPECT_EQ(many, few) << c.label;
    }
}

}  // namespace
