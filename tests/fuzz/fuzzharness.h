// What the FMI 1.0 and FMI 2.0 random call sequences share: the random
// numbers and the reals, integers and counts drawn from them, the trace,
// the host memory count, the command line and the run of the seeds (each in
// its own child process with a time limit, or all in this one), with the
// report of failing seeds and the summary line.
#ifndef SIM_TEST_FUZZHARNESS_H
#define SIM_TEST_FUZZHARNESS_H

#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// The host memory the interface holds, counted: none may be left after
// freeing.
#include "countedmemory.h"

// --- Random numbers (splitmix64: the same sequence on every platform) ------

struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : (uint32_t)(next() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    double uniform() { return (double)(next() >> 11) / 9007199254740992.0; }
};

// --- Random arguments --------------------------------------------------------------

enum { arraySize = 64 };

// Mostly special values (signed zeros, extremes, NaN, infinities, a
// subnormal, just beyond 32-bit integers), else a number of any scale.
static double randomReal(Random& r) {
    static const double specials[] = {0.0,      -0.0,      1.0,          -1.0,         0.5,
                                      1e-300,   -1e-300,   1e300,        -1e300,       NAN,
                                      INFINITY, -INFINITY, 4.9e-324,     2.3,          -5000.0,
                                      1e100,    0.02,      2147483648.0, -2147483649.0};
    if (r.chance(60)) return specials[r.below(sizeof specials / sizeof specials[0])];
    return (r.uniform() - 0.5) * pow(10.0, (double)r.below(12) - 4.0);
}

// A positive step far below the scale of the times: tiny and subnormal
// sizes, and sizes around the resolution of the current time.
static double tinyStep(Random& r, double time) {
    double ulp = nextafter(fabs(time), INFINITY) - fabs(time);
    switch (r.below(6)) {
        case 0: return 1e-300;
        case 1: return 4.9e-324;
        case 2: return ldexp(1.0, -1023 - (int)r.below(51));
        case 3: return ulp * 0.25;
        case 4: return ulp * (double)(1 + r.below(4));
        default: return ldexp(1.0, -(int)r.below(1074));
    }
}

static int32_t randomInteger(Random& r) {
    static const int32_t specials[] = {0, 1, -1, 2, INT32_MAX, INT32_MIN, 100, -5000};
    if (r.chance(70)) return specials[r.below(sizeof specials / sizeof specials[0])];
    return (int32_t)r.next();
}

// A count for an array argument: mostly what the model has, sometimes not.
static size_t randomCount(Random& r, size_t right) {
    switch (r.below(6)) {
        case 0: return 0;
        case 1: return right + 1;
        case 2: return right > 0 ? right - 1 : 1;
        case 3: return r.below(arraySize + 1);
        default: return right;
    }
}

static bool tracing = false;

static void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void trace(const char* format, ...) {
    if (!tracing) return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

// The exit status of a finished sequence: 3 where host memory is still held
// (said on standard error), 2 where a get left an undefined value, else 0.
static int sequenceResult(int failures) {
    if (liveBlocks != 0) {
        fprintf(stderr, "    %ld blocks of host memory not released\n", liveBlocks);
        return 3;
    }
    return failures > 0 ? 2 : 0;
}

// --- The command line and the run of the seeds -----------------------------

struct FuzzOptions {
    const char* program;
    const char* library;
    const char* model;
    uint64_t first, count;
    unsigned timeout;
    unsigned hugeStepPercent;
    unsigned leakCheckEvery;
    bool forking;
};

// <library> <model> <first seed> <count> and the options behind them (the
// trace switches tracing on); false, with the usage printed, where the
// four are missing. hugeStepPercent keeps the caller's default unless given.
static bool readFuzzOptions(int argc, char** argv, FuzzOptions* o) {
    if (argc < 5) {
        fprintf(stderr,
                "usage: %s <library> <model> <first seed> <count> [--timeout s] "
                "[--huge-steps percent] [--leak-check-every n] [--no-fork] [--trace]\n",
                argv[0]);
        return false;
    }
    o->program = argv[0];
    o->library = argv[1];
    o->model = argv[2];
    o->first = strtoull(argv[3], nullptr, 10);
    o->count = strtoull(argv[4], nullptr, 10);
    o->timeout = 20;
    o->leakCheckEvery = 10;
    o->forking = true;
    for (int i = 5; i < argc; ++i) {
        if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            o->timeout = (unsigned)atoi(argv[++i]);
        else if (strcmp(argv[i], "--huge-steps") == 0 && i + 1 < argc)
            o->hugeStepPercent = (unsigned)atoi(argv[++i]);
        else if (strcmp(argv[i], "--leak-check-every") == 0 && i + 1 < argc)
            o->leakCheckEvery = (unsigned)atoi(argv[++i]);
        else if (strcmp(argv[i], "--no-fork") == 0)
            o->forking = false;
        else if (strcmp(argv[i], "--trace") == 0)
            tracing = true;
    }
    return true;
}

// The model of that name in models, or null with the reason said.
template <class Model, size_t count>
const Model* findModel(const Model (&models)[count], const char* name) {
    for (const Model& m : models)
        if (strcmp(m.name, name) == 0) return &m;
    fprintf(stderr, "unknown model %s\n", name);
    return nullptr;
}

// The leak check of a sanitizer build, on demand (absent in a plain build).
extern "C" int __lsan_do_recoverable_leak_check(void) __attribute__((weak));

// Runs runSeed(seed) (0 for a clean sequence, else the failure's exit
// status: 2 an undefined value, 3 host memory not released) for every seed;
// the exit status of the program.
template <class RunSeed>
int runSeeds(const FuzzOptions& o, RunSeed runSeed) {
    if (!o.forking) {
        // One process for the seeds: only sensible for a single seed.
        int result = 0;
        for (uint64_t seed = o.first; seed < o.first + o.count; ++seed) {
            if (tracing) fprintf(stderr, "seed %llu\n", (unsigned long long)seed);
            result |= runSeed(seed);
        }
        return result;
    }

    uint64_t failed = 0, slowestSeed = o.first;
    double slowest = 0.0;
    for (uint64_t seed = o.first; seed < o.first + o.count; ++seed) {
        struct timespec started, ended;
        clock_gettime(CLOCK_MONOTONIC, &started);
        fflush(stdout);
        fflush(stderr);
        pid_t pid = fork();
        if (pid < 0) {
            perror("fork");
            return 2;
        }
        if (pid == 0) {
            alarm(o.timeout);
            if (tracing) fprintf(stderr, "seed %llu\n", (unsigned long long)seed);
            int result = runSeed(seed);
            // The sanitizer's leak check scans the whole process and costs
            // more than a sequence: it runs for every few seeds (and for a
            // replayed one), the host-memory count for every seed.
            if (result == 0 && __lsan_do_recoverable_leak_check != nullptr &&
                (o.count == 1 || (o.leakCheckEvery > 0 && seed % o.leakCheckEvery == 0)) &&
                __lsan_do_recoverable_leak_check() != 0)
                result = 4;
            fflush(stdout);
            fflush(stderr);
            _exit(result);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                perror("waitpid");
                return 2;
            }
        }
        clock_gettime(CLOCK_MONOTONIC, &ended);
        double seconds = (double)(ended.tv_sec - started.tv_sec) +
                         1e-9 * (double)(ended.tv_nsec - started.tv_nsec);
        if (seconds > slowest) {
            slowest = seconds;
            slowestSeed = seed;
        }
        const char* fault = nullptr;
        char detail[64] = "";
        if (WIFSIGNALED(status)) {
            int signal = WTERMSIG(status);
            fault = signal == SIGALRM ? "hang" : "crash";
            snprintf(detail, sizeof detail, "signal %d (%s)", signal, strsignal(signal));
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            int code = WEXITSTATUS(status);
            fault = code == 2   ? "undefined value"
                    : code == 3 ? "host memory not released"
                    : code == 4 ? "leak"
                                : "sanitizer report or failure";
            snprintf(detail, sizeof detail, "exit status %d", WEXITSTATUS(status));
        }
        if (fault != nullptr) {
            failed += 1;
            printf("FAILED seed %llu: %s, %s\n  replay: %s %s %s %llu 1 --huge-steps %u --trace\n",
                   (unsigned long long)seed, fault, detail, o.program, o.library, o.model,
                   (unsigned long long)seed, o.hugeStepPercent);
        }
    }
    printf("%s: %llu of %llu seeds failed (seeds %llu to %llu); slowest seed %llu, %.3f s\n",
           o.model, (unsigned long long)failed, (unsigned long long)o.count,
           (unsigned long long)o.first, (unsigned long long)(o.first + o.count - 1),
           (unsigned long long)slowestSeed, slowest);
    return failed > 0 ? 1 : 0;
}

#endif
