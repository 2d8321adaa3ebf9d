/* A small FMU driver in plain C, built both on the build machine and inside
 * an older system's root: loads one FMU library with dlopen, runs a fixed
 * co-simulation (FMI 2.0 in either form, FMI 1.0) or an FMI 1.0 model
 * exchange with explicit Euler steps, and prints every Real output after
 * every step, exactly (%a), and every message the FMU logged. The C
 * library's version goes to the error output.
 *
 *   fmu_driver <form> <library> <name> <guid> <location> <stop> <step>
 *              <tolerance> <outputs> <inputs> [<states> <indicators>]
 *
 * form: fmi2, fmi2rc1, fmi1cs or fmi1me; outputs: value references
 * "1,2,..."; inputs: "ref=value,..." or "-"; tolerance 0: none defined;
 * states and indicators: counts, for fmi1me. */
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fmicallbacks.h"

/* Loads one FMU library, drives it through a whole simulation with constant inputs and writes the
   results as text. main opens the library, sets the name prefix and parses the lists first,
   because need looks exports up through library and prefix, and printPoint reads the shared
   outputs and getReal. It then hands over to one runner for the chosen form; both co-simulation
   runners set their step pointer and share stepThrough, while model exchange integrates the states
   itself. A failing call ends the process through check. The FMU fills EventInfo1 through a
   pointer, so its field order and types must match FMI 1.0. */
struct EventInfo1 {
    char iterationConverged;
    char stateValueReferencesChanged;
    char stateValuesChanged;
    char terminateSimulation;
    char upcomingTimeEvent;
    double nextEventTime;
};

static void* library;
/* Stays empty for the FMI 2.0 forms; for FMI 1.0 main sets it to the model name and an underscore. */
static char prefix[256];

static void logMessage(void* environment, const char* instance, int status, const char* category,
                       const char* message, ...) {
    /* Longer messages are cut to 8191 characters by vsnprintf. The text goes to standard output,
       so it appears in order among the printed points. */
    char text[8192];
    va_list args;
    (void)environment;
    va_start(args, message);
    vsnprintf(text, sizeof text, message, args);
    va_end(args);
    printf("message %d|%s|%s|%s\n", status, instance ? instance : "", category ? category : "",
           text);
}

/* Looks up an export under its full name: with prefix "Tank_", "fmiDoStep" becomes
   "Tank_fmiDoStep". A missing one ends the process with code 2, so callers use the result without
   testing it. */
static void* need(const char* name) {
    char full[512];
    snprintf(full, sizeof full, "%s%s", prefix, name);
    void* f = dlsym(library, full);
    if (f == NULL) {
        fprintf(stderr, "missing export %s\n", full);
        exit(2);
    }
    return f;
}

/* Any status but 0 ends the run, a warning included. Callers also pass 1 themselves to report a
   failure that has no status, such as a null component. */
static void check(int status, const char* what) {
    if (status != 0) {
        printf("%s returned %d\n", what, status);
        exit(3);
    }
}

/* Comma-separated unsigned numbers; returns the count. */
static size_t parseReferences(const char* text, uint32_t* refs, size_t capacity) {
    size_t n = 0;
    while (*text != '\0' && n < capacity) {
        char* end;
        refs[n++] = (uint32_t)strtoul(text, &end, 10);
        if (end == text || (*end != ',' && *end != '\0')) break;
        text = *end == ',' ? end + 1 : end;
    }
    return n;
}

/* "3=1.5,7=2" gives refs {3, 7}, values {1.5, 2} and the count 2; "-" gives 0. */
static size_t parseInputs(const char* text, uint32_t* refs, double* values, size_t capacity) {
    size_t n = 0;
    if (strcmp(text, "-") == 0) return 0;
    while (*text != '\0' && n < capacity) {
        char* end;
        refs[n] = (uint32_t)strtoul(text, &end, 10);
        /* n has not advanced yet, so a reference without a value is not counted. */
        if (*end != '=') break;
        values[n++] = strtod(end + 1, &end);
        text = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') break;
    }
    return n;
}

/* An enum constant, because C does not accept a const variable as the size of a file-scope array. */
enum { capacity = 4096 };
static uint32_t outputs[capacity], inputs[capacity];
static double values[capacity], inputValues[capacity];
static size_t outputCount, inputCount;
static int (*getReal)(void*, const uint32_t*, size_t, double*);

/* Writes one line: the time, then the outputs in the order given on the command line. For example,
   0.5 prints as 0x1p-1. */
static void printPoint(void* component, double t) {
    check(getReal(component, outputs, outputCount, values), "getReal");
    printf("%a", t);
    for (size_t i = 0; i < outputCount; i++) printf(" %a", values[i]);
    printf("\n");
}

/* The co-simulation's step export, in the FMI 2.0 or the FMI 1.0 form. */
static int (*doStep2)(void*, double, double, int32_t);
/* The last argument is a char here and an int32_t in FMI 2.0, hence two pointers. Each runner sets
   just its own, and stepThrough picks the one that is not null. */
static int (*doStep1)(void*, double, double, char);

static void stepThrough(void* component, double stop, double step) {
    printPoint(component, 0.0);
    double t = 0.0;
    /* Rounds to the nearest step count: 0.3 / 0.1 is slightly below 3 in doubles, and truncation
       alone would give 2 steps. */
    for (int k = 0, n = (int)(stop / step + 0.5); k < n; k++) {
        check(doStep2 ? doStep2(component, t, step, 1) : doStep1(component, t, step, 1), "doStep");
        t += step;
        printPoint(component, t);
    }
}

static void runFmi2(const char* form, const char* name, const char* guid, const char* location,
                    double stop, double step, double tolerance) {
    /* Passed by address, so it is static and stays valid for as long as the component may refer to
       it. */
    static struct Callbacks2 callbacks = {logMessage, calloc, free, NULL, NULL};
    void* component;
    int (*exitInit)(void*);
    /* This form names two exports differently and its instantiate takes no FMU type; the other
       form passes 1 for co-simulation. */
    if (strcmp(form, "fmi2rc1") == 0) {
        void* (*instantiate)(const char*, const char*, const char*, const struct Callbacks2*,
                             int32_t, int32_t) = need("fmiInstantiateSlave");
        exitInit = need("fmiExitSlaveInitializationMode");
        component = instantiate(name, guid, location, &callbacks, 0, 0);
    } else {
        void* (*instantiate)(const char*, int, const char*, const char*, const struct Callbacks2*,
                             int32_t, int32_t) = need("fmiInstantiate");
        exitInit = need("fmiExitInitializationMode");
        component = instantiate(name, 1, guid, location, &callbacks, 0, 0);
    }
    if (component == NULL) check(1, "instantiate");
    int (*setReal)(void*, const uint32_t*, size_t, const double*) = need("fmiSetReal");
    int (*setup)(void*, int32_t, double, double, int32_t, double) = need("fmiSetupExperiment");
    int (*enterInit)(void*) = need("fmiEnterInitializationMode");
    doStep2 = need("fmiDoStep");
    int (*terminate)(void*) = need("fmiTerminate");
    void (*release)(void*) = need("fmiFreeInstance");
    /* Set once, before initialization, and not touched again, so the inputs hold for the whole
       run. */
    if (inputCount > 0) check(setReal(component, inputs, inputCount, inputValues), "setReal");
    check(setup(component, tolerance > 0.0, tolerance, 0.0, 0, 0.0), "setupExperiment");
    check(enterInit(component), "enterInitializationMode");
    check(exitInit(component), "exitInitializationMode");
    stepThrough(component, stop, step);
    check(terminate(component), "terminate");
    release(component);
}

static void runFmi1Slave(const char* name, const char* guid, const char* location, double stop,
                         double step) {
    /* FMI 1.0 takes this structure by value, so a local is enough here. */
    struct Callbacks1 callbacks = {logMessage, calloc, free, NULL};
    void* (*instantiate)(const char*, const char*, const char*, const char*, double, char, char,
                         struct Callbacks1, char) = need("fmiInstantiateSlave");
    int (*setReal)(void*, const uint32_t*, size_t, const double*) = need("fmiSetReal");
    int (*initialize)(void*, double, char, double) = need("fmiInitializeSlave");
    doStep1 = need("fmiDoStep");
    int (*terminate)(void*) = need("fmiTerminateSlave");
    void (*release)(void*) = need("fmiFreeSlaveInstance");
    void* component = instantiate(name, guid, location, "", 0.0, 0, 0, callbacks, 0);
    if (component == NULL) check(1, "instantiateSlave");
    if (inputCount > 0) check(setReal(component, inputs, inputCount, inputValues), "setReal");
    check(initialize(component, 0.0, 0, 0.0), "initializeSlave");
    stepThrough(component, stop, step);
    check(terminate(component), "terminateSlave");
    release(component);
}

/* Explicit Euler steps, shortened to time events; an event update after
 * every step that asks for one, reaches a time event or changes the sign of
 * an event indicator. */
static void runFmi1Model(const char* name, const char* guid, double stop, double step, size_t nx,
                         size_t nz) {
    static double x[capacity], dx[capacity], z[capacity], zBefore[capacity];
    struct CallbacksMe1 callbacks = {logMessage, calloc, free};
    struct EventInfo1 info;
    void* (*instantiate)(const char*, const char*, struct CallbacksMe1, char) =
        need("fmiInstantiateModel");
    int (*setReal)(void*, const uint32_t*, size_t, const double*) = need("fmiSetReal");
    int (*setTime)(void*, double) = need("fmiSetTime");
    int (*initialize)(void*, char, double, struct EventInfo1*) = need("fmiInitialize");
    int (*getStates)(void*, double*, size_t) = need("fmiGetContinuousStates");
    int (*setStates)(void*, const double*, size_t) = need("fmiSetContinuousStates");
    int (*getDerivatives)(void*, double*, size_t) = need("fmiGetDerivatives");
    int (*getIndicators)(void*, double*, size_t) = need("fmiGetEventIndicators");
    int (*completed)(void*, char*) = need("fmiCompletedIntegratorStep");
    int (*eventUpdate)(void*, char, struct EventInfo1*) = need("fmiEventUpdate");
    int (*terminate)(void*) = need("fmiTerminate");
    void (*release)(void*) = need("fmiFreeModelInstance");
    /* Must come before the first use of the fixed arrays, which hold capacity entries each. */
    if (nx > capacity || nz > capacity) check(1, "state or indicator count");
    void* component = instantiate(name, guid, callbacks, 0);
    if (component == NULL) check(1, "instantiateModel");
    check(setTime(component, 0.0), "setTime");
    if (inputCount > 0) check(setReal(component, inputs, inputCount, inputValues), "setReal");
    /* Fills info, which the loop condition and the first step length read straight away. */
    check(initialize(component, 0, 0.0, &info), "initialize");
    /* Gives the first step something to compare its indicator signs with. */
    if (nz > 0) check(getIndicators(component, zBefore, nz), "getEventIndicators");
    printPoint(component, 0.0);
    double t = 0.0;
    /* The margin absorbs rounding in t: ten additions of 0.1 give just under 1.0, which would
       otherwise cause an eleventh, vanishingly small step. */
    while (t < stop - 1e-12 && !info.terminateSimulation) {
        double h = step < stop - t ? step : stop - t;
        /* From t = 0.2 with h = 0.1, a time event at 0.25 shortens the step to 0.05. */
        if (info.upcomingTimeEvent && info.nextEventTime < t + h) h = info.nextEventTime - t;
        if (nx > 0) {
            /* Read back at every step, since an event update may have changed the states. The
               derivatives must be taken before setTime moves the component to the end of the step. */
            check(getStates(component, x, nx), "getContinuousStates");
            check(getDerivatives(component, dx, nx), "getDerivatives");
            for (size_t i = 0; i < nx; i++) x[i] += h * dx[i];
        }
        t += h;
        check(setTime(component, t), "setTime");
        if (nx > 0) check(setStates(component, x, nx), "setContinuousStates");
        char callEventUpdate = 0;
        check(completed(component, &callEventUpdate), "completedIntegratorStep");
        int event = callEventUpdate || (info.upcomingTimeEvent && t >= info.nextEventTime);
        if (nz > 0) {
            check(getIndicators(component, z, nz), "getEventIndicators");
            /* Zero counts as not positive: going from 0 to 1 is an event, going from 0 to -1 is
               not. */
            for (size_t i = 0; i < nz; i++)
                if ((z[i] > 0.0) != (zBefore[i] > 0.0)) event = 1;
        }
        if (event) {
            /* The 0 asks for no intermediate results, so one call carries the event iteration
               through. */
            check(eventUpdate(component, 0, &info), "eventUpdate");
            printf("event at %a\n", t);
            /* The update may change the indicators, and the next step must compare with their
               values after the event. */
            if (nz > 0) check(getIndicators(component, z, nz), "getEventIndicators");
        }
        memcpy(zBefore, z, nz * sizeof z[0]);
        printPoint(component, t);
    }
    check(terminate(component), "terminate");
    release(component);
}

int main(int argc, char** argv) {
    if (argc != 11 && argc != 13) {
        fprintf(stderr,
                "usage: %s form library name guid location stop step tolerance outputs "
                "inputs [states indicators]\n",
                argv[0]);
        return 2;
    }
    const char* form = argv[1];
    fprintf(stderr, "glibc %s\n", gnu_get_libc_version());
    /* RTLD_NOW resolves every function symbol here, so one this system lacks fails the load and
       not a later call. */
    library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        printf("dlopen failed: %s\n", dlerror());
        return 3;
    }
    /* Has to precede the first call of need, which builds export names from it. */
    if (strncmp(form, "fmi1", 4) == 0) snprintf(prefix, sizeof prefix, "%s_", argv[3]);
    double stop = strtod(argv[6], NULL), step = strtod(argv[7], NULL);
    double tolerance = strtod(argv[8], NULL);
    outputCount = parseReferences(argv[9], outputs, capacity);
    inputCount = parseInputs(argv[10], inputs, inputValues, capacity);
    getReal = need("fmiGetReal");
    /* fmi1me without its two counts falls through to the unknown form message. */
    if (strcmp(form, "fmi2") == 0 || strcmp(form, "fmi2rc1") == 0)
        runFmi2(form, argv[3], argv[4], argv[5], stop, step, tolerance);
    else if (strcmp(form, "fmi1cs") == 0)
        runFmi1Slave(argv[3], argv[4], argv[5], stop, step);
    else if (strcmp(form, "fmi1me") == 0 && argc == 13)
        runFmi1Model(argv[3], argv[4], stop, step, (size_t)strtoul(argv[11], NULL, 10),
                     (size_t)strtoul(argv[12], NULL, 10));
    else {
        fprintf(stderr, "unknown form %s\n", form);
        return 2;
    }
    /* Writes the buffered results out before dlclose can run the library's own unloading code. */
    fflush(stdout);
    dlclose(library);
    return 0;
}
