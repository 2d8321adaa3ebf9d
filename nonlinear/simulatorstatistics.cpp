// Run statistics, per-block profiling and per-component step statistics
// of the stand-alone simulator.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "builtins.h"
#include "dsblock5.h"
#include "messages.h"
#include "simulatorservices.h"

// Prints the progress and closing reports of a run from the counters in simulatorEnvironment.
// runStatisticsPrint is the main entry: status 0 announces the start and sets the time mark, 3
// probes a running simulation, and other values close it. The probing and closing reports both go
// on to the component table, the counters and the block profile. The time mark must be set before
// a report, or the printed time has no meaningful start.
double statisticsMark = 0.0;
int32_t profileNameRightAligned = 0;

// Bounds one formatted line; longer fixed texts go directly to servicesPrint.
enum { lineSize = 400 };

// One formatted line (in the "C" locale) on the legacy channel, level 0.
static void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void printLine(const char* format, ...) {
    char line[lineSize];
    va_list args;
    va_start(args, format);
    vsprintfC(line, sizeof line, format, args);
    va_end(args);
    servicesPrint(0, line);
}

// Flag 0 restarts the clock and returns 0; other values return the seconds since the mark. The
// same mark is the base of the CPU time report and of the interrupt times, so restarting it in
// mid-run shifts those too.
double elapsedSeconds(int32_t flag) {
    if (flag == 0) {
        statisticsMark = tickMilliseconds();
        return 0.0;
    }
    return (tickMilliseconds() - statisticsMark) / 1000.0;
}

// Takes a zero-based index and returns an empty string for a missing table, an index out of range
// or a null entry, so the result can go straight to a %s.
const char* componentName(int32_t component) {
    const SimulatorEnvironment& e = simulatorEnvironment;
    if (!e.componentNames || component < 0 || component >= e.componentCount) return "";
    return e.componentNames[component] ? e.componentNames[component] : "";
}

void resetComponentStatistics(void) {
    SimulatorEnvironment& e = simulatorEnvironment;
    if (!e.componentCounts) return;
    for (int32_t k = 0; k < e.componentCount; ++k)
        e.componentCounts[k][0] = e.componentCounts[k][1] = e.componentCounts[k][2] = 0;
}

// Counts decimal digits without the sign: 0 and 9 give 1, 10 gives 2, 120 gives 3.
static int digitCount(int32_t value) {
    int digits = 1;
    for (long v = value < 0 ? -(long)value : value; v >= 10; v /= 10) ++digits;
    return digits;
}

void componentStatisticsPrint(void) {
    const SimulatorEnvironment& e = simulatorEnvironment;
    int32_t* info = currentSimulationInfo();
    // Prints nothing unless the 0x8000 switch is set and there are counts to show.
    if (!info || !(info[simFlagWord] & 0x8000) || !e.componentCounts || e.componentCount <= 0)
        return;
    // A first pass finds the largest value of each column so that the second can align the rows:
    // with a largest count of 120 the width is 3 and a 7 is padded by two blanks.
    int32_t largest[3] = {0, 0, 0};
    for (int32_t k = 0; k < e.componentCount; ++k)
        for (int c = 0; c < 3; ++c)
            if (e.componentCounts[k][c] > largest[c]) largest[c] = e.componentCounts[k][c];
    int widths[3] = {digitCount(largest[0]), digitCount(largest[1]), digitCount(largest[2])};
    int headerDone = 0;
    for (int32_t k = 0; k < e.componentCount; ++k) {
        const int32_t* counts = e.componentCounts[k];
        if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0) continue;
        // The header waits for the first component with a non-zero count, so a table of zeros
        // prints nothing at all.
        if (!headerDone) {
            servicesPrint(0,
                          "  Limit stepsize, Dominate error, Exceeds 10% of error Component "
                          "(#number)\n");
            headerDone = 1;
        }
        char row[lineSize];
        // The name is cut at 100 characters to keep the row within its buffer. Components are
        // numbered from 1 in the output, while the index k starts at 0.
        snprintf(row, sizeof row, "  %*d %*d %*d %.100s (#%3d) ", widths[0], (int)counts[0],
                 widths[1], (int)counts[1], widths[2], (int)counts[2], componentName(k),
                 (int)(k + 1));
        modelMessage(row);
    }
}

// The method description up to 132 characters without trailing blanks.
static void methodDescription(char* target, size_t size) {
    const char* text = simulatorEnvironment.methodDescription;
    size_t length = 0;
    // Stops at the terminator, at 132 characters or when only the terminator's byte is left; a
    // null description gives an empty text.
    while (text && text[length] && length < 132 && length + 1 < size) {
        target[length] = text[length];
        ++length;
    }
    while (length > 0 && target[length - 1] == ' ') --length;
    target[length] = '\0';
}

static int nodeNameSet(const char* name) {
    // A name that is empty, starts with a blank or starts with "++++" counts as not set. The null
    // test must stay first, since the others read the name.
    return name && name[0] != '\0' && name[0] != ' ' && strncmp(name, "++++", 4) != 0;
}

static void profilingPrint(void) {
    const SimulatorEnvironment& e = simulatorEnvironment;
    if (!e.blocks || e.blockCount <= 0) return;
    int called = 0;
    double overhead = 0.0;
    double totalCalls = 0.0;
    for (int32_t b = 0; b < e.blockCount; ++b) {
        if (e.blocks[b].calls <= 0) continue;
        // The smallest time seen for any called block is taken as the cost of measuring one call.
        // Blocks without calls are skipped, so that an unused minimum cannot pull the estimate
        // down.
        if (!called || e.blocks[b].minimum < overhead) overhead = e.blocks[b].minimum;
        called = 1;
        totalCalls += e.blocks[b].calls;
    }
    if (!called) return;
    printLine(
        "\nProfiling information for the blocks.\nEstimated overhead per call %11.2f[us] "
        "total %12.3f[s]\nthe estimated overhead has been subtracted below.\nName of "
        "block   , Block, Total CPU[s], Mean[us]    ( Min[us]    to Max[us]    ),   "
        "Called\n",
        overhead * 1e6, totalCalls * overhead);
    for (int32_t b = 0; b < e.blockCount; ++b) {
        const BlockProfile& p = e.blocks[b];
        if (p.calls <= 0) continue;
        // Removes the overhead once per call. With a total of 0.010 s, 1000 calls and 2
        // microseconds of overhead, 0.008 s remain, a mean of 8 microseconds. The factor 1e6 below
        // turns seconds into microseconds. As the overhead is no larger than any called block's
        // minimum, the printed minimum and maximum do not go below zero.
        double total = p.total - p.calls * overhead;
        printLine(profileNameRightAligned
                      ? "%16.16s: %5d, %12.3f, %11.2f (%11.2f to %11.2f), %8d\n"
                      : "%-16.16s: %5d, %12.3f, %11.2f (%11.2f to %11.2f), %8d\n",
                  p.name ? p.name : "", (int)b, total, total / p.calls * 1e6,
                  (p.minimum - overhead) * 1e6, (p.maximum - overhead) * 1e6, (int)p.calls);
    }
}

// Status 0 returns early after the start message; the other values share the report below, and
// status 3 alone leaves the stored run status and the pending counters as they are.
void runStatisticsPrint(const int32_t* runStatus) {
    SimulatorEnvironment& e = simulatorEnvironment;
    int32_t status = *runStatus;
    if (status == 0) {
        char description[140];
        methodDescription(description, sizeof description);
        printLine("\nIntegration started at T = %.10g using integration method %s\n(%s)\n",
                  e.startTime, e.methodName ? e.methodName : "", description);
        if (e.gridMode == 4) {
            servicesPrint(0, "   Integration runs forever under control of model (grid = 4)\n");
        } else if (e.gridMode == 5) {
            servicesPrint(0,
                          "   Integration runs forever under control of\n   realtime "
                          "interface (grid = 5)\n");
            if (e.sharedMode == 0)
                servicesPrint(0,
                              "   There is no process communication/shared memory "
                              "(shared = 0)\n");
            else if (e.sharedMode == 1)
                servicesPrint(0,
                              "   Using hardware clock, but no process communication "
                              "(shared = 1)\n");
            else
                printLine(
                    "   Process communication takes place via shared memory (memkey = "
                    "%ld)\n",
                    e.memoryKey);
        }
        // Set after the start messages, so the time spent printing them is not charged to the
        // integration.
        statisticsMark = tickMilliseconds();
        markStatisticsStarted();
        return;
    }
    if (status == 3) {
        printLine("Integration status probed at T = %.10g\n", e.currentTime);
    } else {
        // Grid modes above 3 include those announced as running forever, which have no stop time
        // to miss, so any closing status counts as success for them.
        if (status == 1 || e.gridMode > 3) {
            e.runStatus = 1;
            printLine("Integration terminated successfully at T = %.10g\n", e.currentTime);
        } else {
            e.runStatus = 2;
            printLine("Integration terminated before reaching \"StopTime\" at T = %.3g\n",
                      e.currentTime);
        }
        // The pending counts join the totals only when the run closes, and are then cleared so
        // that a second closing call adds nothing. A probe therefore prints totals without them.
        e.steps += e.pendingSteps;
        e.crossingEvaluations += e.pendingCrossingEvaluations;
        e.jacobianEvaluations += e.pendingJacobianEvaluations;
        e.pendingSteps = e.pendingCrossingEvaluations = e.pendingJacobianEvaluations = 0;
    }
    const char* hint =
        status == 3
            ? "Enable logging of events by pressing ctrl-c twice and then: log event true\ncontinue"
            : "Enable logging of event in Simulation/Setup/Debug/Events during simulation";
    // Short runs are not judged, as a few events would already exceed the share. With 200 steps
    // the warnings start at 21 state events or 19 time events. At most one is printed: state
    // events come first, then model time events, then input events. timeEventWarningOff silences
    // the last two.
    if (e.steps > 20) {
        double steps = (double)e.steps;
        if (e.stateEvents > 0.1 * steps) {
            printLine(
                "  WARNING: You have many state events. It might be due to chattering.\n"
                "  %s\n",
                hint);
        } else if (e.timeEventWarningOff == 0) {
            if (e.modelTimeEvents > 0.091 * steps)
                printLine(
                    "  WARNING: You have many time events. This is probably due to fast "
                    "sampling.\n  %s\n",
                    hint);
            else if (e.inputTimeEvents > 0.091 * steps)
                servicesPrint(0,
                              "  WARNING: You have many input events. This is probably due "
                              "to fast sampling of input.\n  If you have smooth input please "
                              "contact Feltrane.\n");
        }
    }
    componentStatisticsPrint();
    // Stored in the environment as well as printed; a probe overwrites it with the time so far.
    e.cpuTime = (tickMilliseconds() - statisticsMark) / 1000.0;
    if (nodeNameSet(e.nodeName))
        printLine("   CPU-time for integration      : %.3g seconds on node %.100s\n", e.cpuTime,
                  e.nodeName);
    else
        printLine("   CPU-time for integration      : %.3g seconds\n", e.cpuTime);
    // The guard avoids a division by zero. As an example, 2 seconds over 500 intervals give 4
    // milliseconds each.
    if (e.gridIntervals > 0)
        printLine("   CPU-time for one GRID interval: %.3g milli-seconds\n",
                  e.cpuTime * 1000.0 / (double)e.gridIntervals);
    printLine("   Number of result points       : %ld\n", e.resultPoints);
    // A grid of N intervals has N + 1 points, so no intervals still give one point.
    printLine("   Number of GRID   points       : %ld\n", e.gridIntervals + 1);
    printLine("   Number of (successful) steps  : %ld\n", e.steps);
    printLine("   Number of F-evaluations       : %ld\n", e.residualEvaluations);
    // The lines for H-evaluations and Jacobian evaluations are left out for a model without
    // crossing functions or without states.
    if (e.crossingCount > 0)
        printLine("   Number of H-evaluations       : %ld\n", e.crossingEvaluations);
    if (e.stateCount > 0)
        printLine("   Number of Jacobian-evaluations: %ld\n", e.jacobianEvaluations);
    printLine("   Number of (model) time events : %ld\n", e.modelTimeEvents);
    printLine("   Number of (U) time events     : %ld\n", e.inputTimeEvents);
    printLine("   Number of state    events     : %ld\n", e.stateEvents);
    printLine("   Number of step     events     : %ld\n", e.stepEvents);
    printLine("   Minimum integration stepsize  : %.3g\n", e.minimumStep);
    printLine("   Maximum integration stepsize  : %.3g\n", e.maximumStep);
    printLine("   Maximum integration order     : %ld\n", e.maximumOrder);
    profilingPrint();
}
