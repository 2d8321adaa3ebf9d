// Runs a call under an armed recovery point, as the driver does, so that a
// fatal model error comes back here instead of ending the test.
#ifndef LINEAR_RECOVERY_H
#define LINEAR_RECOVERY_H

#include <setjmp.h>

#include "dsblock5.h"
#include "messages.h"

// Returns 1 when the call unwound through a model error. The call must not
// leave objects with destructors in the frames it abandons.
static inline int unwinds(void (*call)(void*), void* argument) {
    jmp_buf jump;
    jmp_buf* volatile previous = errorJump;
    errorJump = &jump;
    if (setjmp(jump) != 0) {
        errorJump = previous;
        errorStatus = 0;
        return 1;
    }
    call(argument);
    errorJump = previous;
    return 0;
}

#endif
