// Drives Oskaril's section functions one by one on an evaluation context:
// the start constants alone, the parameter section, the initialization
// chunks, and the slots each of them writes over a NaN sentinel.
#ifndef INITCALL_H
#define INITCALL_H

#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "oskarilcall.h"

// A quiet NaN with a payload that no computation produces.
const uint64_t sentinelBits = 0x7ffc00000badf00dULL;

inline uint64_t bitsOf(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

inline double sentinel() {
    double v;
    memcpy(&v, &sentinelBits, sizeof v);
    return v;
}

typedef void (*Section)(OSKARIL_BLOCK_PARAMETERS);

// Parameter chunks 1 to 6 and initialization chunks 1 to 6.
const Section parameterChunks[6] = {oskarilBlock2, oskarilBlock3, oskarilBlock4,
                                    oskarilBlock5, oskarilBlock6, oskarilBlock7};
const Section initializationChunks[6] = {oskarilBlock8,  oskarilBlock9,  oskarilBlock10,
                                         oskarilBlock11, oskarilBlock12, oskarilBlock13};

struct InitCall : OskarilCall {
    std::vector<uint64_t> base;  // sentinel everywhere but the start constants

    // Calls one section with this context's arrays; returns the status.
    int32_t run(Section section, int32_t status = 0) {
        int32_t request = 0;
        section(&request, &levelDone, &time, x, nullptr, u, dp, nullptr, nullptr, xd, y, w, z,
                timeEvents, simulationInfo, sp, &status);
        return status;
    }

    // The 591 start constants over the sentinel, as equations_ and the first
    // two sections write them with the parameter section closed.
    void startConstants() {
        for (double& v : w) v = sentinel();
        errorStatus = 0;
        oskarilStartConstantsHead(w);
        sectionActive = 1;
        parametersChanged = 0;
        run(oskarilBlock1);
        run(oskarilBlock2);
        base.assign(oskarilAuxiliaries, 0);
        for (int i = 0; i < oskarilAuxiliaries; ++i) base[i] = bitsOf(w[i]);
    }

    void restoreBase() {
        for (int i = 0; i < oskarilAuxiliaries; ++i) memcpy(&w[i], &base[i], sizeof(double));
    }

    // Slots whose bits differ from the start-constant state.
    std::vector<int> written() const {
        std::vector<int> slots;
        for (int i = 0; i < oskarilAuxiliaries; ++i)
            if (bitsOf(w[i]) != base[i]) slots.push_back(i);
        return slots;
    }

    // Flags of an initialization evaluation (request 0) as the driver sets them.
    void initializationFlags(int32_t state = 0) {
        initialCall = 1;
        eventState = state;
        parametersChanged = 1;
        homotopyActive = 0;
        errorStatus = 0;
        discreteChanged = 0;
        simulationInfo[simSkipInitialization] = 0;
    }
};

// Runs the initialization chunks from the first one on with a recovery
// point armed, as the driver does; true when a model error left them.
inline bool runWithRecovery(InitCall& m) {
    jmp_buf recovery;
    jmp_buf* previous = errorJump;
    if (setjmp(recovery)) {
        errorJump = previous;
        functionStack = nullptr;
        return true;
    }
    errorJump = &recovery;
    for (Section s : initializationChunks) m.run(s);
    errorJump = previous;
    return false;
}

#endif
