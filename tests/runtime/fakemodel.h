// A small model in the shape of generated code whose behaviour each test
// steers through the hooks below.
#ifndef FAKEMODEL_H
#define FAKEMODEL_H

#include <stdint.h>

enum { fakeRelations = 2, fakeSamples = 2, fakePre = 1 };

struct FakeModelHooks {
    // Called inside the level-1 block of every evaluation that opens it.
    void (*level1)(double time, const double* u, double* y);
    // Called at the start of every evaluation (before the sections).
    void (*everyEvaluation)(void);
    int32_t relations;  // relations reported by the dimension queries
    // Evaluations in all, and per opened level section.
    int32_t evaluations;
    int32_t levelEvaluations[4];
    int32_t parameterEvaluations;
    int32_t initializationEvaluations;
    int32_t homotopyStores;
    // Discrete variable compared by preValueUpdate.
    double discrete;
};

extern FakeModelHooks fakeHooks;
extern int32_t fakeRelationState[fakeRelations + 1];
extern int32_t fakeRelationEvaluated[fakeRelations + 1];

// Arrays of one fake instance, sized for the model.
struct FakeInstance {
    int32_t levelDone;
    double time;
    double x[2], xd[2], u[3], y[3], w[3], dp[2], z[2 * fakeRelations + 1];
    double timeEvents[4];
    int32_t simulationInfo[11];
    char* sp[1];
};

void resetFakeInstance(FakeInstance* instance);
// One dsblock_ call; returns QiErr.
int32_t callModel(FakeInstance* instance, int32_t request);

#endif
