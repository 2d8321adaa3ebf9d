// A small model in the shape of generated code for the interface tests:
// one state x (x' = -k x), one input u, output y = x + u, auxiliary
// w = x delayed by 0.25 s, parameter k, one string parameter, one relation
// (x > 0.5). Tests steer failures and terminate() through the hooks.
#ifndef FMI2_FAKEMODEL_H
#define FMI2_FAKEMODEL_H

#include <stdint.h>

struct FakeHooks {
    int32_t failRequest;       // request that fails with QiErr 1; -1 none
    int32_t terminateRequest;  // request at which terminate() fires; -1 none
    const char* defaultText;   // default of the string parameter
    int32_t evaluations;
};

extern FakeHooks fakeHooks;
extern const char fakeGUID[];

#endif
