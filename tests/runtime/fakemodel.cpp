/*
 * Supplies a very small model in place of a real one, so that the runtime's driver can be tested
 * through dsblock_. The tests steer it through fakeHooks, which sets the number of relations and
 * the discrete value, injects code into an evaluation and counts the sections that run. equations_
 * performs one evaluation: parameters, initialization, levels 1 to 3, then the closing part, with
 * guards from the runtime deciding which sections are active. The state arrays are static and
 * shared by all instances, while FakeInstance holds the arrays passed by the caller. An instance
 * has to go through resetFakeInstance before callModel.
 */
#include "fakemodel.h"

#include <string.h>

#include "dsmodel.h"

FakeModelHooks fakeHooks;
// Relations are numbered from 1 in these two arrays, hence the extra element.
int32_t fakeRelationState[fakeRelations + 1];
int32_t fakeRelationEvaluated[fakeRelations + 1];
static double previousCrossings[2 * fakeRelations];
static double crossingHistory[8 * fakeRelations];
static double preValues[fakePre], preValuesSecond[fakePre];
static double sampleCounts[fakeSamples], workingSampleCounts[fakeSamples];
static int32_t sampleFlags[fakeSamples], sampleInitialised[fakeSamples];
static double rememberedValues[10000];

// The sizes are in bytes, and sizeof gives them only while the entries are true arrays and not
// pointers.
static const ModelArrayEntry arrays[] = {
    {rememberedValues, sizeof rememberedValues},
    {preValues, sizeof preValues},
    {preValuesSecond, sizeof preValuesSecond},
    {crossingHistory, sizeof crossingHistory},
    {previousCrossings, sizeof previousCrossings},
    {sampleCounts, sizeof sampleCounts},
    {workingSampleCounts, sizeof workingSampleCounts},
    {sampleFlags, sizeof sampleFlags},
    {sampleInitialised, sizeof sampleInitialised},
    {fakeRelationEvaluated, sizeof fakeRelationEvaluated},
    {fakeRelationState, sizeof fakeRelationState},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData data = {
    fakeRelations, fakeRelationState, fakeRelationEvaluated, previousCrossings, crossingHistory,
    fakePre, preValues, preValuesSecond,
    0, NULL, NULL,
    fakeSamples, sampleCounts, workingSampleCounts, sampleFlags, sampleInitialised,
    arrays, (int32_t)(sizeof arrays / sizeof arrays[0]),
    NULL, 0};
// clang-format on

extern "C" {
const char modelGUID[] = "{00000000-0000-4000-8000-000000000000}";
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

ModelData* modelData_(void) { return &data; }

// The relation count comes from the hooks, so a test can change it at run time. It must not exceed
// fakeRelations, for which the static arrays are sized.
void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                 int32_t* nrel, int32_t* a, int32_t* b) {
    *nx = 1;
    *nnl = 0;
    *nu = 2;
    *ny = 2;
    *nw = 2;
    *np = 1;
    *nrel = fakeHooks.relations;
    *a = *b = 0;
}

// The values shared with dimensions_ must agree with it.
void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                  int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* a, int32_t* b) {
    *nx = 1;
    *nnl = 0;
    *nu = 2;
    *ny = 2;
    *nw = 2;
    *np = 1;
    *nsp = 0;
    *nrel = *nrel2 = fakeHooks.relations;
    *a = *b = 0;
}

void dimensions3_(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e, int32_t* f,
                  int32_t* g, int32_t* h, int32_t* i, int32_t* j) {
    *a = fakeRelations;
    *b = *c = *d = *e = *f = *g = *h = 0;
    *i = fakePre;
    *j = 0;
}

void startvalues_(double* x, double* dp, char**, int32_t*) {
    if (x) x[0] = 1.0;
    if (dp) dp[0] = 2.0;
}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {
    fakeHooks.homotopyStores++;
}

void eventhook_(void) {}
}

// Compares discrete with the value stored by the last update and reports a difference through
// discreteChanged, which keeps the iteration going. Outside initialization and events it does
// nothing, so plain evaluations leave the stored value alone.
static void preValueUpdate(int32_t* simulationInfo) {
    if (!(initialCall || eventActive)) return;
    // The first evaluation of an initialization has no valid previous value, so it stores 0 and
    // reports a change whatever discrete is. A host-driven repetition arrives with eventState 3
    // and takes the comparison below.
    if (initialCall && (eventState == 0 || eventState == 2)) {
        preValues[0] = 0;
        discreteChanged = 1;
    } else if (preValues[0] != fakeHooks.discrete) {
        discreteChanged = 1;
        if (simulationInfo[simFlagWord] & flagEventLogging)
            variableValueMessage("discrete", fakeHooks.discrete, currentTime);
        preValues[0] = fakeHooks.discrete;
    }
}

extern "C" int equations_(int32_t* request, int32_t* levelDone, double* time, double* x, double*,
                          double* u, double* dp, double*, double*, double* xd, double* y, double* w,
                          double*, double*, int32_t* simulationInfo, char**, int32_t* QiErr) {
    fakeHooks.evaluations++;
    if (fakeHooks.everyEvaluation) fakeHooks.everyEvaluation();
    sectionActive = 1;
    // The assignment is intended: sectionActive tells the runtime whether the current section is
    // active, and the same value decides the branch.
    if ((sectionActive = parametersChanged)) {
        fakeHooks.parameterEvaluations++;
        w[1] = 3 * dp[0];
    }
    if ((sectionActive = guardStart())) *levelDone = 0;
    sectionActive = 1;
    preValueUpdate(simulationInfo);
    if ((sectionActive = guardInitialization(simulationInfo))) {
        *levelDone = 0;
        fakeHooks.initializationEvaluations++;
    }
    if (initializationTailOpens(levelDone)) {
        preValueUpdate(simulationInfo);
        // In a host-driven initialization the evaluation can end here, which skips the levels but
        // still passes through the closing part.
        if (initializationTailEnds(QiErr)) goto closing;
    }
    // The levels must stay in ascending order, because levelDone names the highest one finished.
    // With levelDone 1, a request for derivatives skips this block and runs level 2 only.
    if ((sectionActive = guardLevel(1, *request, *levelDone))) {
        *levelDone = 1;
        fakeHooks.levelEvaluations[1]++;
        // w[1] may stem from an earlier call, since the parameter section runs only after a
        // change. The caller therefore has to keep w between calls.
        y[0] = u[0] + w[1];
        if (fakeHooks.level1) fakeHooks.level1(*time, u, y);
    }
    if ((sectionActive = guardLevel(2, *request, *levelDone))) {
        *levelDone = 2;
        fakeHooks.levelEvaluations[2]++;
        xd[0] = -x[0];
    }
    if ((sectionActive = guardLevel(3, *request, *levelDone))) {
        *levelDone = 3;
        fakeHooks.levelEvaluations[3]++;
    }
closing:
    sectionActive = 1;
    // This second comparison catches a change that the level-1 hook made in this same evaluation.
    preValueUpdate(simulationInfo);
    return closingTailEnds(QiErr);
}

// The clearing must come first, as the later steps fill in the records and start values. The
// static arrays are not touched; preValues is reset by the next initialization instead.
void resetFakeInstance(FakeInstance* instance) {
    memset(instance, 0, sizeof *instance);
    setSimulationRecords(instance->timeEvents, instance->simulationInfo);
    startvalues_(instance->x, instance->dp, instance->sp, NULL);
    initTimeEventRecord(instance->timeEvents, instance->simulationInfo);
}

// request is passed by address, but only this copy is exposed. QiErr starts at 0 in each call,
// whereas levelDone stays in the instance and carries over.
int32_t callModel(FakeInstance* m, int32_t request) {
    int32_t QiErr = 0;
    dsblock_(&request, &m->levelDone, &m->time, m->x, NULL, m->u, m->dp, NULL, NULL, m->xd, m->y,
             m->w, m->z, m->timeEvents, m->simulationInfo, m->sp, &QiErr);
    return QiErr;
}
