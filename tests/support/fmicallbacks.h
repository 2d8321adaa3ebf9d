/* The C types of the FMU exports' callbacks, for test programs in C and
 * C++ that load a deliverable with dlopen: the FMI 2.0 and FMI 1.0 forms
 * differ in their callbacks. */
#ifndef FMICALLBACKS_H
#define FMICALLBACKS_H
#include <stddef.h>

typedef void (*Logger)(void*, const char*, int, const char*, const char*, ...);
struct Callbacks2 {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(void*, int);
    void* environment;
};
/* FMI 1.0 co-simulation. */
struct Callbacks1 {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
    void (*stepFinished)(void*, int);
};
/* FMI 1.0 model exchange. */
struct CallbacksMe1 {
    Logger logger;
    void* (*allocateMemory)(size_t, size_t);
    void (*freeMemory)(void*);
};

#endif
