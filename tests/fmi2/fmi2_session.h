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

// Deliverable: the test's record of a deliverable, with its path and guid.
template <typename Deliverable>
struct Fmi2Session {
    Fmi2Library fmu;
    const Deliverable* model = nullptr;
    fmiComponent c = nullptr;

    // Resets the test host and loads the deliverable's library; false, with
    // a failure that says why, when it does not load.
    bool open(const Deliverable& d) {
        resetTestHost();
        model = &d;
        const char* error = nullptr;
        bool loaded = loadFmi2Library(d.path, &fmu, &error) == 0;
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
    // The instance "careless", logging off, with the test host's callbacks.
    fmiComponent instantiateAs(fmiType type) {
        c = fmu.instantiate("careless", type, model->guid, "", &testHost()->functions, fmiFalse,
                            fmiFalse);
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
