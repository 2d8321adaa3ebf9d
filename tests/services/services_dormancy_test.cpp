// A full FMI 2.0 co-simulation run of a model with a nonlinear system, in a
// child process, leaves the simulator services dormant: the solver asks
// their hook at every call, yet no signal handler is installed, standard
// input is not read, no file is created and the library does not end the
// process. The model's output agrees with the implicit solution of
// x' = -z, z^3 + z = x, x(0) = 2:  1.5 z^2 + ln z = 1.5 - t.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "fmi2Functions.h"
#include "fmihost_fixture.h"
#include "nonlinear.h"
#include "nonlinearfixture.h"
#include "simulatorservices.h"

namespace {

const char guid[] = "{3e5b7c10-9a42-4d6e-b8f1-2c7d9e0a4b63}";

int hookCalls = 0;
int32_t countingHook(int32_t evaluations, int32_t n, const double* x, const char* const* names) {
    ++hookCalls;
    return solverInterruptHook(evaluations, n, x, names);
}

// z(t) from 1.5 z^2 + ln z = 1.5 - t by bisection on (0, 1].
double implicitSolution(double t) {
    double low = 1e-12, high = 1.0;
    for (int k = 0; k < 200; ++k) {
        double mid = 0.5 * (low + high);
        if (1.5 * mid * mid + log(mid) > 1.5 - t)
            high = mid;
        else
            low = mid;
    }
    return 0.5 * (low + high);
}

int failures = 0;
void check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "not dormant: %s\n", what);
    ++failures;
}

int entriesOf(const char* directory) {
    DIR* d = opendir(directory);
    if (!d) return -1;
    int count = 0;
    while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++count;
    closedir(d);
    return count;
}

void fullRun() {
    char pattern[] = "/tmp/dormancyXXXXXX";
    const char* directory = mkdtemp(pattern);
    check(directory && chdir(directory) == 0, "working directory");
    int fds[2];
    check(pipe(fds) == 0, "pipe");
    check(write(fds[1], "q\nq\n", 4) == 4, "pipe input");
    close(fds[1]);
    check(dup2(fds[0], STDIN_FILENO) == STDIN_FILENO, "standard input");
    solverInterruptQuery = countingHook;
    // The handlers before the run (a sanitizer runtime has its own).
    const int signals[5] = {SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM};
    struct sigaction before[5];
    for (int k = 0; k < 5; ++k) sigaction(signals[k], nullptr, &before[k]);

    resetTestHost();
    fmiComponent c = fmiInstantiate("dormant", fmiCoSimulation, guid, "", &testHost()->functions,
                                    fmiFalse, fmiFalse);
    check(c != nullptr, "instantiate");
    if (!c) return;
    check(fmiSetupExperiment(c, fmiTrue, 1e-8, 0.0, fmiFalse, 0.0) == fmiOK, "setup");
    check(fmiEnterInitializationMode(c) == fmiOK, "enter initialization");
    check(fmiExitInitializationMode(c) == fmiOK, "exit initialization");
    double worst = 0.0;
    for (int k = 0; k < 10; ++k) {
        check(fmiDoStep(c, 0.1 * k, 0.1, fmiTrue) == fmiOK, "step");
        const fmiValueReference vr = vrFixtureOutput;
        fmiReal z = 0.0;
        check(fmiGetReal(c, &vr, 1, &z) == fmiOK, "get");
        worst = fmax(worst, fabs(z - implicitSolution(0.1 * (k + 1))));
    }
    check(fmiTerminate(c) == fmiOK, "terminate");
    fmiFreeInstance(c);
    fprintf(stderr, "largest deviation %g, %d hook calls, %d solves\n", worst, hookCalls,
            (int)nonlinearFixtureSolves);
    check(worst < 1e-4, "output agrees with the implicit solution");
    check(hookCalls > 0 && nonlinearFixtureSolves > 0, "the solver asked the hook");
    check(testHost()->live == 0, "instance released");

    for (int k = 0; k < 5; ++k) {
        struct sigaction action;
        sigaction(signals[k], nullptr, &action);
        check(action.sa_handler == before[k].sa_handler, "no signal handler installed");
    }
    check(before[0].sa_handler == SIG_DFL, "interrupt signal with its default action");
    check(interruptCount == 0 && interruptSeen == 0, "no interrupt counted");
    check(entriesOf(".") == 0, "no file created");
    char left[8] = {0};
    fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    check(read(STDIN_FILENO, left, sizeof left) == 4 && strcmp(left, "q\nq\n") == 0,
          "standard input not read");
    rmdir(directory);
}

TEST(Dormancy, FullFmiRunWithANonlinearSystemLeavesTheServicesDormant) {
    EXPECT_EXIT(
        {
            fullRun();
            fprintf(stderr, failures == 0 ? "dormant\n" : "failed\n");
            fflush(stderr);
            _exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "dormant\n$");
}

}  // namespace
