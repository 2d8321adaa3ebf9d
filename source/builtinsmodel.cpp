// Built-ins of generated code: animation codes, the one-element memory
// accessors, String of an enumeration value and smooth transitions.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "builtins.h"
#include "messages.h"

// Turns shape names and colour components into numeric codes, gives access to the first element of
// a memory vector, formats enumeration literals and evaluates a smooth transition from 0 to 1 with
// its derivative. Nothing is remembered between calls: memory stays in the caller's vector and
// formatted text goes into storage from allocateStringRaw. The transition functions build on each
// other, with smoothBlendDerivative taking both the weight and its derivative to differentiate a
// blend of two values.
struct ShapeCode {
    const char* name;
    double code;
};

static const ShapeCode shapeCodes[] = {
    {"box", 101},    {"sphere", 102},  {"cylinder", 103},  {"cone", 104},   {"pipe", 105},
    {"beam", 106},   {"wirebox", 107}, {"gearwheel", 108}, {"vector", 109}, {"pipecylinder", 110},
    {"spring", 111}, {"tire", 112},    {"tyre", 112},
};

double animationShapeCode(const char* name) {
    if (name == NULL) return 200.0;
    for (size_t i = 0; i < sizeof shapeCodes / sizeof shapeCodes[0]; i++) {
        // The match is exact and case-sensitive, so "Box" falls through to the number scan and
        // gives 200, while "7" gives 207.
        if (strcmp(name, shapeCodes[i].name) == 0) return shapeCodes[i].code;
    }
    // Any other text: 200 plus the number it starts with (0 when none).
    int32_t n = 0;
    if (scanIntegerC(name, &n) != 1) n = 0;
    return 200.0 + (double)n;
}

// Truncated component limited to 0..limit; not-a-number gives 0.
static double materialPart(double component, double scale, double limit) {
    double c = trunc(component * scale - 0.5);
    // The negated test also catches not-a-number, for which each comparison is false.
    if (!(c >= 0.0)) return 0.0;
    if (c > limit) return limit;
    return c;
}

double animationMaterial(double red, double green, double blue, double specular) {
    double r = materialPart(red, 100.0, 99.0);
    double g = materialPart(green, 100.0, 99.0);
    double b = materialPart(blue, 100.0, 99.0);
    double s = materialPart(specular, 10.0, 9.0);
    // Packs decimal digits, two per colour and one for specular. Inputs 1.0, 0.5, 0.0 and 0.5
    // become 99, 49, 0 and 4, giving 9949004.
    return ((r * 100.0 + g) * 100.0 + b) * 10.0 + s;
}

double getMemory(double* m, int32_t n1, int32_t n2) {
    if (n1 == 1 && n2 == 1) {
        modelError("Memory argument to getMemory must be a vector.");
        return 0.0;
    }
    return m[0];
}

double putMemory(int32_t flag, double* m, int32_t n1, int32_t n2, double value) {
    if (n1 == 1 && n2 == 1) {
        modelError("Memory argument to putMemory must be a vector.");
        return 0.0;
    }
    // A zero flag leaves the memory untouched; the return value is 0.0 either way.
    if (flag != 0) m[0] = value;
    return 0.0;
}

// Width is a minimum: "on" with width 4 becomes "on" plus two blanks when left-justified, or two
// blanks plus "on" otherwise. Longer names are not cut.
static int formatLiteral(char* target, size_t size, int32_t leftJustified, int32_t width,
                         const char* name) {
    if (leftJustified) return snprintf(target, size, "%-*s", (int)width, name);
    return snprintf(target, size, "%*s", (int)width, name);
}

const char* enumerationString(int32_t e, int32_t leftJustified, int32_t minimumLength,
                              StringArray names) {
    Integer count = arrayElementCount(names.ndims, names.dims);
    if (e < 1 || e > count || names.data == NULL) {
        modelErrorFormat("Enumeration value %d is outside its literals 1..%d.", (int)e, (int)count);
        return "";
    }
    const char* name = names.data[e - 1] != NULL ? names.data[e - 1] : "";
    // The text is sized first, so no width or name length can overflow it.
    int length = formatLiteral(NULL, 0, leftJustified, minimumLength, name);
    if (length < 0) {
        modelError("Enumeration name could not be formatted.");
        return "";
    }
    char* text = allocateStringRaw((Integer)length);
    if (text == NULL) return "";
    // Repeats the sizing call with the same arguments, so the text fits the measured length plus
    // its terminator.
    formatLiteral(text, (size_t)length + 1, leftJustified, minimumLength, name);
    return text;
}

double smoothWeight(double x, double dx) {
    if (dx < 0) {
        x = -x;
        dx = -dx;
    }
    // With dx = 0 these two tests settle every ordinary x, so the division below is not reached.
    if (x <= -dx) return 0.0;
    if (x >= dx) return 1.0;
    double halfPi = asin(1.0);
    // The tangent runs to minus or plus infinity at the edges, so the weight meets 0 and 1
    // smoothly; x = 0 gives 0.5.
    return (1.0 + tanh(tan(halfPi * x / dx))) / 2.0;
}

double smoothWeightDerivative(double x, double dx, double xDer, double dxDer) {
    if (dx < 0) {
        x = -x;
        dx = -dx;
        // The derivatives change sign along with x and dx, so they still belong to the mirrored
        // values.
        xDer = -xDer;
        dxDer = -dxDer;
    }
    if (!(x > -dx && x < dx)) return 0.0;
    double halfPi = asin(1.0);
    double e = x / dx;
    double u = e * halfPi;
    // Chain rule: tanh contributes 1/cosh squared and tan contributes 1/cos squared, hence the
    // division by d*d. At x = 0 with dx = 1, xDer = 1 and dxDer = 0, d is 1 and the result is
    // pi/4.
    double d = cosh(tan(u)) * cos(u);
    return (xDer - e * dxDer) * halfPi / (2.0 * dx) / (d * d);
}

double smoothBlendDerivative(double pos, double neg, double x, double dx, double posDer,
                             double negDer, double xDer, double dxDer) {
    double w = smoothWeight(x, dx);
    // A derivative without weight must not spoil the result.
    if (!(w > 0.0)) posDer = 0.0;
    if (!(w < 1.0)) negDer = 0.0;
    double m = 0.0;
    // Outside the transition the product term is skipped, so an infinite pos or neg cannot turn a
    // zero slope into not-a-number.
    if (w > 0.0 && w < 1.0) {
        m = smoothWeightDerivative(x, dx, xDer, dxDer) * (pos - neg);
    }
    return w * posDer + (1.0 - w) * negDer + m;
}
