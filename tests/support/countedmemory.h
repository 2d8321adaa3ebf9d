// Host memory handed to an FMU through its callbacks, counted, so that a
// test can check that every block came back.
#ifndef COUNTEDMEMORY_H
#define COUNTEDMEMORY_H

#include <stdlib.h>

// Blocks handed out and not yet freed.
inline long liveBlocks = 0;

// calloc, with a block even for a zero count or size.
inline void* countedAllocate(size_t count, size_t size) {
    void* block = calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block != nullptr) liveBlocks += 1;
    return block;
}

inline void countedFree(void* block) {
    if (block == nullptr) return;
    liveBlocks -= 1;
    free(block);
}

#endif
