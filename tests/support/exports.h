// The dynamic symbols a shared library defines, as `nm -D --defined-only`
// lists them: what a host process can bind to.
#ifndef EXPORTS_H
#define EXPORTS_H

#include <string>
#include <vector>

std::vector<std::string> definedDynamicSymbols(const char* library);

#endif
