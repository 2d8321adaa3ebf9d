/*
 * Runs nm through a shell pipe and keeps the third field of each output line that has three; if
 * popen fails, the list is empty.
 */
#include "exports.h"

#include <stdio.h>

std::vector<std::string> definedDynamicSymbols(const char* library) {
    std::string command = std::string("nm -D --defined-only ") + library;
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        char address[128], type[8], name[256];
        if (sscanf(line, "%127s %7s %255s", address, type, name) == 3) names.push_back(name);
    }
    pclose(pipe);
    return names;
}
