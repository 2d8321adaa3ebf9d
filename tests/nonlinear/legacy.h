// Capture of the legacy text channel (levels 1 and 2 of printText and its
// relatives) next to the message channel of tests/support.
#ifndef NONLINEAR_TEST_LEGACY_H
#define NONLINEAR_TEST_LEGACY_H

#include <string.h>

#include <string>
#include <vector>

#include "messages.h"

inline std::vector<std::string>& legacyTexts() {
    static std::vector<std::string> texts;
    return texts;
}

inline void legacySink(int level, const char* text) {
    (void)level;
    if (strcmp(text, "\n") != 0) legacyTexts().push_back(text);
}

inline void startLegacyCapture() {
    legacyTexts().clear();
    runtimeEnvironment.messageCallback = legacySink;
}

#endif
