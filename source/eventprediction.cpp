// Event prediction of fixed-step inline integration: shortens the next
// regular step so that a predicted crossing or time event falls on a step
// boundary. Entered only when an integration method is set.
#include <math.h>

#include "dsblock5.h"

// Each call files the crossing values in a history, extrapolates them towards zero and, when the
// resulting estimate lies less than one step ahead, divides the next two regular steps unevenly by
// scaling the derivatives in xd. These statics carry the pending pair of steps from call to call,
// so the process has a single prediction state, which a call with initial set resets.
static double stepLength = 0;
static double lastEventTime = 1e30;
static double lastCallTime = -1e30;
static double stepStart = 0;
static double previousCallTime = 0;
static double lastStepFactor = 1;
static double previousStepFactor = 1;
static double fraction = 1;
static double secondFraction = 1;
static double split1 = -1e30;
static double split2 = -1e30;

void eventPrediction(double t, int32_t initial, int32_t event, const double* z, int32_t m,
                     double* xd, int32_t n, double* timeEvents) {
    ModelData* data = modelData_();
    if (m > data->nrel) m = data->nrel;
    int32_t count = 2 * m;
    // Rows are spaced by nrel, not by the clamped m, so a smaller m leaves the layout unchanged.
    double* newest = data->crossingHistory;
    double* old = newest + 2 * data->nrel;
    double* older = old + 2 * data->nrel;
    double* oldest = older + 2 * data->nrel;

    if (initial) {
        stepLength = 0;
        lastEventTime = 1e30;
        split1 = split2 = -1e30;
        lastCallTime = -1e30;
        stepStart = t;
        previousCallTime = t;
        lastStepFactor = previousStepFactor = fraction = secondFraction = 1;
    }
    // Measured once, from the last event to the first later call; recording a new event first
    // would make the distance zero.
    if (stepLength == 0 && t > lastEventTime) stepLength = t - lastEventTime;
    if (event) lastEventTime = t;
    if (t > lastCallTime) {
        previousCallTime = lastCallTime;
        previousStepFactor = lastStepFactor;
        if (stepLength != 0) {
            double end = (split1 <= t && t < split2) ? split1 : t;
            lastStepFactor = (end - stepStart) / stepLength;
        }
        // Oldest row first, so nothing is overwritten before it is copied; a repeated call at the
        // same t replaces just the newest row.
        for (int32_t k = 0; k < count; ++k) {
            oldest[k] = older[k];
            older[k] = old[k];
            old[k] = newest[k];
        }
    }
    for (int32_t k = 0; k < count; ++k) newest[k] = data->relationEvaluated[k / 2 + 1] ? z[k] : 0;

    if (stepLength != 0 && t >= split2) {
        fraction = 0;
        double e = (timeEvents[tevNextEvent] - t) / stepLength;
        if (0 < e && e < 2 && e > fraction) fraction = e;
        for (int32_t k = 0; k < count; ++k) {
            double v = z[k];
            double s = (v - old[k]) / lastStepFactor;
            int32_t j = k / 2;
            // A zero slope never passes this test, which protects the division below. With v =
            // 0.4, old = 1.4 and factor 1, s = -1 and l = 0.6.
            if (!(v * (v + 2.4 * s) < 0) || !data->relationEvaluated[j + 1] ||
                !(z[2 * j] * z[2 * j + 1] > 0))
                continue;
            double l = -v / s + 0.19999999999999996;
            int fartherBefore = old[k] > 0 ? older[k] > old[k] : older[k] < old[k];
            if (previousCallTime > -1e30 && fartherBefore) {
                double g = lastStepFactor;
                double m2 = previousStepFactor;
                double T = g + m2;
                // Parabola v - uu*x + a*x*x through the last three values, x in regular steps.
                double uu = (T * T * (old[k] - v) - g * g * (older[k] - v)) / (g * T * m2);
                double a = (-T * (old[k] - v) + g * (older[k] - v)) / (g * T * m2);
                int continued = old[k] > 0 ? oldest[k] > older[k] : oldest[k] < older[k];
                double safety = continued ? 0.4 : 0.7;
                // Both branches lower D, which moves the estimated root later.
                double D = 4 * v * a > 0 ? uu * uu - 4 * v * a * (1 + safety)
                                         : uu * uu - 4 * v * a * (1 - safety);
                if (D >= 0) {
                    double r = D == 0 ? 0 : sqrt(D);
                    double sign = uu > 0 ? 1 : -1;
                    double c = 2 * v / (uu + sign * r) + 0.040000000000000036;
                    if (-0.5 < c && c < 2.5) l = c;
                }
            }
            // The largest estimate below two steps wins.
            if (0 < l && l < 2 && l > fraction) fraction = l;
        }
        // A fraction of 0.6 is followed by 1.4, so the pair still spans two regular steps; from 1
        // upwards the step stays whole.
        if (fraction != 0 && fraction < 1) {
            secondFraction = 2 - fraction;
            split1 = t + 0.9999999999 * stepLength;
            split2 = t + 1.9999999999 * stepLength;
        } else {
            secondFraction = 1;
            split1 = split2 = t;
        }
    }
    lastCallTime = t;
    stepStart = t;
    timeEvents[tevStepFactor] = 1.0;
    if (t < split1) {
        timeEvents[tevStepFactor] = fraction;
        for (int32_t i = 0; i < n; ++i) xd[i] *= fraction;
    } else if (t < split2) {
        timeEvents[tevStepFactor] = secondFraction;
        for (int32_t i = 0; i < n; ++i) xd[i] *= secondFraction;
        stepStart = split1;
    }
}
