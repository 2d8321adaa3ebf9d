// Built-in functions offered to generated code and used by the runtime:
// animation codes, a one-element memory accessor pair, the resource folder,
// String of enumerations, smooth transitions, the timer, and formatting,
// scanning and character classes that always use the "C" locale.
#ifndef BUILTINS_H
#define BUILTINS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "matrixop.h"

#define BUILTIN_EXPORT __attribute__((visibility("default")))

// Host time function: receives the start pointer and the flag of elapsedTime.
typedef double (*TimerCounterFunction)(double* t0, uint32_t flag);

#ifdef __cplusplus
extern "C" {
#endif

// Exported by every deliverable: the host may replace the timer's clock.
BUILTIN_EXPORT void setTimerCounterCB(TimerCounterFunction function);

#ifdef __cplusplus
}
#endif

double animationShapeCode(const char* name);
double animationMaterial(double red, double green, double blue, double specular);
double getMemory(double* m, int32_t n1, int32_t n2);
double putMemory(int32_t flag, double* m, int32_t n1, int32_t n2, double value);

// Folder two levels above the library's folder plus "resources" and the
// path's separator; "VexrunResources/" when none can be found.
const char* resourceFolder(void);
// Keeps its own copy of the text; NULL forgets the folder.
void setResourceFolder(const char* folder);
// The folder for a given library path into target (size bytes); returns 0
// when the path has too few separators or the result does not fit.
int32_t resourceFolderOfLibrary(const char* libraryPath, char* target, size_t size);

// Name of literal e (1-based) in the simple-string area; an index outside
// the names is a model error.
const char* enumerationString(int32_t e, int32_t leftJustified, int32_t minimumLength,
                              StringArray names);

double smoothWeight(double x, double dx);
double smoothWeightDerivative(double x, double dx, double xDer, double dxDer);
double smoothBlendDerivative(double pos, double neg, double x, double dx, double posDer,
                             double negDer, double xDer, double dxDer);

double elapsedTime(double* t0, uint32_t flag);
double processTimer(void);
double tickMilliseconds(void);
// Raw millisecond source of tickMilliseconds (a 32-bit count, -1 when the
// clock is unavailable); NULL restores the monotonic clock.
typedef int32_t (*MillisecondSource)(void);
void setMillisecondSource(MillisecondSource source);
// One raw reading of that source; async-signal-safe with the monotonic clock.
int32_t readMillisecondSource(void);

// "C"-locale formatting: never writes more than size bytes (terminator
// included); returns the number of characters stored, -1 on a format error.
int sprintfC(char* target, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vsprintfC(char* target, size_t size, const char* format, va_list args);
int fprintfC(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// " %d" and " %lg" scans: 1 on success, 0 when no number (or one out of
// range) follows, -1 when the text ends before any number.
int scanIntegerC(const char* text, int32_t* value);
int scanRealC(const char* text, double* value);
int isalphaC(int c);
int isdigitC(int c);
int isspaceC(int c);
int toupperC(int c);

#endif
