// Crossing function with adaptive event epsilon; it keeps no data of its
// own, every state lives in the caller's per-relation arrays.
#include "crossing.h"

#include <math.h>
#include <stdio.h>

#include "builtins.h"
#include "dsblock5.h"
#include "messages.h"

// Evaluates a relation on the sign of a crossing value, optionally with a hysteresis band that
// keeps a value hovering near zero from toggling the result. The epsilon stored by one call shifts
// the comparison in the next, and its sign follows the truth just found. A changed truth raises
// the caller's flag and may widen the band. Domain errors are formatted here too.
enum { crossingMessageCapacity = 1000 };

void crossingWithEpsilon(const char* relationText, const char* crossingText, int32_t* truthSlot,
                         double* epsilonSlot, double* baseSlot, double baseEpsilon, double crossing,
                         int32_t initialPass, int32_t flagWord, int32_t* changedFlag,
                         int32_t lessThan, int32_t negate, int32_t useHysteresis, double maxEpsilon,
                         int32_t allowWidening) {
    char text[crossingMessageCapacity];
    // With lessThan 1, a true relation stores, say, +1e-10 and turns false only once crossing
    // reaches 1e-10; a false one stores -1e-10 and needs crossing below that.
    double f = useHysteresis ? crossing - *epsilonSlot : crossing;
    int32_t raw = lessThan == 1 ? (f < 0) : (f > 0);
    int32_t flip = raw != lessThan;
    *baseSlot = flip ? -baseEpsilon : baseEpsilon;
    int32_t truth = negate ? !raw : raw;
    double magnitude = fabs(crossing);
    int32_t changed = truth != *truthSlot;

    if (!changed && !initialPass) {
        if (!useHysteresis) {
            if (baseEpsilon > magnitude) {
                *epsilonSlot = *baseSlot;
            } else if (magnitude > maxEpsilon && magnitude > 100 * baseEpsilon) {
                *epsilonSlot = *baseSlot * 1e-6;
            }
        }
        *truthSlot = truth;
        return;
    }
    // The flag is set but not cleared here, so resetting it is up to the caller.
    if (changed && !initialPass) *changedFlag = 1;

    if (!useHysteresis) {
        *epsilonSlot = 100 * baseEpsilon > magnitude ? *baseSlot : *baseSlot * 1e-6;
    } else if (maxEpsilon > magnitude && allowWidening) {
        // The stored epsilon grows tenfold per change up to this cap: with base 1e-10 and maximum
        // 1e-8 it goes 1e-10, 1e-9, 1e-8 and then stays.
        double m1 = baseEpsilon >= maxEpsilon ? baseEpsilon : maxEpsilon;
        double tenfold = 10 * fabs(*epsilonSlot);
        double m2 = baseEpsilon >= tenfold ? baseEpsilon : tenfold;
        double widened = m2 >= m1 ? m1 : m2;
        if (widened > baseEpsilon && (flagWord & flagEventLogging) != 0) {
            sprintfC(text, sizeof text, "Warning: Event epsilon of %.400s increased to %g.\n",
                     relationText, widened);
            modelMessage(text);
        }
        *epsilonSlot = flip ? -widened : widened;
    } else {
        // An epsilon widened earlier keeps its size here; only its sign follows the new truth.
        double kept = fabs(*epsilonSlot);
        double m = baseEpsilon > kept ? baseEpsilon : kept;
        *epsilonSlot = flip ? -m : m;
    }

    int32_t eventLogging = (flagWord & flagEventLogging) != 0;
    int32_t initialMessages = (flagWord & flagInitRelationMessages) != 0;
    if (eventLogging && (!initialPass || (initialMessages && (!useHysteresis || changed)))) {
        sprintfC(text, sizeof text, "Expression %.400s became %s ( %.400s = %g )", relationText,
                 truth ? "true" : "false", crossingText, crossing);
        modelMessage(text);
    }
    *truthSlot = truth;
}

// The 400-character cut leaves room in the buffer for the value after a long expression.
void modelDomainError(const char* argumentText, double value, const char* functionName) {
    char text[1000];
    snprintf(text, sizeof text, "\nModel error - %s (%.400s) = %s (%g)\n", functionName,
             argumentText, functionName, value);
    modelError(text);
}
