// Copies of the runtime's model data (every array of the model's
// descriptor, the value-store times) and of the delay lines, held by FMU
// states so that a restored state continues exactly as the first pass did.
#ifndef FMI2RUNTIMECOPY_H
#define FMI2RUNTIMECOPY_H

#include "fmi2Instance.h"

// Fills `existing` when it is large enough, else allocates a new copy with
// the instance's allocator (the caller releases the old one). NULL when the
// allocation fails.
void* takeRuntimeData(FmuInstance* instance, void* existing);
// Puts the copy back into the runtime; the delay lines are rebuilt on the
// process heap. 0, or 1 when a delay line cannot be allocated (the runtime
// then holds no delay lines).
int restoreRuntimeData(const void* copy);

#endif
