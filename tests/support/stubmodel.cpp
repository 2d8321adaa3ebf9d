// Smallest model in the shape of generated code, for tests that need the
// runtime linked but no model of their own: no states, no relations, one
// output equal to its input.
#include "dsmodel.h"

extern "C" {

const char modelGUID[] = "{00000000-0000-4000-8000-000000000001}";
// One element although the model has no states, since standard C++ allows no array of length zero.
const int32_t columnGroupTable[1] = {0};
const int32_t columnGroupRows[1] = {0};

// The relation arrays also keep one element each, which gives the record below real addresses
// while its relation count is 0.
static int32_t relationStateArray[1];
static int32_t relationEvaluatedArray[1];
static double previousCrossingsArray[1];
static double crossingHistoryArray[1];
static double rememberedValuesArray[10000];

// Pairs each array's address with its size in bytes. The record computes the number of entries
// from this table, so a new array needs only a line here.
static const ModelArrayEntry modelArrays[] = {
    {rememberedValuesArray, sizeof rememberedValuesArray},
    {crossingHistoryArray, sizeof crossingHistoryArray},
    {previousCrossingsArray, sizeof previousCrossingsArray},
    {relationEvaluatedArray, sizeof relationEvaluatedArray},
    {relationStateArray, sizeof relationStateArray},
};

// The record's fields laid out by group, one group to a line.
// clang-format off
static ModelData stubData = {
    0, relationStateArray, relationEvaluatedArray, previousCrossingsArray,
    crossingHistoryArray, 0, NULL, NULL, 0, NULL, NULL, 0, NULL, NULL, NULL,
    NULL, modelArrays, (int32_t)(sizeof modelArrays / sizeof modelArrays[0]),
    NULL, 0};
// clang-format on

ModelData* modelData_(void) { return &stubData; }

// Must agree with dimensions2_, which reports the same sizes plus two more counts: one input, one
// output and zero for the rest.
void dimensions_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                 int32_t* nrel, int32_t* zero1, int32_t* zero2) {
    *nx = *nnl = *nw = *np = *nrel = *zero1 = *zero2 = 0;
    *nu = *ny = 1;
}

void dimensions2_(int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny, int32_t* nw, int32_t* np,
                  int32_t* nsp, int32_t* nrel, int32_t* nrel2, int32_t* zero1, int32_t* zero2) {
    *nx = *nnl = *nw = *np = *nsp = *nrel = *nrel2 = *zero1 = *zero2 = 0;
    *nu = *ny = 1;
}

void dimensions3_(int32_t* nrel, int32_t* nwhen, int32_t* c3, int32_t* c4, int32_t* c5,
                  int32_t* ntemp, int32_t* nremember, int32_t* nnonlinear, int32_t* npre,
                  int32_t* nstore) {
    *nrel = *nwhen = *c3 = *c4 = *c5 = *ntemp = *nremember = *nnonlinear = *npre = *nstore = 0;
}

// Writes nothing, so the caller's arrays and error code keep the values they had.
void startvalues_(double*, double*, char**, int32_t*) {}

void homotopystore_(double*, double*, double*, double*, double*, double*, double*, double*, double*,
                    double*, double*, double*, int32_t*, char**) {}

void eventhook_(void) {}

// Only level 1 has work to do: an input of 2.5 gives an output of 2.5. The return value is 0 even
// on an error, which is reported through QiErr alone.
int equations_(int32_t* request, int32_t* levelDone, double*, double*, double*, double* u, double*,
               double*, double*, double*, double* y, double*, double*, double*, int32_t*, char**,
               int32_t* QiErr) {
    if (guardLevel(1, *request, *levelDone)) {
        *levelDone = 1;
        y[0] = u[0];
    }
    // Outside the level guard, so it runs on every call, even one that computes no output.
    resetTemporaries();
    // Written only on an error, so the caller has to set QiErr to 0 beforehand, as ModelCall::call
    // does.
    if (errorStatus != 0) *QiErr = errorStatus;
    return 0;
}

}  // extern "C"
