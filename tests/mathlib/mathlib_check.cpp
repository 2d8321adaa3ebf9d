// The elementary functions of mathlib/ as this program links them (ahead of
// libm, as the deliverables do).
//   mathlib_check table <reference_table.txt>
//     checks every row of the table (make_reference_table.py): "exact" rows
//     must give the reference's bits (any NaN for NaN), "near" rows a result
//     within one unit in the last place of the correctly rounded value;
//     sincos must give sin's and cos's bits. Prints each failure, and fails
//     also when the functions are not the program's own but a shared
//     library's (libm's).
//   mathlib_check digest <reference_table.txt>
//     prints, per function, a hash of its results on the table's arguments
//     and on 20,000 pseudo-random ones: the same lines from both word sizes
//     and on every processor mean the same bits.
#include <dlfcn.h>
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "floatbits.h"

namespace {

using Unary = double (*)(double);
using Binary = double (*)(double, double);

const std::map<std::string, Unary>& unaries() {
    static const std::map<std::string, Unary> table = {
        {"sin", static_cast<Unary>(::sin)},     {"cos", static_cast<Unary>(::cos)},
        {"tan", static_cast<Unary>(::tan)},     {"asin", static_cast<Unary>(::asin)},
        {"acos", static_cast<Unary>(::acos)},   {"atan", static_cast<Unary>(::atan)},
        {"sinh", static_cast<Unary>(::sinh)},   {"cosh", static_cast<Unary>(::cosh)},
        {"tanh", static_cast<Unary>(::tanh)},   {"asinh", static_cast<Unary>(::asinh)},
        {"acosh", static_cast<Unary>(::acosh)}, {"atanh", static_cast<Unary>(::atanh)},
        {"exp", static_cast<Unary>(::exp)},     {"exp2", static_cast<Unary>(::exp2)},
        {"expm1", static_cast<Unary>(::expm1)}, {"log", static_cast<Unary>(::log)},
        {"log2", static_cast<Unary>(::log2)},   {"log10", static_cast<Unary>(::log10)},
        {"log1p", static_cast<Unary>(::log1p)},
    };
    return table;
}

const std::map<std::string, Binary>& binaries() {
    static const std::map<std::string, Binary> table = {{"pow", static_cast<Binary>(::pow)},
                                                        {"atan2", static_cast<Binary>(::atan2)}};
    return table;
}

using LogF = float (*)(float);
const LogF logfFunction = static_cast<LogF>(::logf);

// Distance in units in the last place, through the ordered integers of the
// bit patterns (the two zeros are one point).
uint64_t ulpDistance(uint64_t a, uint64_t b, uint64_t signBit) {
    auto key = [signBit](uint64_t v) -> int64_t {
        return (v & signBit) ? -(int64_t)(v & (signBit - 1)) : (int64_t)v;
    };
    int64_t d = key(a) - key(b);
    return (uint64_t)(d < 0 ? -d : d);
}

// Exact rows: the same bits, or both NaN; near rows: at most one ulp off.
bool agrees(bool exact, uint64_t got, uint64_t want, bool gotNaN, bool wantNaN, uint64_t signBit) {
    if (wantNaN || gotNaN) return wantNaN && gotNaN;
    if (exact) return got == want;
    return ulpDistance(got, want, signBit) <= 1;
}

struct Row {
    std::string function;
    bool exact;
    std::vector<uint64_t> arguments;
    uint64_t result;
};

std::vector<Row> readTable(const char* path) {
    std::vector<Row> rows;
    FILE* f = fopen(path, "r");
    if (f == nullptr) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(2);
    }
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr) {
        if (line[0] == '#' || line[0] == '\n') continue;
        char function[32], kind[16];
        unsigned long long a = 0, b = 0, c = 0;
        int n = sscanf(line, "%31s %15s %llx %llx %llx", function, kind, &a, &b, &c);
        Row row{function, strcmp(kind, "exact") == 0, {}, 0};
        if (n == 5) {
            row.arguments = {a, b};
            row.result = c;
        } else if (n == 4) {
            row.arguments = {a};
            row.result = b;
        } else {
            fprintf(stderr, "%s: bad line: %s", path, line);
            exit(2);
        }
        rows.push_back(row);
    }
    fclose(f);
    return rows;
}

std::string hex(uint64_t b) {
    char text[24];
    snprintf(text, sizeof text, "%016" PRIx64, b);
    return text;
}

// Whether the function at address lives in this program, not in a shared
// library such as libm.
bool ownFunction(const void* address, const char* name) {
    Dl_info self{}, function{};
    if (dladdr((const void*)&readTable, &self) == 0 || dladdr(address, &function) == 0) {
        printf("%s: dladdr failed\n", name);
        return false;
    }
    if (self.dli_fbase != function.dli_fbase) {
        printf("%s comes from %s, not from this program\n", name, function.dli_fname);
        return false;
    }
    return true;
}

int checkTable(const std::vector<Row>& rows) {
    int failures = 0;
    for (const auto& f : unaries())
        failures += !ownFunction((const void*)f.second, f.first.c_str());
    for (const auto& f : binaries())
        failures += !ownFunction((const void*)f.second, f.first.c_str());
    failures += !ownFunction((const void*)logfFunction, "logf");
    failures += !ownFunction((const void*)&::sincos, "sincos");
    const uint64_t sign64 = 1ull << 63;
    for (const Row& row : rows) {
        std::string got;
        bool ok = true;
        if (row.function == "logf") {
            float r = logfFunction(floatOfBits((uint32_t)row.arguments[0]));
            ok = agrees(row.exact, bitsOf(r), row.result, isnan(r),
                        isnan(floatOfBits((uint32_t)row.result)), 1ull << 31);
            got = hex(bitsOf(r)).substr(8);
        } else if (binaries().count(row.function)) {
            double r = binaries().at(row.function)(doubleOfBits(row.arguments[0]),
                                                   doubleOfBits(row.arguments[1]));
            ok = agrees(row.exact, bitsOf(r), row.result, isnan(r), isnan(doubleOfBits(row.result)),
                        sign64);
            got = hex(bitsOf(r));
        } else if (unaries().count(row.function)) {
            double x = doubleOfBits(row.arguments[0]);
            double r = unaries().at(row.function)(x);
            ok = agrees(row.exact, bitsOf(r), row.result, isnan(r), isnan(doubleOfBits(row.result)),
                        sign64);
            got = hex(bitsOf(r));
            if (ok && (row.function == "sin" || row.function == "cos")) {
                double s = 0.0, c = 0.0;
                ::sincos(x, &s, &c);
                double same = row.function == "sin" ? s : c;
                if (bitsOf(same) != bitsOf(r) && !(isnan(same) && isnan(r))) {
                    ok = false;
                    got = "sincos gives " + hex(bitsOf(same)) + ", " + row.function + " " + got;
                }
            }
        } else {
            printf("unknown function %s\n", row.function.c_str());
            ok = false;
        }
        if (!ok) {
            ++failures;
            printf("%s(", row.function.c_str());
            for (size_t i = 0; i < row.arguments.size(); ++i)
                printf("%s0x%s", i ? ", " : "", hex(row.arguments[i]).c_str());
            printf(") = 0x%s, want %s0x%s\n", got.c_str(), row.exact ? "" : "within 1 ulp of ",
                   hex(row.result).c_str());
        }
    }
    printf("%zu rows, %d failures\n", rows.size(), failures);
    return failures == 0 ? 0 : 1;
}

// FNV-1a over the results' bits.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};

// xorshift64*: the same arguments in every build.
struct Random {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
    // A double of either sign with an exponent spread over [lo, hi).
    double spread(int lo, int hi) {
        uint64_t r = next();
        double m = 1.0 + (double)(r >> 12) / 4503599627370496.0;
        int e = lo + (int)((r & 0xfff) % (uint64_t)(hi - lo));
        double x = ldexp(m, e);
        return (next() & 1) ? -x : x;
    }
};

int digest(const std::vector<Row>& rows) {
    std::map<std::string, Hash> hashes;
    for (const Row& row : rows) {
        Hash& h = hashes[row.function];
        if (row.function == "logf") {
            h.add(bitsOf(logfFunction(floatOfBits((uint32_t)row.arguments[0]))));
        } else if (binaries().count(row.function)) {
            h.add(bitsOf(binaries().at(row.function)(doubleOfBits(row.arguments[0]),
                                                     doubleOfBits(row.arguments[1]))));
        } else if (unaries().count(row.function)) {
            h.add(bitsOf(unaries().at(row.function)(doubleOfBits(row.arguments[0]))));
        }
    }
    const int n = 20000;
    for (const auto& f : unaries()) {
        Random random;
        Hash& h = hashes[f.first];
        for (int i = 0; i < n; ++i) h.add(bitsOf(f.second(random.spread(-40, 12))));
    }
    for (const auto& f : binaries()) {
        Random random;
        Hash& h = hashes[f.first];
        for (int i = 0; i < n; ++i) {
            double x = random.spread(-20, 20);
            double y = random.spread(-8, 8);
            h.add(bitsOf(f.second(f.first == "pow" ? fabs(x) : x, y)));
        }
    }
    {
        Random random;
        Hash& h = hashes["logf"];
        for (int i = 0; i < n; ++i)
            h.add(bitsOf(logfFunction((float)fabs(random.spread(-120, 120)))));
    }
    {
        Random random;
        Hash& h = hashes["sincos"];
        for (int i = 0; i < n; ++i) {
            double s = 0.0, c = 0.0;
            ::sincos(random.spread(-40, 40), &s, &c);
            h.add(bitsOf(s));
            h.add(bitsOf(c));
        }
    }
    for (const auto& h : hashes) printf("%s %016" PRIx64 "\n", h.first.c_str(), h.second.value);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "table") != 0 && strcmp(argv[1], "digest") != 0)) {
        fprintf(stderr, "usage: mathlib_check table|digest <reference_table.txt>\n");
        return 2;
    }
    std::vector<Row> rows = readTable(argv[2]);
    return strcmp(argv[1], "table") == 0 ? checkTable(rows) : digest(rows);
}
