// A careless host's hold on one FMI 2.0 deliverable: the library, loaded
// as a host loads it with the test host's callbacks, and its current
// instance; and the messages logged since the log was last cleared.
#ifndef FMI2_SESSION_H
#define FMI2_SESSION_H

#include <gtest/gtest.h>

#include <vector>

#include "fmi2_library.h"
#include "fmihost_fixture.h"
#include "loggedmessage.h"

struct Fmi2Session {
    Fmi2Library fmu;
    fmiComponent c = nullptr;

    // Resets the test host and loads the library; false, with a failure
    // that says why, when it does not load.
    bool load(const char* path) {
        resetTestHost();
        const char* error = nullptr;
        bool loaded = loadFmi2Library(path, &fmu, &error) == 0;
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
    // The instance "careless", logging off, with the test host's callbacks.
    fmiComponent instantiateAs(fmiType type, const char* guid) {
        c = fmu.instantiate("careless", type, guid, "", &testHost()->functions, fmiFalse, fmiFalse);
        return c;
    }
    void freeInstance() {
        fmu.freeInstance(c);
        c = nullptr;
    }
};

inline std::vector<Message> loggedMessages() {
    std::vector<Message> messages;
    for (const LoggedMessage& m : testHost()->messages) messages.push_back({m.status, m.text});
    return messages;
}

#endif
