/* The square root for musl's functions (asin, acos, acosh, asinh): the
 * SSE2 instruction, which IEEE 754 requires to round correctly, on either
 * word size. */
double sqrt(double x) { return __builtin_sqrt(x); }
