// Relations, delays and edge-triggered conditions of the Quintarel plant
// model, in the steps generated code takes for each of them.
#include <math.h>

#include "crossing.h"
#include "delaypair.h"
#include "dsmodel.h"
#include "quintarel.h"

// Evaluates a model's numbered relations, delays and edge-triggered conditions on top of the
// runtime's global arrays. relation refreshes a relation's state only while an event is active, so
// branches that depend on it stay fixed between events, yet it writes crossing values to z on each
// call. Delays and edge conditions keep their memory across calls in delay handles and armed
// flags.
struct RelationTexts {
    const char* relation;
    const char* crossing;
};

// Indexed by the k passed to relation, so inserting a row renumbers those after it; the
// timer_action row is k = 11. The second text is the same comparison written as the difference lhs
// - rhs.
static const RelationTexts relationTexts[quintarelRelations] = {
    {"zEK.multiplicateur1.PFr <  -zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.PFr)-( -zEK.multiplicateur1.Sw)"},
    {"abs((1E-006+zEK.multiplicateur1.SFr)/(1E-006+zEK.multiplicateur1.PFr)) < 15",
     "(abs((1E-006+zEK.multiplicateur1.SFr)/(1E-006+zEK.multiplicateur1.PFr)))-(15)"},
    {"zEK.multiplicateur1.Pm < (-2.5)*zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.Pm)-((-2.5)*zEK.multiplicateur1.Sw)"},
    {"zEK.multiplicateur1.PFr >  -zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.PFr)-( -zEK.multiplicateur1.Sw)"},
    {"abs((1E-006+zEK.multiplicateur1.SFr)/(1E-006+zEK.multiplicateur1.PFr)) > 30",
     "(abs((1E-006+zEK.multiplicateur1.SFr)/(1E-006+zEK.multiplicateur1.PFr)))-(30)"},
    {"zEK.multiplicateur1.Pm > (-0.85)*zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.Pm)-((-0.85)*zEK.multiplicateur1.Sw)"},
    {"zEK.multiplicateur1.PFr > zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.PFr)-(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw)"},
    {"zEK.multiplicateur1.Pm > 2.5*(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw)",
     "(zEK.multiplicateur1.Pm)-(2.5*(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw))"},
    {"zEK.multiplicateur1.PFr < zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw",
     "(zEK.multiplicateur1.PFr)-(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw)"},
    {"zEK.multiplicateur1.Pm < 0.85*(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw)",
     "(zEK.multiplicateur1.Pm)-(0.85*(zEK.multiplicateur1.alpha*zEK.multiplicateur1.Sw))"},
    {"zEK.multiplicateur1.VFreff > zEK.multiplicateur1.Sv",
     "(zEK.multiplicateur1.VFreff)-(zEK.multiplicateur1.Sv)"},
    {"zEK.timer_action.y > zEK.timer_action.Tempo",
     "(zEK.timer_action.y)-(zEK.timer_action.Tempo)"},
    {"zEK.TMDN.y < zEK.TMDN.Tm", "(zEK.TMDN.y)-(zEK.TMDN.Tm)"},
    {"zEK.TMDP.y < zEK.TMDP.Tm", "(zEK.TMDP.y)-(zEK.TMDP.Tm)"},
    {"zEK.TMII.y < zEK.TMII.Tm", "(zEK.TMII.y)-(zEK.TMII.Tm)"},
};

int32_t relation(int32_t k, double lhs, double rhs, int32_t lessThan, const int32_t* simulationInfo,
                 double* z) {
    // The larger of |lhs| and 1, so tolerances grow with big operands but never shrink to zero:
    // lhs = -4 gives 4, lhs = 0.2 gives 1.
    crossingScale[k] = lhs > 1 ? lhs : (-lhs > 1 ? -lhs : 1);
    crossingValue[k] = lhs - rhs;
    if (eventActive) {
        crossingWithEpsilon(
            relationTexts[k].relation, relationTexts[k].crossing, &relationState[k + 1],
            &crossingEpsilon[k], &crossingBaseEpsilon[k], eventEpsilon * crossingScale[k],
            crossingValue[k], initialCall, simulationInfo[simFlagWord], &discreteChanged, lessThan,
            0, relationEvaluated[k + 1], 0.0001 * crossingScale[k], eventIterationCount > 5);
    }
    // Both slots of the pair get the same shifted value; with lhs = 2, rhs = 5 and an epsilon of 0
    // they hold -3.
    z[2 * k] = crossingValue[k] - crossingEpsilon[k];
    z[2 * k + 1] = z[2 * k];
    relationEvaluated[k + 1] = 1;
    // Outside events this is the state of the last event, even if lhs - rhs has changed sign
    // since.
    return relationState[k + 1] != 0;
}

double delayed(int32_t handle, double value, double delayTime) {
    if (delayHandles[handle] == 0) {
        // Zero means "not created yet", so the handle is stored plus one: a delayCreate result of
        // 0 is kept as 1 and passed on as 0 below.
        delayHandles[handle] = delayCreate(fabs(delayTime), 20000, currentTime, value) + 1;
    }
    return delayUpdate(delayHandles[handle] - 1, fabs(delayTime), currentTime, value);
}

void edgeCondition(int32_t k, int32_t condition, double* startTime) {
    if (initialCall) {
        // A condition already true at the start is left disarmed and must become false before it
        // can fire.
        whenArmedPre[k] = condition ? 0 : 1;
        whenArmed[k] = whenArmedPre[k];
        return;
    }
    if (!condition) {
        // Decisions read whenArmedPre while changes go to whenArmed, so a condition rearmed here
        // cannot fire until the pre flag has followed.
        if (whenArmedPre[k] == 0) whenArmed[k] = 1;
    } else if (whenArmedPre[k] != 0 && eventActive) {
        discreteChanged = 1;
        whenArmed[k] = 0;
        *startTime = currentTime;
    }
}
