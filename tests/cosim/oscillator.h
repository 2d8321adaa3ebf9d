// Indices of the oscillator test model's variables.
#ifndef OSCILLATOR_H
#define OSCILLATOR_H

enum OscillatorParameter {
    pLevel = 0,                // relation x0 > level
    pEventTime = 1,            // time event: forcing on
    pForce = 2,                // forcing after the time event
    pStepEventInterval = 3,    // step events every interval (0: none)
    pTerminateAtCrossing = 4,  // terminate() at this crossing (0: never)
    pErrorTime = 5,            // model error in evaluations after this time
    pTerminateTime = 6,        // terminate() in evaluations after this time
    pRepeatedEventTime = 7,    // from this time on every event call keeps a time event due now
    oscillatorParameters = 8
};

enum OscillatorOutput { yPosition = 0, yAbove = 1, yForcing = 2 };

enum OscillatorAuxiliary {
    wLastCrossing = 0,   // time of the last relation switch
    wCrossings = 1,      // number of relation switches
    wEventFired = 2,     // time at which the time event ran
    wStepEvents = 3,     // step events run
    wNextStepEvent = 4,  // time from which a step event is requested
    oscillatorAuxiliaries = 5
};

enum { oscillatorDiscretes = 5 };

#endif
