// The three size reports of a model, from its one record of sizes.
#include "dsmodel.h"

// Copies a model's sizes from one ModelDimensions record into the separate output arguments of
// three report signatures. The second report builds on the first, so the sizes they share agree,
// and both set their last two outputs to zero. Each output is written unconditionally, so callers
// must pass a valid pointer for all of them.
void reportDimensions(const ModelDimensions* d, int32_t* nx, int32_t* nnl, int32_t* nu, int32_t* ny,
                      int32_t* nw, int32_t* np, int32_t* nrel, int32_t* zero1, int32_t* zero2) {
    *nx = d->states;
    *nnl = d->iterationVariables;
    *nu = d->inputs;
    *ny = d->outputs;
    *nw = d->auxiliaries;
    *np = d->parameters;
    *nrel = d->relations;
    *zero1 = 0;
    *zero2 = 0;
}

void reportDimensions2(const ModelDimensions* d, int32_t* nx, int32_t* nnl, int32_t* nu,
                       int32_t* ny, int32_t* nw, int32_t* np, int32_t* nsp, int32_t* nrel,
                       int32_t* nrel2, int32_t* zero1, int32_t* zero2) {
    // Fills the shared outputs first; nrel2 then repeats the relation count already stored in
    // nrel.
    reportDimensions(d, nx, nnl, nu, ny, nw, np, nrel, zero1, zero2);
    *nsp = d->stringParameters;
    *nrel2 = d->relations;
}

void reportDimensions3(const ModelDimensions* d, int32_t* nrel, int32_t* nwhen, int32_t* c3,
                       int32_t* c4, int32_t* c5, int32_t* ntemp, int32_t* nremember,
                       int32_t* nnonlinear, int32_t* npre, int32_t* nstore) {
    *nrel = d->relations;
    *nwhen = d->whenStates;
    *c3 = d->modelCounts[0];
    *c4 = d->modelCounts[1];
    *c5 = d->modelCounts[2];
    *ntemp = d->temps;
    *nremember = d->remembered;
    *nnonlinear = d->systems;
    *npre = d->preValues;
    *nstore = d->store;
}
