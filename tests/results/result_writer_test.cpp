// The result writer of the fixture model through the FMI 2.0 interface:
// files read back with SciPy, the ring and its flushes, hosts that go back
// to an FMU state, file names, and the warnings byte for byte.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsblock5.h"
#include "fixturemodel.h"
#include "fmi2Instance.h"
#include "fmi2ResultWriter.h"
#include "fmihost_fixture.h"

namespace {

class ResultWriter_ : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/resultwriterXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        resetTestHost();
    }
    void TearDown() override {
        ASSERT_EQ(chdir("/"), 0);
        std::string command = "rm -rf " + folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string folder;
};

// Gives the names in directory order, unsorted. The callers compare with an empty list or a single
// name, so the order does not matter.
std::vector<std::string> filesInFolder() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (dir == nullptr) return names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// SciPy's reading of the file against the one-signal trajectory: "" when
// it holds the expected matrices, else what differs.
std::string loadmatProblems(const std::string& path, double start,
                            const std::vector<double>& times) {
    std::string command = std::string(SYSTEM_PYTHON3) + " " + LOADMAT_CHECK + " " + path;
    // Seventeen significant digits carry a double through text without loss, so the script gets
    // the same times as the test.
    char number[40];
    snprintf(number, sizeof number, " %.17g", start);
    command += number;
    for (double t : times) {
        snprintf(number, sizeof number, " %.17g", t);
        command += number;
    }
    // popen delivers only standard output, so the error output is joined to it and can appear in
    // the test's failure message.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot run " + command;
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    int status = pclose(pipe);
    // The exit status decides, not the output. A silent failure gets a text of its own, because ""
    // must mean that the file is right.
    if (status != 0 && output.empty()) output = "exit status " + std::to_string(status);
    return status == 0 ? "" : output;
}

// Both ends are included: grid(0, 10, 0.1) has 11 times, the start and the ends of ten steps. Each
// time is a product k * h, so rounding errors do not add up from step to step.
std::vector<double> grid(int from, int to, double h) {
    std::vector<double> times;
    for (int k = from; k <= to; k++) times.push_back(k * h);
    return times;
}

// A co-simulation fixture with result generation on, initialized at 0. The
// gain's time event is moved away, so that the only points are the step
// ends (the first state event lies beyond t = 1.1).
FmuInstance* steppingFixture(const char* name, fmiBoolean loggingOn = fmiFalse) {
    // The result file is named after the instance, "fixture" giving fixture.mat. The cast from the
    // opaque FMI component opens the instance's fields to the tests.
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        name, fmiCoSimulation, modelGUID, "", &testHost()->functions, fmiFalse, loggingOn);
    if (instance == nullptr) return nullptr;
    const fmiValueReference vr = vrGainTime;
    const fmiReal never = 1e100;
    fmiSetReal(instance, &vr, 1, &never);
    // Has to be set before fmiEnterInitializationMode, which sets up the writer and clears the
    // field again if that fails.
    instance->resultGenerationOn = 1;
    fmiSetupExperiment(instance, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
    fmiEnterInitializationMode(instance);
    fmiExitInitializationMode(instance);
    return instance;
}

void stepTo(FmuInstance* instance, int from, int to, double h, fmiBoolean noSetPrior) {
    // Takes to - from steps, the last ending at to * h. With noSetPrior true the host promises not
    // to go back before the current point, so points can go to the file at once; with false they
    // wait in the ring. A failed ASSERT leaves only this function, and the test goes on.
    for (int k = from; k < to; k++)
        ASSERT_EQ(fmiDoStep(instance, k * h, h, noSetPrior), fmiOK) << "step " << k;
}

TEST_F(ResultWriter_, CosimulationFileReadsBackWithScipy) {
    FmuInstance* instance = steppingFixture("fixture", fmiTrue);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->resultGenerationOn, 1);
    stepTo(instance, 0, 10, 0.1, fmiFalse);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 10, 0.1)), "");
    // The check sees a missing point.
    EXPECT_NE(loadmatProblems("fixture.mat", 0.0, grid(0, 9, 0.1)), "");
    EXPECT_TRUE(loggedProblems().empty());
    std::vector<std::string> texts = loggedTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Setting up result generation"), texts.end());
    EXPECT_EQ(testHost()->live, 0);
}

TEST_F(ResultWriter_, GoingBackBeforeAFlushLosesNoPointAndWritesNoneTwice) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    stepTo(instance, 0, 5, 0.1, fmiFalse);
    fmiFMUstate state = nullptr;
    ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    stepTo(instance, 5, 8, 0.1, fmiFalse);
    // The points at 0.6, 0.7 and 0.8 are still in the ring when the state of t = 0.5 returns. The
    // repeated steps must replace them, so that the file holds each of the 11 times once.
    ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
    stepTo(instance, 5, 10, 0.1, fmiFalse);
    EXPECT_EQ(fmiFreeFMUstate(instance, &state), fmiOK);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 10, 0.1)), "");
    EXPECT_TRUE(loggedProblems().empty());
}

TEST_F(ResultWriter_, GoingBackBehindFlushedPointsDropsThemWithOneWarning) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    stepTo(instance, 0, 3, 0.1, fmiTrue);
    fmiFMUstate state = nullptr;
    ASSERT_EQ(fmiGetFMUstate(instance, &state), fmiOK);
    stepTo(instance, 3, 5, 0.1, fmiTrue);
    // Every point is in the file right after its step.
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 5, 0.1)), "");
    ASSERT_EQ(fmiSetFMUstate(instance, state), fmiOK);
    clearLog();
    // The steps to 0.4 and 0.5 repeat points already in the file and are dropped, while the one to
    // 0.6 is new and stored. The single warning names the first dropped point and covers the later
    // one with its "and others".
    stepTo(instance, 3, 6, 0.1, fmiTrue);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"Result generation:: duplicate sample point at t = 0.4000 "
                                       "(and others at t < 0.500000) neglected."});
    EXPECT_EQ(fmiFreeFMUstate(instance, &state), fmiOK);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 6, 0.1)), "");
}

TEST_F(ResultWriter_, FullRingIsWrittenCompletelyByTheFinalFlush) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    stepTo(instance, 0, 383, 0.002, fmiFalse);  // 384 points with the first
    // The ring has grown to 384 points and is exactly full. One more would force output, as the
    // next test shows at t = 384 * 0.002 = 0.768.
    EXPECT_EQ(((ResultWriter*)instance->resultWriter)->buffered, 384);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 383, 0.002)), "");
    EXPECT_TRUE(loggedProblems().empty());
}

TEST_F(ResultWriter_, OverfullRingForcesTheOldestPointsOutWithOneWarning) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    // These are 501 points for a ring of 384. The 385th, at t = 0.768, pushes out the 64 oldest,
    // from 0 to 63 * 0.002 = 0.126. The remaining 437 do not fit either, so more output is forced
    // later, without a second warning.
    stepTo(instance, 0, 500, 0.002, fmiFalse);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{
                  "Result generation:: buffer full at t = 0.7680, forcing file output for "
                  "interval t = 0.0000 ... 0.1260. To avoid this for FMI 2, set "
                  "SetFMUStatePriorToCurrentPoint = fmiTrue in fmiDoStep. Will not warn about "
                  "this again."});
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 500, 0.002)), "");
}

// A failed extension keeps the points in the records that have their
// arrays: nothing is lost and nothing is written out of place.
TEST_F(ResultWriter_, FailedExtensionForcesOutputAndKeepsEveryPoint) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    // Makes the next allocation fail, which is the ring's first extension: 64 points are stored up
    // to t = 0.126, and the 65th, at 0.128, finds no room. The capacity stays at 64 and the ring
    // is emptied into the file instead.
    testHost()->failAt = testHost()->allocations + 1;
    stepTo(instance, 0, 300, 0.002, fmiFalse);
    EXPECT_EQ(((ResultWriter*)instance->resultWriter)->capacity, 64);
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"Result generation:: buffer extension failed at t = "
                                       "0.1280, forcing file output for interval t = 0.0000 "
                                       "... 0.1260"});
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 300, 0.002)), "");
    EXPECT_EQ(testHost()->live, 0);
}

TEST_F(ResultWriter_, ModelExchangePointsAndFlushes) {
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "me", fmiModelExchange, modelGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(instance, nullptr);
    const fmiValueReference vr = vrGainTime;
    const fmiReal never = 1e100;
    fmiSetReal(instance, &vr, 1, &never);
    instance->resultGenerationOn = 1;
    fmiSetupExperiment(instance, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
    ASSERT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    ASSERT_EQ(fmiExitInitializationMode(instance), fmiOK);
    fmiEventInfo info;
    ASSERT_EQ(fmiNewDiscreteStates(instance, &info), fmiOK);
    ASSERT_EQ(fmiEnterContinuousTimeMode(instance), fmiOK);
    const double h = 0.1;
    fmiReal x[2], dx[2];
    for (int k = 1; k <= 5; k++) {
        // One forward Euler step per pass. The derivatives are read before the time is moved,
        // because they belong to the old time and states.
        ASSERT_EQ(fmiGetContinuousStates(instance, x, 2), fmiOK);
        ASSERT_EQ(fmiGetDerivatives(instance, dx, 2), fmiOK);
        for (int i = 0; i < 2; i++) x[i] += h * dx[i];
        ASSERT_EQ(fmiSetTime(instance, k * h), fmiOK);
        ASSERT_EQ(fmiSetContinuousStates(instance, x, 2), fmiOK);
        // The argument k > 2 is false for the first two steps, whose points may stay in the ring,
        // and true from the third on, which lets the writer flush all it holds.
        fmiBoolean enterEvent = fmiFalse, terminate = fmiFalse;
        // A point 0.0005 later is not stored.
        ASSERT_EQ(fmiCompletedIntegratorStep(instance, k > 2, &enterEvent, &terminate), fmiOK);
        ASSERT_EQ(fmiSetTime(instance, k * h + 0.0005), fmiOK);
        ASSERT_EQ(fmiCompletedIntegratorStep(instance, k > 2, &enterEvent, &terminate), fmiOK);
        // Puts the time back to k * h, so that the next derivatives are taken at the step end and
        // not 0.0005 after it.
        ASSERT_EQ(fmiSetTime(instance, k * h), fmiOK);
    }
    // From the third step on every point is in the file at once; the forced
    // points of the event iteration at the start stand next to the first.
    std::vector<double> times = {0.0, 0.0, 0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
    EXPECT_EQ(loadmatProblems("me.mat", 0.0, times), "");
    EXPECT_EQ(fmiTerminate(instance), fmiOK);
    fmiFreeInstance(instance);
    // The file was complete while the instance was still running, so ending it must add no point.
    EXPECT_EQ(loadmatProblems("me.mat", 0.0, times), "");
    EXPECT_TRUE(loggedProblems().empty());
}

TEST_F(ResultWriter_, FreeingWithoutTerminateStillCompletesTheFile) {
    FmuInstance* instance = steppingFixture("fixture");
    ASSERT_NE(instance, nullptr);
    stepTo(instance, 0, 4, 0.25, fmiFalse);
    // The steps ran with fmiFalse, so their points may still be waiting in the ring, and freeing
    // has to flush them and close the file itself.
    fmiFreeInstance(instance);
    EXPECT_EQ(loadmatProblems("fixture.mat", 0.0, grid(0, 4, 0.25)), "");
    EXPECT_EQ(testHost()->live, 0);
}

struct NameCase {
    std::string instanceName;
    std::string fileName;  // empty: result generation stays off
};

TEST_F(ResultWriter_, FileNamesStayInTheWorkingFolder) {
    // Slashes become underscores, so a name cannot lead into another folder; the dots may stay,
    // since ".._.._up.mat" is a plain file name. An empty name falls back to "dres". The ".mat"
    // counts towards the limit: 251 + 4 = 255 still fits.
    const NameCase cases[] = {
        {"a/b", "a_b.mat"},
        {"", "dres.mat"},
        {"../../up", ".._.._up.mat"},
        {"/abs", "_abs.mat"},
        {std::string(251, 'n'), std::string(251, 'n') + ".mat"},  // 255 characters
        {std::string(252, 'n'), ""},                              // 256 do not fit
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.instanceName);
        resetTestHost();
        FmuInstance* instance = steppingFixture(c.instanceName.c_str());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->resultGenerationOn, c.fileName.empty() ? 0 : 1);
        stepTo(instance, 0, 2, 0.5, fmiFalse);
        fmiTerminate(instance);
        fmiFreeInstance(instance);
        if (c.fileName.empty()) {
            EXPECT_TRUE(filesInFolder().empty());
            EXPECT_EQ(loggedProblems(),
                      std::vector<std::string>{"Failed to setup result generation, skipping it"});
        } else {
            EXPECT_EQ(filesInFolder(), std::vector<std::string>{c.fileName});
            EXPECT_EQ(loadmatProblems(c.fileName, 0.0, grid(0, 2, 0.5)), "");
            // Removes the file so that the next pass finds only its own or, in the last case, none
            // at all.
            unlink(c.fileName.c_str());
        }
        EXPECT_EQ(testHost()->live, 0);
    }
}

// A failed allocation of the set-up leaves result generation off and the
// instance running; nothing is written and nothing stays allocated.
TEST_F(ResultWriter_, FailedSetUpTurnsResultGenerationOff) {
    FmuInstance* instance = (FmuInstance*)fmiInstantiate(
        "fixture", fmiCoSimulation, modelGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(instance, nullptr);
    instance->resultGenerationOn = 1;
    fmiSetupExperiment(instance, fmiFalse, 0.0, 0.0, fmiFalse, 0.0);
    // Counted from here, the third allocation fails, inside fmiEnterInitializationMode. The two
    // before it succeed and must be given back, which the count of live blocks checks at the end.
    testHost()->failAt = testHost()->allocations + 3;  // a ring record
    ASSERT_EQ(fmiEnterInitializationMode(instance), fmiOK);
    EXPECT_EQ(instance->resultGenerationOn, 0);
    EXPECT_EQ(instance->resultWriter, nullptr);
    EXPECT_EQ(loggedProblems(),
              std::vector<std::string>{"Failed to setup result generation, skipping it"});
    ASSERT_EQ(fmiExitInitializationMode(instance), fmiOK);
    EXPECT_EQ(fmiDoStep(instance, 0.0, 0.5, fmiFalse), fmiOK);
    fmiTerminate(instance);
    fmiFreeInstance(instance);
    EXPECT_TRUE(filesInFolder().empty());
    EXPECT_EQ(testHost()->live, 0);
}

}  // namespace

namespace {

// A file that cannot be opened (a folder, a symbolic link, a FIFO or a
// hard link of the instance's file name) is reported on standard error and
// leaves result generation off; the links' target stays as it was.
TEST_F(ResultWriter_, UnopenableFileLeavesResultGenerationOff) {
    ASSERT_EQ(mkdir("folder.mat", 0700), 0);
    FILE* target = fopen("target", "w");
    ASSERT_NE(target, nullptr);
    fputs("keep", target);
    fclose(target);
    ASSERT_EQ(symlink("target", "link.mat"), 0);
    // Neither may a FIFO block the instance nor a hard link overwrite the
    // file it shares.
    ASSERT_EQ(mkfifo("fifo.mat", 0600), 0);
    // A hard link is a regular file by its type, so refusing symbolic links does not catch it, and
    // writing through it would change "target".
    ASSERT_EQ(link("target", "hard.mat"), 0);
    for (const char* name : {"folder", "link", "fifo", "hard"}) {
        SCOPED_TRACE(name);
        resetTestHost();
        testing::internal::CaptureStderr();
        FmuInstance* instance = steppingFixture(name);
        // The capture ends before the first ASSERT, because an early return in between would leave
        // standard error redirected.
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(errors, std::string("Failed to open result ") + name + ".mat\n");
        EXPECT_EQ(instance->resultGenerationOn, 0);
        EXPECT_EQ(loggedProblems(),
                  std::vector<std::string>{"Failed to setup result generation, skipping it"});
        EXPECT_EQ(fmiDoStep(instance, 0.0, 0.5, fmiFalse), fmiOK);
        fmiTerminate(instance);
        fmiFreeInstance(instance);
        EXPECT_EQ(testHost()->live, 0);
    }
    FILE* kept = fopen("target", "r");
    ASSERT_NE(kept, nullptr);
    char text[8] = {0};
    // At most seven bytes are read into a zeroed array of eight, so the text stays terminated. The
    // count of 4 also reveals a target that was emptied or grew.
    EXPECT_EQ(fread(text, 1, sizeof text - 1, kept), 4u);
    fclose(kept);
    EXPECT_STREQ(text, "keep");
}

}  // namespace
