// No heap allocation inside a communication step in steady state: every
// deliverable with states, loaded and driven through its exports, is
// stepped past its start, then the allocations of a run of further steps
// (each reading every output) are counted. The count comes from the
// process's allocator itself (interposed malloc family, or the sanitizer's
// allocation hooks), so it sees the deliverable's own C++ runtime too.
#include <stdint.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "deliverable.h"

namespace {

std::atomic<int> counting{0};
std::atomic<long> allocations{0};

void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its interface header is not
// installed everywhere).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {
void mallocHook(const volatile void*, size_t) { noteAllocation(); }
void freeHook(const volatile void*) {}
struct InstallHooks {
    InstallHooks() { __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook); }
} installHooks;
}  // namespace

#else
// glibc's allocator under its own names; the process's malloc family are
// these, counted.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);

#define COUNTED_EXPORT __attribute__((visibility("default")))
COUNTED_EXPORT void* malloc(size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
COUNTED_EXPORT void* calloc(size_t count, size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
COUNTED_EXPORT void* realloc(void* memory, size_t size) {
    noteAllocation();
    return __libc_realloc(memory, size);
}
COUNTED_EXPORT void* memalign(size_t alignment, size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
COUNTED_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
COUNTED_EXPORT int posix_memalign(void** memory, size_t alignment, size_t size) {
    noteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *memory = p;
    return 0;
}
COUNTED_EXPORT void free(void* memory) { __libc_free(memory); }
}
#endif

namespace {

class SteadyStepAllocations : public ::testing::TestWithParam<std::string> {};

TEST_P(SteadyStepAllocations, NoneInsideTheSteps) {
    const DeliverableInfo* d = findDeliverable(GetParam());
    ASSERT_NE(d, nullptr);
    std::string tree = COSIMFLOOR_BUILD_TREE;
    DeliverableRun run(*d, tree + "/deliverables/" + d->folder + "/" + d->name + ".so");
    ASSERT_TRUE(run.error().empty()) << run.error();
    // The shim sees the library's own allocations (CVODE allocates with
    // malloc, not through the host's callback) as well as the host's.
    long hostBefore = hostAllocationCount;
    counting = 1;
    bool started = run.start(0.0);
    counting = 0;
    ASSERT_TRUE(started) << run.error();
    EXPECT_GT(allocations.load(), hostAllocationCount - hostBefore);
    allocations = 0;
    // The first steps may still set things up.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(run.step(1e-3)) << run.error();
    counting = 1;
    bool stepped = true;
    // Steps of several sizes, each reading every output.
    for (int k = 0; k < 40 && stepped; ++k) stepped = run.step(1e-3);
    for (int k = 0; k < 40 && stepped; ++k) stepped = run.step(1e-4);
    for (int k = 0; k < 4 && stepped; ++k) stepped = run.step(1e-2);
    counting = 0;
    ASSERT_TRUE(stepped) << run.error();
    EXPECT_EQ(allocations.load(), 0) << "heap allocations inside 84 steps of " << d->name;
    FloorCounts counts{};
    EXPECT_TRUE(run.finish(&counts)) << run.error();
    EXPECT_GT(counts.nst, 0);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, SteadyStepAllocations,
                         ::testing::Values("Trevanet", "Quintarel", "Pelmarest"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
