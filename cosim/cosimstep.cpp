// The co-simulation step: integrates from the current communication point to
// the next one, stopping at time events, state events and step events to
// run the model's event update, with linear input extrapolation inside the
// step.
#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <string.h>

#include "cosim.h"
#include "cosimstepbody.h"
#include "dsblock5.h"
#include "integratorsettings.h"

void extrapolateInputs(CosimModel* model, double t) {
    IntegratorData* data = *model->integrator;
    // Without a record or with extrapolation off, the inputs keep the values last set.
    if (data == NULL || !data->extrapolationOn) return;
    // Computed from the stored base rather than from the current u, so repeated calls add up no
    // error. With base 2, derivative 3 and sample time 1, t = 1.5 gives 0.5 * 3 + 2 = 3.5.
    for (size_t i = 0; i < model->nu; ++i)
        model->u[i] =
            (t - data->inputSampleTime) * data->inputDerivatives[i] + data->inputsAtSample[i];
}

void recordInputChange(CosimModel* model, size_t index) {
    IntegratorData* data = *model->integrator;
    if (data == NULL || data->inputsAtSample == NULL) return;
    // Otherwise the next extrapolateInputs would overwrite the newly set value with one from the
    // old base.
    data->inputsAtSample[index] = model->u[index];
}

int storeInputDerivatives(CosimModel* model, const size_t* inputs, const double* derivatives,
                          size_t n) {
    IntegratorData* data = *model->integrator;
    if (data == NULL || data->inputDerivatives == NULL || data->inputsAtSample == NULL) return 1;
    // Inputs not listed keep the derivative they had before.
    for (size_t k = 0; k < n; ++k) data->inputDerivatives[inputs[k]] = derivatives[k];
    // All inputs share one inputSampleTime, so every base is retaken with it, even for inputs not
    // listed.
    for (size_t i = 0; i < model->nu; ++i) data->inputsAtSample[i] = model->u[i];
    data->inputSampleTime = *model->time;
    data->extrapolationOn = 1;
    return 0;
}

int stepEventUpdate(CosimModel* model) {
    int32_t terminated = 0;
    int r = model->eventUpdate(model->instance, &terminated);
    if (r != 0) return r;
    if (terminated) {
        // The flag outlives this call: cosimStepBody refuses the next step because of it.
        stepLog(model, cosimDiscard, "fmiDoStep: simulation terminated by model");
        *model->terminatedByModel = 1;
        return cosimDiscard;
    }
    // An event can change the states abruptly, so CVODE has to restart from the current time and
    // states before integrating on.
    if (!inlineIntegrationOn(model) && reinitIntegrator(model) != 0)
        return model->enterErrorState(model->instance);
    return 0;
}

// A step that goes backwards or nowhere defined would corrupt the time, one
// whose end lies beyond largestStepEnd would never finish.
__attribute__((noinline)) int cosimStepSizeRefusal(CosimModel* model, double h) {
    double t = *model->time;
    // This only picks the message, as the step is already refused. A finite h >= 0 can only have
    // failed on its end; negative, infinite and NaN values fall through.
    if (h >= 0.0 && h <= DBL_MAX) {
        stepLog(model, cosimError,
                "fmiDoStep: communicationStepSize = %g at t = %.16g ends beyond %g, the "
                "largest time the integrator can reach",
                h, t, largestStepEnd);
        return 1;
    }
    stepLog(model, cosimError,
            "fmiDoStep: communicationStepSize = %g, must be finite and not negative", h);
    return 1;
}

int instanceDoStep(CosimModel* model, double currentCommunicationPoint,
                   double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint) {
    return cosimStepBody(CosimViewCalls(), model, currentCommunicationPoint, communicationStepSize,
                         noSetFMUStatePriorToCurrentPoint);
}

// A nonzero step is still corrected by currentCommunicationPoint minus *time, so it ends where the
// host expects.
int instanceDoStepChecked(CosimModel* model, double currentCommunicationPoint,
                          double communicationStepSize, int32_t noSetFMUStatePriorToCurrentPoint) {
    return cosimStepBodyChecked(CosimViewCalls(), model, currentCommunicationPoint,
                                communicationStepSize, noSetFMUStatePriorToCurrentPoint);
}
