// Co-simulation against its floor. For every deliverable with states and
// every communication step, the deliverable's co-simulation through its
// exports (fmiDoStep, every output read after every step) and a bare CVODE
// loop over the same model with the same solver settings, roots and
// communication points run in turns; the best CPU time of each over the
// repetitions gives the ratio. The solver counts of both must agree, else
// the run fails.
//
//   bench_cosim_floor [--libs DIR]... [--only NAME] [--step H | --steps H,H,..]
//                     [--span-scale S] [--reps N] [--smoke] [--no-bare-floor] [--quiet-cvode]
//                     [--side both|cosim|floor]
//
// --libs takes a build tree (its deliverables/<name>/<Name>.so) or a folder
// holding <Name>.so; given more than once, every tree runs beside the same
// floor in the same repetitions. The default is this build tree. Runs that
// take less than 0.1 s are timed several back to back. Beside the floor a
// bare floor runs (--no-bare-floor leaves it out): the same loop without the
// evaluation of the derivatives at each step's start that the step makes;
// some models' results depend on that evaluation (their relations keep a
// history), so only the floor's counts must agree. --side runs one side
// alone (for an instruction count under callgrind, with --only, --step and
// --reps 1); it compares nothing. The loops to count are cosimStepLoop and
// the floor's runLoop:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*cosimStepLoop*'
//            bench_cosim_floor --only Trevanet --step 1e-4 --reps 1 --side cosim
// tests/cosimfloor/instruction_ratios.sh runs these counts for every
// deliverable and step and prints the instruction ratios. Every co-simulation
// run also reports how many messages CVODE formatted inside its stepping
// loop (those its step limit makes and the handler drops).
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "deliverable.h"
#include "floor.h"

// CVODE formats every message it reports with vsprintf before our handler
// sees it (and drops the step limit's): the libraries' calls bind to this
// one, which counts those made inside the co-simulation's stepping loop.
static bool countingMessages = false;
static long formattedMessages = 0;

extern "C" int vsprintf(char* out, const char* format, va_list args) {
    typedef int (*Vsprintf)(char*, const char*, va_list);
    static Vsprintf next = (Vsprintf)dlsym(RTLD_NEXT, "vsprintf");
    if (countingMessages) ++formattedMessages;
    return next(out, format, args);
}

namespace {

double cpuSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

std::string libraryIn(const std::string& tree, const DeliverableInfo& d) {
    std::string direct = tree + "/" + d.name + ".so";
    if (fileExists(direct)) return direct;
    return tree + "/deliverables/" + d.folder + "/" + d.name + ".so";
}

struct Measured {
    FloorCounts counts{};
    double best = INFINITY;
    double outputSum = 0.0;
    std::vector<double> last;
    long events = 0;
    long stepEvents = 0;
    long messages = 0;  // CVODE messages formatted in the stepping loop (one run)
    std::string error;
};

bool runCosimOnce(const DeliverableInfo& d, const std::string& path, double h, long steps,
                  Measured* m, double* elapsedOut);

// The communication loop alone, a function of its own so that callgrind can
// count it (--toggle-collect='*cosimStepLoop*'; the floor's is '*runLoop*').
__attribute__((noinline)) bool cosimStepLoop(DeliverableRun& run, double h, long steps,
                                             double* sum) {
    // (A local sum, as the floor's loop keeps it.)
    double total = *sum;
    bool stepped = true;
    for (long k = 0; k < steps && stepped; ++k) {
        stepped = run.step(h);
        if (stepped)
            for (double v : run.outputs()) total += v;
    }
    *sum = total;
    return stepped;
}

// One timed run through the exports; `inner` runs back to back are timed
// as one (short runs), their stepping loops alone.
void runCosim(const DeliverableInfo& d, const std::string& path, double h, long steps, int inner,
              Measured* m) {
    double total = 0.0;
    for (int i = 0; i < inner; ++i) {
        double elapsed = 0.0;
        if (!runCosimOnce(d, path, h, steps, m, &elapsed)) return;
        total += elapsed;
    }
    if (total < m->best) m->best = total;
}

bool runCosimOnce(const DeliverableInfo& d, const std::string& path, double h, long steps,
                  Measured* m, double* elapsedOut) {
    DeliverableRun run(d, path);
    if (!run.start(0.0)) {
        m->error = run.error();
        return false;
    }
    double sum = 0.0;
    formattedMessages = 0;
    countingMessages = true;
    double start = cpuSeconds();
    bool stepped = cosimStepLoop(run, h, steps, &sum);
    *elapsedOut = cpuSeconds() - start;
    countingMessages = false;
    m->messages = formattedMessages;
    if (!stepped) {
        m->error = run.error();
        return false;
    }
    FloorCounts counts{};
    if (!run.finish(&counts)) {
        m->error = run.error();
        return false;
    }
    m->counts = counts;
    m->outputSum = sum;
    m->last = run.outputs();
    return true;
}

void runFloor(CosimFloorRunFunction floorRun, const DeliverableInfo& d, double h, long steps,
              int inner, int startEvaluation, Measured* m) {
    FloorRun run{0.0,
                 h,
                 steps,
                 d.tolerance,
                 startEvaluation,
                 d.inputs.size(),
                 d.inputs.data(),
                 d.inputValues.data()};
    FloorResult result;
    double total = 0.0;
    for (int i = 0; i < inner; ++i) {
        if (floorRun(&run, &result) != 0) {
            m->error = result.message;
            return;
        }
        total += result.cpuSeconds;
    }
    if (total < m->best) m->best = total;
    m->counts = result.counts;
    m->outputSum = result.outputSum;
    m->last.assign(result.lastOutputs,
                   result.lastOutputs + (result.outputCount < 8 ? result.outputCount : 8));
    m->events = result.events;
    m->stepEvents = result.stepEvents;
}

bool sameCounts(const FloorCounts& a, const FloorCounts& b) {
    return a.nst == b.nst && a.nfe == b.nfe && a.nge == b.nge && a.nje == b.nje && a.nni == b.nni;
}

bool sameOutputs(const Measured& a, const Measured& b) {
    if (memcmp(&a.outputSum, &b.outputSum, sizeof(double)) != 0) return false;
    size_t n = a.last.size() < b.last.size() ? a.last.size() : b.last.size();
    return memcmp(a.last.data(), b.last.data(), n * sizeof(double)) == 0;
}

void printCounts(const char* who, const FloorCounts& c) {
    printf("    %-8s nst %ld  nfe %ld  nge %ld  nje %ld  nni %ld\n", who, c.nst, c.nfe, c.nge,
           c.nje, c.nni);
}

std::vector<double> parseSteps(const char* text) {
    std::vector<double> steps;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        double v = strtod(p, &end);
        if (end == p || !(v > 0.0)) {
            fprintf(stderr, "bad step list: %s\n", text);
            exit(2);
        }
        steps.push_back(v);
        p = *end == ',' ? end + 1 : end;
    }
    return steps;
}

void usage() {
    fprintf(
        stderr,
        "usage: bench_cosim_floor [--libs DIR]... [--only NAME] [--step H | --steps H,H,..]\n"
        "                         [--span-scale S] [--reps N] [--smoke]\n"
        "                         [--no-bare-floor] [--quiet-cvode] [--side both|cosim|floor]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> trees;
    std::string only;
    std::vector<double> steps = {1e-2, 1e-3, 1e-4, 1e-5};
    double spanScale = 1.0;
    int reps = 5;
    bool smoke = false;
    bool bareFloor = true;
    bool quiet = false;  // --quiet-cvode: a message CVODE formats fails the run
    std::string side = "both";
    const double minimumRun = 0.1;  // seconds of CPU per timing
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--libs" && hasValue) {
            trees.push_back(argv[++i]);
        } else if (a == "--only" && hasValue) {
            only = argv[++i];
        } else if ((a == "--step" || a == "--steps") && hasValue) {
            steps = parseSteps(argv[++i]);
        } else if (a == "--span-scale" && hasValue) {
            spanScale = atof(argv[++i]);
        } else if (a == "--reps" && hasValue) {
            reps = atoi(argv[++i]);
        } else if (a == "--side" && hasValue) {
            side = argv[++i];
            if (side != "both" && side != "cosim" && side != "floor") {
                usage();
                return 2;
            }
        } else if (a == "--no-bare-floor") {
            bareFloor = false;
        } else if (a == "--smoke") {
            smoke = true;
        } else if (a == "--quiet-cvode") {
            quiet = true;
        } else {
            usage();
            return 2;
        }
    }
    if (smoke) {
        // One deliverable, one step size, a short span: the counts must agree.
        if (only.empty()) only = "Trevanet";
        steps = {1e-3};
        spanScale = 0.05;
        reps = 1;
        bareFloor = false;
    }
    if (trees.empty()) trees.push_back(COSIMFLOOR_BUILD_TREE);
    if (reps < 1) reps = 1;

    std::vector<const DeliverableInfo*> selected;
    for (const DeliverableInfo& d : deliverablesWithStates())
        if (only.empty() || strcasecmp(only.c_str(), d.name) == 0) selected.push_back(&d);
    if (selected.empty()) {
        fprintf(stderr, "no deliverable with states named %s\n", only.c_str());
        return 2;
    }

    printf("co-simulation through the exports against a bare CVODE loop; CPU time, best of %d\n",
           reps);
    printf(
        "floor: the loop with the step's evaluation of the derivatives at each step's start;\n"
        "bare:  the loop without it (counts may then differ, which fails nothing)\n");
    printf(
        "the floor's CVODE settings are the co-simulation's, except:\n"
        "  - CVode runs in normal mode to each point; the step runs it one internal step per\n"
        "    call to consult the model's step-event request after each step (the floor asks\n"
        "    only at the points, and reports where a request was pending);\n"
        "  - the 100000-step limit per run is CVODE's own in the floor, the step's count;\n"
        "  - a failed evaluation is retried by CVODE without the step's limit per point;\n"
        "  - no input extrapolation (no input derivatives are set);\n"
        "  - the step's output evaluation before each integration run is left out.\n");
    for (size_t t = 0; t < trees.size(); ++t)
        printf("libraries %zu: %s\n", t + 1, trees[t].c_str());
    int failures = 0;
    for (const DeliverableInfo* d : selected) {
        std::string floorPath = std::string(COSIMFLOOR_MODULE_DIR) + "/floor_" + d->name + ".so";
        void* module = dlopen(floorPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            printf("%s: cannot load %s: %s\n", d->name, floorPath.c_str(), dlerror());
            ++failures;
            continue;
        }
        CosimFloorRunFunction floorRun = (CosimFloorRunFunction)dlsym(module, "cosimFloorRun");
        if (floorRun == nullptr) {
            printf("%s: %s exports no cosimFloorRun\n", d->name, floorPath.c_str());
            ++failures;
            continue;
        }
        for (double h : steps) {
            double span = d->span * spanScale;
            long points = (long)llround(span / h);
            if (points < 1) points = 1;
            Measured floor, bare;
            std::vector<Measured> cosim(trees.size());
            // Runs shorter than minimumRun are timed several back to back.
            if (side != "both") {
                Measured alone;
                if (side == "floor")
                    runFloor(floorRun, *d, h, points, 1, 1, &alone);
                else
                    runCosim(*d, libraryIn(trees[0], *d), h, points, 1, &alone);
                printf("\n%s  step %g s  %ld points  %s alone\n", d->name, h, points, side.c_str());
                if (!alone.error.empty()) {
                    printf("    failed: %s\n", alone.error.c_str());
                    ++failures;
                    continue;
                }
                printf("    %.4f s\n", alone.best);
                if (side == "cosim") printf("    CVODE messages formatted %ld\n", alone.messages);
                printCounts(side.c_str(), alone.counts);
                continue;
            }
            runFloor(floorRun, *d, h, points, 1, 1, &floor);
            int inner = 1;
            if (floor.error.empty() && !smoke && floor.best < minimumRun)
                inner = (int)ceil(minimumRun / fmax(floor.best, 1e-6));
            floor.best = INFINITY;
            for (int r = 0; r < reps; ++r) {
                runFloor(floorRun, *d, h, points, inner, 1, &floor);
                if (bareFloor) runFloor(floorRun, *d, h, points, inner, 0, &bare);
                for (size_t t = 0; t < trees.size(); ++t)
                    runCosim(*d, libraryIn(trees[t], *d), h, points, inner, &cosim[t]);
            }
            printf("\n%s  step %g s  span %g s  %ld points  runs per timing %d\n", d->name, h,
                   points * h, points, inner);
            if (!floor.error.empty()) {
                printf("    floor failed: %s\n", floor.error.c_str());
                ++failures;
                continue;
            }
            printf("    floor    %.4f s   events %ld\n", floor.best, floor.events);
            if (bareFloor) {
                if (!bare.error.empty())
                    printf("    bare     failed: %s\n", bare.error.c_str());
                else
                    printf("    bare     %.4f s   counts %s   outputs %s\n", bare.best,
                           sameCounts(bare.counts, floor.counts) ? "agree" : "differ",
                           sameOutputs(bare, floor) ? "identical" : "differ");
            }
            if (floor.stepEvents > 0)
                printf(
                    "    floor    %ld step events: the co-simulation stops after the internal "
                    "step that asks for one, the floor at the next communication point\n",
                    floor.stepEvents);
            for (size_t t = 0; t < trees.size(); ++t) {
                const Measured& c = cosim[t];
                char who[32];
                snprintf(who, sizeof who, "cosim %zu", t + 1);
                if (!c.error.empty()) {
                    printf("    %s failed: %s\n", who, c.error.c_str());
                    ++failures;
                    continue;
                }
                bool counts = sameCounts(c.counts, floor.counts);
                printf("    %-8s %.4f s   ratio %.3f", who, c.best, c.best / floor.best);
                if (bareFloor && bare.error.empty()) printf("   to bare %.3f", c.best / bare.best);
                printf("   counts %s   outputs %s   (output sum %a)\n", counts ? "agree" : "DIFFER",
                       sameOutputs(c, floor) ? "identical" : "differ", c.outputSum);
                printf("    %-8s CVODE messages formatted %ld (%.2f per 100 points)\n", who,
                       c.messages, 100.0 * (double)c.messages / (double)points);
                if (!counts) {
                    printCounts(who, c.counts);
                    ++failures;
                }
                if (quiet && c.messages > 0) ++failures;
            }
            printCounts("floor", floor.counts);
            fflush(stdout);
        }
    }
    printf("\n%s\n", failures == 0 ? "all counts agree" : "FAILED: see above");
    return failures == 0 ? 0 : 1;
}
