// The bit pattern of a double or a float, and the number a pattern stands
// for, for tests that compare results bit for bit.
#ifndef FLOATBITS_H
#define FLOATBITS_H

#include <stdint.h>
#include <string.h>

template <typename To, typename From>
inline To bitCast(From from) {
    static_assert(sizeof(To) == sizeof(From), "bitCast between types of one size");
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}

inline uint64_t bitsOf(double x) { return bitCast<uint64_t>(x); }
inline uint32_t bitsOf(float x) { return bitCast<uint32_t>(x); }
inline double doubleOfBits(uint64_t b) { return bitCast<double>(b); }
inline float floatOfBits(uint32_t b) { return bitCast<float>(b); }

#endif
