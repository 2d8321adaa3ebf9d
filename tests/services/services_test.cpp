// Simulator services: the error table and its reporters, interrupt
// bookkeeping on an injected clock, the prompt on an injected input (in a
// child process where it ends the run), status files, fatal-signal texts
// and the statistics texts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "builtins.h"
#include "capture.h"
#include "dsblock5.h"
#include "messages.h"
#include "nonlinear.h"
#include "simulatorservices.h"

namespace {

// Tests the simulator services against injected surroundings. A callback collects the legacy
// channel's texts as records of this type, a settable counter replaces the clock, and memory
// streams replace the console. Tests call setUpChannel, put values into the global environments,
// call a service and take the collected text with channelText; messages that go through the
// message core are read from the capture instead. Services that end the process run in a child,
// which the parent judges by exit code, standard error and status files. The globals outlive a
// test, so tests set or restore what they depend on.
struct Output {
    int level;
    std::string text;
};
std::vector<Output> outputs;

// Copies the text into a string, so a caller may reuse its buffer after the call.
void keepOutput(int level, const char* text) { outputs.push_back({level, text}); }

// The legacy channel's texts since the last call, joined.
std::string channelText() {
    std::string all;
    for (const Output& o : outputs) all += o.text;
    // Emptied here so that the next call returns just what was written since, which lets one test
    // check several calls in turn.
    outputs.clear();
    return all;
}

// Time moves only when a test changes this value. It keeps its value between tests, so a test that
// depends on times sets it first.
int32_t clockMilliseconds = 0;
int32_t injectedClock(void) { return clockMilliseconds; }

// Holds the flag words that the prompt's log commands change. They are not cleared by
// setUpChannel, so tests set the words they check.
int32_t simulationInfo[simulationInfoSize];

// Connects the channel, the clock and the flag words. It leaves simulatorEnvironment, promptInput
// and the interrupt counters as they are.
void setUpChannel() {
    runtimeEnvironment.modelName = "Plant";
    runtimeEnvironment.messageCallback = keepOutput;
    runtimeEnvironment.simulationInfo = simulationInfo;
    outputs.clear();
    setMillisecondSource(injectedClock);
}

std::string readFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "r");
    // A marker text, so that a missing file can be told from an empty one.
    if (!file) return "(missing)";
    std::string text;
    // An int, since EOF lies outside the range of character values that getc returns.
    int c;
    while ((c = getc(file)) != EOF) text += (char)c;
    fclose(file);
    return text;
}

std::string temporaryDirectory() {
    // A writable array is needed, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/servicesXXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Whatever a test leaves behind (status files of a run it ended) lands in
// a folder of its own, not where the binary was started.
struct OwnWorkingFolder {
    // Runs during static initialisation, before any test. It aborts if it cannot change folder,
    // rather than let files land in the starting folder.
    OwnWorkingFolder() {
        std::string folder = temporaryDirectory();
        if (folder.empty() || chdir(folder.c_str()) != 0) abort();
    }
} ownWorkingFolder;

// The header for level 2. It contains the model name that setUpChannel sets, so the two must
// match.
const char errorHeader[] = "\n... Error message from Plant\n";

// Codes above 1000 are table numbers plus 1000: 1012 is reported as 12, while 7 stays 7. Each case
// passes its own counts, so the reporter knows how many integers, reals and text fields it may
// take.
TEST(ErrorTable, TextsOfTheCodesByteForByte) {
    setUpChannel();
    const int32_t level = 2;
    const int32_t none = 0;
    struct Case {
        int32_t code;
        std::vector<int32_t> integers;
        std::vector<double> reals;
        // Trailing blanks and tabs of a field do not reach the message: "Valve  \t" prints as
        // Valve.
        std::string text;  // fields of 8 characters
        std::string expected;
    } cases[] = {
        {1012, {}, {}, "", "No error text available (wrong error number 12).\n"},
        {7, {55}, {}, "", "No error text available (wrong error number 7).\n"},
        {1011, {}, {}, "Pump    ", "DSblock Pump is not defined.\n"},
        {1010,
         {5, 3},
         {},
         "",
         "Error should never occur:\nBlock identifier IDBLO (= 5) is not in the range\n"
         "1 <= IDBLO <= 3.\n"},
        // A number the caller did not pass is not taken from beyond its array.
        {1010,
         {5},
         {},
         "",
         "Error should never occur:\nBlock identifier IDBLO (= 5) is not in the range\n"
         "1 <= IDBLO <= %d.\n"},
        {1053,
         {99},
         {},
         "",
         "Error in DSblock auxiliary subroutine BLOLUB:\nNo more logical unit numbers "
         "available\n(maximum number of unit numbers: 99).\n"},
        {1001,
         {7},
         {},
         "Valve  \t",
         "Error in DSblock Valve, when calling subroutine blockB\nwith iopt=2: Argument "
         "INFO(1) (= 7) has to be\nin the range 0 <= INFO(1) <= 3.\n"},
        {1016,
         {},
         {-2.5},
         "",
         "Error in DSblock auxiliary subroutine BLO3DD:\nArgument DVAL (= -2.500000e+00) has "
         "to be positive.\n"},
    };
    for (const Case& c : cases) {
        int32_t integerCount = (int32_t)c.integers.size();
        int32_t realCount = (int32_t)c.reals.size();
        // A case has at most one text field, so an empty string stands for none.
        int32_t textCount = c.text.empty() ? 0 : 1;
        dserru_(&level, &c.code, c.reals.data(), &realCount, c.integers.data(), &integerCount,
                c.text.c_str(), &textCount, 8);
        // At level 2 an extra line break follows the table's text. Level 1 adds it too, level 0
        // does not.
        EXPECT_EQ(channelText(), errorHeader + c.expected + "\n") << c.code;
    }
    // The ten table numbers without a text of their own. They are subtracted again in the count
    // below, so the list and that count change together.
    for (int32_t n : {12, 13, 14, 20, 28, 29, 30, 44, 49, 50}) {
        int32_t code = 1000 + n;
        dserru_(&level, &code, nullptr, &none, nullptr, &none, nullptr, &none, 0);
        EXPECT_EQ(channelText(), errorHeader +
                                     std::string("No error text available (wrong "
                                                 "error number ") +
                                     std::to_string(n) + ").\n\n");
    }
    // Every other entry has a text of its own.
    int withText = 0;
    // Starts at 1, so entry 0 is not counted.
    for (int32_t e = 1; e < simulatorErrorEntries; ++e)
        if (strstr(simulatorErrorTable[e], "No error text") == nullptr) ++withText;
    EXPECT_EQ(withText, 53 - 10);
    // Level 0 has no header, level 1 the warning header.
    int32_t code = 1011, one = 1, zero = 0;
    // A field length of 0 means that the text runs to its terminator, so all of Tank is printed.
    dserru_(&zero, &code, nullptr, &none, nullptr, &none, "Tank", &one, 0);
    EXPECT_EQ(channelText(), "DSblock Tank is not defined.\n");
    dserru_(&one, &code, nullptr, &none, nullptr, &none, "Tank", &one, 0);
    EXPECT_EQ(channelText(), "\n... Warning message from Plant\nDSblock Tank is not defined.\n\n");
}

TEST(ErrorTable, FormatterTakesFieldsInTurnAndKeepsOtherDirectives) {
    setUpChannel();
    const int32_t integers[2] = {4, -9};
    const double reals[1] = {0.125};
    // Directives take values from the array of their kind in order, and one without a value left
    // stays in the text. The third %d and the second %e remain, as do %x, which is not a known
    // kind, and the single percent sign at the end. The text array holds three fields of four
    // characters.
    formatSimulatorError(0, "test", "%s|%s|%s %d %d %d %e %e %x %", reals, 1, integers, 2,
                         "ab  cd  ef  ", 3, 4);
    EXPECT_EQ(channelText(), "ab|cd|ef 4 -9 %d 1.250000e-01 %e %x %");
    // With field length 0 the fields follow one another, each closed by its terminator. Two are
    // given, so the third %s stays.
    formatSimulatorError(0, "test", "[%s][%s][%s]", nullptr, 0, nullptr, 0, "one\0two", 2, 0);
    EXPECT_EQ(channelText(), "[one][two][%s]");
}

TEST(ErrorTable, ReportReadsTheCodeFromTheGivenTypeLengthAndSelectBlock) {
    setUpChannel();
    const int32_t level = 1, two = 2, none = 0, typeLength = 1;
    const int32_t integers[2] = {3, 1};
    // With a type length of 1 the code is the character itself: 'e' is 101, which is printed
    // unchanged as a wrong error number.
    reportSimulatorError("e", "not printed", &level, integers, &none, nullptr, nullptr, &typeLength,
                         &two, &none, &none, &none, 11, 0, 7);
    EXPECT_EQ(channelText(),
              std::string(errorHeader) + "No error text available (wrong error number 101).\n\n");
    const int32_t fourBytes = 4;
    // With a type length of 4 the bytes form a little-endian integer: 0x03F2 is 1010, which
    // selects table entry 10.
    reportSimulatorError("\xF2\x03\0\0", "", &level, integers, &none, nullptr, nullptr, &fourBytes,
                         &two, &none, &none, &none, 0, 0, 0);
    EXPECT_EQ(channelText(), std::string(errorHeader) +
                                 "Error should never occur:\nBlock "
                                 "identifier IDBLO (= 3) is not in the "
                                 "range\n1 <= IDBLO <= 1.\n\n");
    int32_t status = -1;
    const int32_t block2 = 2;
    // Block 2 is refused with status 999 and an error report; block 1 below gives status 0 and
    // prints nothing.
    selectBlock(&block2, nullptr, &status);
    EXPECT_EQ(status, 999);
    EXPECT_EQ(channelText(),
              std::string(errorHeader) + "No error text available (wrong error number 101).\n\n");
    const int32_t block1 = 1;
    selectBlock(&block1, nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(channelText(), "");
    int resets = 0;
    // A lambda without captures cannot reach a local variable, so the counter is reached through a
    // static pointer.
    static int* counter = &resets;
    simulatorEnvironment.blockMode = 2;
    simulatorEnvironment.blockReset = [] { ++*counter; };
    selectBlock(&block1, nullptr, &status);
    EXPECT_EQ(resets, 1);
    // The reset function writes to a local variable of this test, so it must not stay installed
    // after the test ends.
    simulatorEnvironment = SimulatorEnvironment{};
}

TEST(Interrupts, BookkeepingOnAnInjectedClock) {
    setUpChannel();
    struct Step {
        int32_t milliseconds;
        int32_t doublePress, count;
    } steps[] = {{5000, 0, 1}, {6500, 1, 2}, {9000, 0, 3}, {10999, 1, 4}};
    // Presses less than two seconds apart count as double: 5,000 to 6,500 ms is 1.5 s and sets the
    // flag, 9,000 is 2.5 s later and clears it, 10,999 is 1.999 s later and sets it again. The
    // count grows either way. Four steps stay below the fifth interrupt, which would end the
    // process.
    for (const Step& s : steps) {
        clockMilliseconds = s.milliseconds;
        // Called as a plain function: no signal is raised, and the bookkeeping follows in
        // processPendingInterrupts.
        onInterrupt(SIGINT);
        processPendingInterrupts();
        EXPECT_EQ(interruptSeen, 1);
        EXPECT_EQ(doublePress, s.doublePress) << s.milliseconds;
        EXPECT_EQ(interruptCount, s.count) << s.milliseconds;
        EXPECT_EQ(lastInterruptTime, s.milliseconds / 1000.0);
    }
    // Nothing was printed, nothing asked.
    EXPECT_EQ(channelText(), "");
}

// A double press is timed by the arrival of the interrupts, not by the
// hook that bookkeeps them later.
TEST(Interrupts, DoublePressTimedWhenTheInterruptsArrived) {
    setUpChannel();
    struct Event {
        char what;  // 'i' interrupt, 'h' hook
        int32_t milliseconds;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        int32_t doublePress;
        double lastTime;
    } cases[] = {
        {"3 s apart, both bookkept at 4.1 s", {{'i', 1000}, {'i', 4000}, {'h', 4100}}, 0, 4.0},
        {"0.5 s apart, bookkept at 5.1 s and 7.6 s",
         {{'i', 5000}, {'h', 5100}, {'i', 5500}, {'h', 7600}},
         1,
         5.5},
    };
    // In the first case a single hook call finds both interrupts, and timing by the hook would
    // make them look simultaneous. In the second the hook calls are 2.5 s apart although the
    // interrupts came within 0.5 s. Only the arrival times give the expected flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters are global, so each case starts them from zero.
        interruptSeen = 0;
        interruptCount = 0;
        doublePress = 0;
        for (const Event& e : c.events) {
            clockMilliseconds = e.milliseconds;
            if (e.what == 'i')
                onInterrupt(SIGINT);
            else
                processPendingInterrupts();
        }
        EXPECT_EQ(doublePress, c.doublePress);
        EXPECT_EQ(lastInterruptTime, c.lastTime);
        EXPECT_EQ(interruptCount, 2);
    }
    // Cleared so that later tests do not start with two interrupts on the count.
    interruptCount = 0;
    EXPECT_EQ(channelText(), "");
}

TEST(Interrupts, HookWithoutInterruptsReturnsZeroAndPrintsNothing) {
    setUpChannel();
    simulatorEnvironment.consoleInteractive = 1;
    startCapture();
    const double x[1] = {1.0};
    EXPECT_EQ(solverInterruptHook(4, 1, x, nullptr), 0);
    // The prompt itself also returns 0 when no interrupt is waiting, even with the interactive
    // console switched on.
    EXPECT_EQ(interactivePrompt(4, 1, x, nullptr), 0);
    EXPECT_EQ(channelText(), "");
    EXPECT_TRUE(capturedTexts().empty());
}

// The menu inside the solver. It offers the stop command, which the menu outside the solver leaves
// out.
const char commandLines[] =
    "Enter command: continue(c), quit(q), stop non-linear with diagnostics(s),\n"
    " log event(le), log norm(ln), log singular(ls)=log & allow singular systems\n"
    " log iterationsnonlinear(li), log debugnonlinear(ld), log resultnonlinear(lr)\n"
    "Logging command syntax: log event true, log norm false, and log norm reset\n";

const char outside[] =
    "Enter command: continue(c), quit(q),\n"
    " log event(le), log norm(ln), log singular(ls)=log & allow singular systems\n"
    " log iterationsnonlinear(li), log debugnonlinear(ld), log resultnonlinear(lr)\n"
    "Logging command syntax: log event true, log norm false, and log norm reset\n";

// A format with one place, for the CPU seconds. The counts are those of a cleared environment; the
// grid line shows 1 because it prints intervals plus one.
const char probeLines[] =
    "Integration status probed at T = 0\n"
    "   CPU-time for integration      : %s seconds\n"
    "   Number of result points       : 0\n"
    "   Number of GRID   points       : 1\n"
    "   Number of (successful) steps  : 0\n"
    "   Number of F-evaluations       : 0\n"
    "   Number of (model) time events : 0\n"
    "   Number of (U) time events     : 0\n"
    "   Number of state    events     : 0\n"
    "   Number of step     events     : 0\n"
    "   Minimum integration stepsize  : 0\n"
    "   Maximum integration stepsize  : 0\n"
    "   Maximum integration order     : 0\n";

std::string probe(const char* cpu) {
    char text[2000];
    snprintf(text, sizeof text, probeLines, cpu);
    return text;
}

// The stream reads straight from the given characters, so they must outlive it; the callers pass
// literals. Casting away const is harmless because the mode is read-only.
FILE* inputOf(const char* text) { return fmemopen((void*)text, strlen(text), "r"); }

TEST(Prompt, TwoInterruptsApartOpenTheCommandsAndStopStopsTheSolver) {
    setUpChannel();
    simulatorEnvironment.consoleInteractive = 1;
    promptInput = inputOf("s\n");
    startCapture();
    clockMilliseconds = 10000;
    onInterrupt(SIGINT);
    const double x[2] = {1.5, -2.0};
    const char* const names[2] = {"a.b", "c"};
    // A single interrupt does not open the menu. It prints the solver's position, the statistics
    // and a hint, then the solve goes on. The clock stands at 10,000 ms, hence 10 CPU seconds.
    EXPECT_EQ(solverInterruptHook(3, 2, x, names), 0);
    EXPECT_EQ(channelText(), "\n\nIn non-linear solver after 3 function evaluations:\n" +
                                 probe("10") + "Press CTRL-C twice to interrupt vexrun.exe\n\n");
    // The variables go through the message core, not the legacy channel, so they appear in the
    // capture.
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"a.b = 1.5", "c = -2"}));
    // The prompt resets the count, so a run with a console does not work its way up to the fifth
    // interrupt that ends the process.
    EXPECT_EQ(interruptCount, 0);
    // The interrupt handler is in place again.
    struct sigaction action;
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, onInterrupt);
    // 1.5 s after the first press, so this one is double and opens the menu.
    clockMilliseconds = 11500;
    onInterrupt(SIGINT);
    // The 1 tells the solver to stop. The command comes from the waiting "s" line.
    EXPECT_EQ(solverInterruptHook(7, 0, x, names), 1);
    EXPECT_EQ(doublePress, 1);
    EXPECT_EQ(channelText(), "\n\nIn non-linear solver after 7 function evaluations:\n" +
                                 probe("11.5") + commandLines);
    // From now on an interrupt ends the run.
    sigaction(SIGINT, nullptr, &action);
    EXPECT_NE(action.sa_handler, onInterrupt);
    EXPECT_NE(action.sa_handler, SIG_DFL);
    // Closed and cleared so that no later prompt reads from a closed stream.
    fclose(promptInput);
    promptInput = nullptr;
}

TEST(Prompt, InterruptsMoreThanTwoSecondsApartOnlyExplainAndContinueReturnsZero) {
    setUpChannel();
    simulatorEnvironment.consoleInteractive = 1;
    // The presses are 2.5 s apart, so none of them opens the menu. The evaluation count of -1
    // means outside the solver, which removes the line about it.
    for (int32_t t : {1000, 3500, 6000}) {
        clockMilliseconds = t;
        onInterrupt(SIGINT);
        EXPECT_EQ(solverInterruptHook(-1, 0, nullptr, nullptr), 0);
        std::string text = channelText();
        EXPECT_NE(text.find("Press CTRL-C twice to interrupt vexrun.exe\n\n"), std::string::npos);
        EXPECT_EQ(text.find("In non-linear"), std::string::npos);
    }
    // The blank line and the unknown command make the menu appear again, and "c" leaves it. Three
    // lines are read, so the menu is printed three times.
    promptInput = inputOf("\n   x\nc\n");
    // One second after the press at 6,000 ms, so it counts as double.
    clockMilliseconds = 7000;
    onInterrupt(SIGINT);
    EXPECT_EQ(solverInterruptHook(-1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(channelText(), "\n\n" + probe("7") + outside + outside + outside);
    fclose(promptInput);
    promptInput = nullptr;
}

TEST(Prompt, LogCommandsSwitchTheFlagBits) {
    setUpChannel();
    simulatorEnvironment.consoleInteractive = 1;
    int32_t counts[2][3] = {{1, 2, 3}, {0, 0, 4}};
    simulatorEnvironment.componentCounts = counts;
    simulatorEnvironment.componentCount = 2;
    // A bit that no command here concerns. It must still be set at the end.
    simulationInfo[simFlagWord] = 0x400;
    simulationInfo[2] = 0;
    // Mixes the accepted spellings: long and short names, with or without an equals sign, and
    // true, t or 1 as the value. "lx" is unknown and brings the help text; "log iterations"
    // without a value switches on.
    promptInput = inputOf(
        "log event true\nle false\nlog norm = 1\nlog norm reset\nlx\nlog singular t\n"
        "ld=1\nli 1\nlo r true\nlog iterations\nc\n");
    clockMilliseconds = 100;
    onInterrupt(SIGINT);
    // Two interrupts at the same clock reading make a double press, so one hook call opens the
    // menu.
    onInterrupt(SIGINT);
    EXPECT_EQ(solverInterruptHook(-1, 0, nullptr, nullptr), 0);
    std::string text = channelText();
    std::string whole = text;
    EXPECT_EQ(text.substr(0, 37), "\n\nIntegration status probed at T = 0\n");
    // Cuts the text behind the fragment it finds, so the fragments have to occur in this order.
    // The menu is expected again after each command, and nothing may be left at the end.
    auto after = [&](const std::string& fragment) {
        size_t at = text.find(fragment);
        EXPECT_NE(at, std::string::npos) << fragment;
        if (at != std::string::npos) text = text.substr(at + fragment.size());
    };
    after(outside);
    after("Write event status =  true\n");
    after(outside);
    after("Write event status = false\n");
    after(outside);
    after("Write dominating component in norm =  true\n");
    after(outside);
    after("Write dominating component in norm was reset\n");
    after(outside);
    after(
        "Logging command: log event(le), log norm(ln), log singular(ls)=log and continue for "
        "singular systems\n log iterationsnonlinear(li), log debugnonlinear(ld), log "
        "resultnonlinear(lr)\nHow to use: log event true, log norm false, and log norm "
        "reset\n");
    after(outside);
    after("Allow inconsistent singular systems =  true\n");
    after(outside);
    after("Write debug information for nonlinear =  true\n");
    after(outside);
    after("Write non linear iterations =  true\n");
    after(outside);
    after("Write results of solving nonlinear systems =  true\n");
    after(outside);
    after("Write non linear iterations =  true\n");
    after(outside);
    EXPECT_EQ(text, "");
    if (HasFailure()) fprintf(stderr, "%s", whole.c_str());
    // Event logging was switched on and off again, so it leaves no bit. The norm, debug, iteration
    // and result commands leave the four bits beside the preset 0x400, while the singular setting
    // has a word of its own, checked next.
    EXPECT_EQ(simulationInfo[simFlagWord], 0x400 | 0x8000 | 0x100 | 0x80 | 0x40);
    EXPECT_EQ(simulationInfo[2], 1);
    // "log norm reset" clears the component counters themselves, not just the flag.
    for (auto& row : counts)
        for (int32_t c : row) EXPECT_EQ(c, 0);
    fclose(promptInput);
    promptInput = nullptr;
    // The environment points at the local counts, so it is cleared before they go out of scope.
    simulatorEnvironment = SimulatorEnvironment{};
}

// Runs the statement in a child process in a fresh directory: it must end
// with code 2, and the child's directory then holds the status files.
class EndsTheRun : public ::testing::Test {
protected:
    // A new folder for each test, so that a status file found there cannot stem from another test.
    void SetUp() override {
        directory = temporaryDirectory();
        ASSERT_FALSE(directory.empty());
    }
    // Read by the parent after the child has ended; the two processes share the folder, not
    // memory.
    std::string file(const char* name) { return readFile(directory + "/" + name); }
    std::string directory;
};

void enterChild(const std::string& directory) {
    // Changes the folder of the child alone. Code 7 differs from the expected 2, so a failed setup
    // is not mistaken for a proper end.
    if (chdir(directory.c_str()) != 0) _exit(7);
    setUpChannel();
    // Texts collected in the child's memory would be lost to the parent. Without the callback they
    // go to standard error, which the death test matches.
    runtimeEnvironment.messageCallback = nullptr;
    runtimeEnvironment.logFile = stderr;
    runtimeEnvironment.errorFile = stderr;
    simulatorEnvironment.consoleInteractive = 1;
}

TEST_F(EndsTheRun, QuitAtThePrompt) {
    // The statement runs in a child process; "q" ends it with code 2 after the termination text.
    // The parent then checks the files it left.
    EXPECT_EXIT(
        {
            enterChild(directory);
            promptInput = inputOf("q\n");
            onInterrupt(SIGINT);
            onInterrupt(SIGINT);
            solverInterruptHook(1, 0, nullptr, nullptr);
        },
        ::testing::ExitedWithCode(2),
        "\nPlant terminated since signal 2 raised \\(= SIGINT; <CTRL> C\\)\\.\n$");
    EXPECT_EQ(file("failure."), "Failed\n\n");
    EXPECT_EQ(file("status."), "Failed\n\n");
    EXPECT_EQ(file("success."), "(missing)");
}

TEST_F(EndsTheRun, EndOfInputAndStopOutsideTheSolver) {
    // An exhausted input ends the run just as quit does. Outside the solver "s" has no solve to
    // stop, and it ends the run too.
    for (const char* input : {"", "s\n"}) {
        EXPECT_EXIT(
            {
                enterChild(directory);
                promptInput = inputOf(input);
                onInterrupt(SIGINT);
                onInterrupt(SIGINT);
                interactivePrompt(-1, 0, nullptr, nullptr);
            },
            ::testing::ExitedWithCode(2), "terminated since signal 2 raised")
            << "'" << input << "'";
        EXPECT_EQ(file("status."), "Failed\n\n");
    }
}

// With the console prompt off nothing resets the count: the fifth
// interrupt ends the run in the handler itself, although the hook has
// bookkept the four before it.
TEST_F(EndsTheRun, FifthInterruptWithoutAPrompt) {
    EXPECT_EXIT(
        {
            enterChild(directory);
            simulatorEnvironment.consoleInteractive = 0;
            installInterruptHandler();
            for (int k = 0; k < 4; ++k) {
                clockMilliseconds += 100;
                // raise returns after the handler has run, so the count is up to date when the
                // hook is called.
                raise(SIGINT);
                // The hook bookkeeps the interrupt but opens no prompt, so the count keeps
                // growing. Exit codes 5 and 0 further down mark a wrong count and a fifth
                // interrupt that did not end the run; neither matches the expected 2.
                EXPECT_EQ(solverInterruptHook(1, 0, nullptr, nullptr), 0);
            }
            if (interruptCount != 4) _exit(5);
            raise(SIGINT);
            _exit(0);
        },
        ::testing::ExitedWithCode(2),
        "^\nPlant terminated since signal 2 raised \\(= SIGINT; <CTRL> C\\)\\.\n$");
    EXPECT_EQ(file("failure."), "Failed\n\n");
    EXPECT_EQ(file("status."), "Failed\n\n");
}

TEST_F(EndsTheRun, HandlersEndTheRunWithAsyncSignalSafeCallsOnly) {
    // Five interrupts that nobody looks at: the handler itself ends the run.
    EXPECT_EXIT(
        {
            enterChild(directory);
            installInterruptHandler();
            for (int k = 0; k < 5; ++k) raise(SIGINT);
        },
        ::testing::ExitedWithCode(2),
        "^\nPlant terminated since signal 2 raised \\(= SIGINT; <CTRL> C\\)\\.\n$");
    EXPECT_EQ(file("status."), "Failed\n\n");
    // Removed so that the check after the second child proves that this child wrote the file.
    unlink((directory + "/status.").c_str());
    // The signal is raised, not caused by a bad access. The pattern has no end anchor, because the
    // hint goes on after the part compared here.
    EXPECT_EXIT(
        {
            enterChild(directory);
            installFatalSignalHandler(SIGSEGV);
            raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(2),
        "^\nPlant terminated since signal 11 raised \\(= SIGSEGV; illegal storage access\\)\\.\n"
        "If you want to figure out the statement which raised this exception,\n");
    EXPECT_EQ(file("status."), "Failed\n\n");
}

TEST(FatalSignals, TextsOfEachSignal) {
    setUpChannel();
    // Follows the text of the illegal-instruction, floating-point and segmentation signals.
    // Interrupt, termination and the signal without a name of its own go without it.
    const char hint[] =
        "If you want to figure out the statement which raised this exception,\n"
        "set integrator parameter \"fexcep=0\" in the vexrun input file\n"
        "(default name = \"dsin.txt\"). When vexrun is run again, it crashes\n"
        "and you can inquire a traceback (e.g. on Unix by command \"dbx Plant\").\n";
    struct Case {
        int signal;
        std::string text;
    } cases[] = {
        {2, "\nPlant terminated since signal 2 raised (= SIGINT; <CTRL> C).\n"},
        {4, "\nPlant terminated since signal 4 raised (= SIGILL; illegal machine code).\n" +
                std::string(hint)},
        {8,
         "\nPlant terminated since signal 8 raised\n(= SIGFPE; floating point exception, "
         "e.g. division by zero).\n" +
             std::string(hint)},
        {11, "\nPlant terminated since signal 11 raised (= SIGSEGV; illegal storage access).\n" +
                 std::string(hint)},
        {15, "\nPlant terminated since signal 15 raised (= SIGTERM; kill <process-ID>).\n"},
        {6, "\nPlant terminated since signal 6 raised.\n"},
    };
    char text[messageBufferSize];
    for (const Case& c : cases) {
        formatFatalSignalText(c.signal, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.signal;
    }
    // A text that cannot be formatted.
    runtimeEnvironment.modelName = nullptr;
    // Without a model name the general text is used instead.
    formatFatalSignalText(2, text, sizeof text);
    EXPECT_STREQ(text, "\nvexrun terminated since a signal was raised.\n");
    // Too long for the buffer. The result is again the general text, not a truncated one.
    std::string longName(2000, 'm');
    runtimeEnvironment.modelName = longName.c_str();
    formatFatalSignalText(2, text, sizeof text);
    EXPECT_STREQ(text, "\nvexrun terminated since a signal was raised.\n");
    // The shared message buffer still holds its default, so the formatter leaves it alone and
    // writes to the buffer it is given.
    EXPECT_STREQ(messageBuffer, "No message.");
}

TEST(StatusFiles, WrittenByRenameNeverThroughALink) {
    std::string directory = temporaryDirectory();
    ASSERT_EQ(chdir(directory.c_str()), 0);
    FILE* victim = fopen("victim", "w");
    fputs("keep", victim);
    fclose(victim);
    // The link makes the two ways of writing distinguishable: opening "status." would change
    // victim, while a rename replaces the link itself.
    ASSERT_EQ(symlink("victim", "status."), 0);
    const int32_t success = 1;
    writeStatusFiles(&success);
    EXPECT_EQ(readFile("victim"), "keep");
    EXPECT_EQ(readFile("status."), "Finished\n\n");
    EXPECT_EQ(readFile("success."), "Finished\n\n");
    struct stat info;
    // lstat looks at the entry itself. With stat, a remaining link to a regular file would pass
    // the check.
    ASSERT_EQ(lstat("status.", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A second writer replaces the file whole.
    EXPECT_EQ(writeStatusFile("status.", "Failed\n"), 1);
    EXPECT_EQ(readFile("status."), "Failed\n\n");
    // A name too long for the temporary name is refused; a folder that
    // cannot be written gives 0 after its attempts.
    EXPECT_EQ(writeStatusFile(std::string(600, 'n').c_str(), "x"), 0);
    EXPECT_EQ(writeStatusFile("no-such-folder/status.", "x"), 0);
    // Nothing but the files themselves is left behind.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 3"), 0);
}

struct StatisticsCase {
    const char* name;
    int32_t status;
    std::string expected;
};

// Takes one environment through the report's stages: status 0 announces the start, 1 a successful
// end, 2 an early end and 3 a probe during the run. The calls build on each other, since status 0
// sets the time mark and later calls add pending counts to the totals.
TEST(Statistics, TextsForEachStatus) {
    setUpChannel();
    SimulatorEnvironment& e = simulatorEnvironment;
    e = SimulatorEnvironment{};
    e.startTime = 0.25;
    e.methodName = "dassl";
    // The 120 trailing blanks must not reach the output, as the expected text closes the bracket
    // right after the name.
    std::string description = "Differential algebraic solver" + std::string(120, ' ');
    e.methodDescription = description.c_str();
    e.gridMode = 5;
    e.sharedMode = 2;
    e.memoryKey = 4711;
    // The start call stores this reading in statisticsMark; CPU times are measured from it.
    clockMilliseconds = 20000;
    int32_t status = 0;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText(),
              "\nIntegration started at T = 0.25 using integration method dassl\n(Differential "
              "algebraic solver)\n   Integration runs forever under control of\n   realtime "
              "interface (grid = 5)\n   Process communication takes place via shared memory "
              "(memkey = 4711)\n");
    EXPECT_EQ(statisticsMark, 20000.0);
    EXPECT_EQ(e.statisticsStarted, 1);
    e.gridMode = 4;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText(),
              "\nIntegration started at T = 0.25 using integration method dassl\n"
              "(Differential algebraic solver)\n   Integration runs forever under "
              "control of model (grid = 4)\n");
    // Sharing mode 2 was covered by the first call. These two modes have texts of their own under
    // the same grid mode.
    for (int32_t shared : {0, 1}) {
        e.gridMode = 5;
        e.sharedMode = shared;
        runStatisticsPrint(&status);
        std::string text = channelText();
        EXPECT_NE(
            text.find(shared == 0
                          ? "   There is no process communication/shared memory (shared = 0)\n"
                          : "   Using hardware clock, but no process communication (shared = 1)\n"),
            std::string::npos);
    }

    e.gridMode = 0;
    // An early end prints the time with three significant digits as 1.23; a successful end and a
    // probe print it in full.
    e.currentTime = 1.23456789;
    e.resultPoints = 501;
    // 500 intervals give 501 grid points, and 2.5 s over 500 intervals is 5 ms each.
    e.gridIntervals = 500;
    e.steps = 30;
    // Pending counts are added to the totals when printed: 30 + 10 = 40 steps, 100 + 5 = 105
    // crossing and 12 + 1 = 13 Jacobian evaluations.
    e.pendingSteps = 10;
    e.residualEvaluations = 812;
    e.crossingEvaluations = 100;
    e.pendingCrossingEvaluations = 5;
    e.jacobianEvaluations = 12;
    e.pendingJacobianEvaluations = 1;
    e.stateEvents = 5;
    e.modelTimeEvents = 4;
    e.inputTimeEvents = 1;
    e.stepEvents = 2;
    e.minimumStep = 1e-7;
    e.maximumStep = 0.05;
    e.maximumOrder = 4;
    // The Jacobian and H-evaluation lines appear while these two counts are set; the probe below
    // clears both and loses both lines.
    e.stateCount = 2;
    e.crossingCount = 1;
    e.nodeName = "host7";
    // 22,500 - 20,000 = 2,500 ms since the mark, which prints as 2.5 seconds.
    clockMilliseconds = 22500;
    std::string counts =
        "   Number of result points       : 501\n"
        "   Number of GRID   points       : 501\n"
        "   Number of (successful) steps  : 40\n"
        "   Number of F-evaluations       : 812\n"
        "   Number of H-evaluations       : 105\n"
        "   Number of Jacobian-evaluations: 13\n"
        "   Number of (model) time events : 4\n"
        "   Number of (U) time events     : 1\n"
        "   Number of state    events     : 5\n"
        "   Number of step     events     : 2\n"
        "   Minimum integration stepsize  : 1e-07\n"
        "   Maximum integration stepsize  : 0.05\n"
        "   Maximum integration order     : 4\n";
    std::string cpu =
        "   CPU-time for integration      : 2.5 seconds on node host7\n"
        "   CPU-time for one GRID interval: 5 milli-seconds\n";
    status = 2;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText(),
              "Integration terminated before reaching \"StopTime\" at T = 1.23\n"
              "  WARNING: You have many state events. It might be due to chattering.\n"
              "  Enable logging of event in Simulation/Setup/Debug/Events during simulation\n" +
                  cpu + counts);
    EXPECT_EQ(e.runStatus, 2);
    EXPECT_EQ(e.cpuTime, 2.5);
    // Cleared once added, so the later reports still show 40 steps and not 50.
    EXPECT_EQ(e.pendingSteps, 0);

    // One warning is printed at a time, state events first. Removing them lets the time-event
    // warning through, and removing the model's time events further down lets the input-event
    // warning through.
    e.stateEvents = 0;
    status = 1;
    runStatisticsPrint(&status);
    std::string text = channelText();
    EXPECT_EQ(text.find("Integration terminated successfully at T = 1.23456789\n"
                        "  WARNING: You have many time events. This is probably due to fast "
                        "sampling.\n  Enable logging of event in Simulation/Setup/Debug/Events "
                        "during simulation\n   CPU-time"),
              0u);
    EXPECT_EQ(e.runStatus, 1);

    e.modelTimeEvents = 0;
    e.inputTimeEvents = 4;
    // This name stands for no node, so the CPU line ends after the seconds. With no grid intervals
    // the line for one interval is left out as well.
    e.nodeName = "++++";
    e.gridIntervals = 0;
    e.stateCount = 0;
    e.crossingCount = 0;
    status = 3;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText(),
              "Integration status probed at T = 1.23456789\n"
              "  WARNING: You have many input events. This is probably due to fast sampling of "
              "input.\n  If you have smooth input please contact Feltrane.\n"
              "   CPU-time for integration      : 2.5 seconds\n"
              "   Number of result points       : 501\n"
              "   Number of GRID   points       : 1\n"
              "   Number of (successful) steps  : 40\n"
              "   Number of F-evaluations       : 812\n"
              "   Number of (model) time events : 0\n"
              "   Number of (U) time events     : 4\n"
              "   Number of state    events     : 0\n"
              "   Number of step     events     : 2\n"
              "   Minimum integration stepsize  : 1e-07\n"
              "   Maximum integration stepsize  : 0.05\n"
              "   Maximum integration order     : 4\n");
    // During a probe the advice names the prompt's log command; the report at the end of a run
    // names the setup menu.
    e.stateEvents = 9;
    runStatisticsPrint(&status);
    EXPECT_NE(channelText().find("  WARNING: You have many state events. It might be due to "
                                 "chattering.\n  Enable logging of events by pressing ctrl-c "
                                 "twice and then: log event true\ncontinue\n"),
              std::string::npos);
    // With the time-event warning switched off, neither time nor input
    // events are warned about.
    e.stateEvents = 0;
    e.timeEventWarningOff = 1;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText().find("WARNING"), std::string::npos);
    // At most 20 steps: no warnings.
    e.timeEventWarningOff = 0;
    // Step count and event count are equal here, so it is the low number of steps that keeps the
    // warning away.
    e.steps = 20;
    e.stateEvents = 20;
    runStatisticsPrint(&status);
    EXPECT_EQ(channelText().find("WARNING"), std::string::npos);
    // The environment still points at the local description text, so it is cleared before that
    // text is destroyed.
    e = SimulatorEnvironment{};
}

TEST(Statistics, ComponentTableAndProfiling) {
    setUpChannel();
    SimulatorEnvironment& e = simulatorEnvironment;
    e = SimulatorEnvironment{};
    // One row per component, one column per kind of count. The row of zeros is left out of the
    // table, but the others keep their numbers, so the last one is printed as 3.
    int32_t counts[3][3] = {{12, 0, 3}, {0, 0, 0}, {1, 250, 0}};
    const char* names[3] = {"pipe.T", "unused", "tank.level"};
    e.componentCounts = counts;
    e.componentNames = names;
    e.componentCount = 3;
    simulationInfo[simFlagWord] = 0x8000;
    startCapture();
    componentStatisticsPrint();
    EXPECT_EQ(channelText(),
              "  Limit stepsize, Dominate error, Exceeds 10% of error Component "
              "(#number)\n");
    // The message core doubles "#" for the host's logger.
    EXPECT_EQ(capturedTexts(), (std::vector<std::string>{"  12   0 3 pipe.T (##  1) ",
                                                         "   1 250 0 tank.level (##  3) "}));
    // Without this flag bit the table is not printed at all.
    simulationInfo[simFlagWord] = 0;
    startCapture();
    componentStatisticsPrint();
    EXPECT_TRUE(capturedTexts().empty());
    EXPECT_EQ(componentName(2), std::string("tank.level"));
    // The index starts at 0, so 3 is one past the end and gives an empty name.
    EXPECT_EQ(componentName(3), std::string(""));
    resetComponentStatistics();
    EXPECT_EQ(counts[2][1], 0);

    // Name, calls, then total, shortest and longest time in seconds. The overhead of 1,000 us per
    // call is subtracted: equations has 0.010 - 4 * 0.001 = 0.006 s in total and 0.006 / 4 = 1,500
    // us on average, with limits of 1,000 and 3,000 us. The block without calls is left out, yet
    // the numbering keeps its place. Names are cut to 16 characters.
    BlockProfile blocks[3] = {{"equations", 4, 0.010, 0.002, 0.004},
                              {"never", 0, 0.0, 0.0, 0.0},
                              {"a_rather_long_block_name", 2, 0.003, 0.001, 0.002}};
    e.blocks = blocks;
    e.blockCount = 3;
    const char header[] =
        "\nProfiling information for the blocks.\nEstimated overhead per call     1000.00[us] "
        "total        0.006[s]\nthe estimated overhead has been subtracted below.\nName of "
        "block   , Block, Total CPU[s], Mean[us]    ( Min[us]    to Max[us]    ),   Called\n";
    for (int32_t right : {0, 1}) {
        profileNameRightAligned = right;
        clockMilliseconds = 30000;
        int32_t status = 3;
        runStatisticsPrint(&status);
        std::string text = channelText();
        size_t at = text.find("\nProfiling");
        ASSERT_NE(at, std::string::npos);
        // Compares from the heading to the end of the output, so the profile must be the last part
        // of the report.
        EXPECT_EQ(text.substr(at),
                  header +
                      std::string(right ? "       equations:     0,        0.006,     1500.00 "
                                        : "equations       :     0,        0.006,     1500.00 ") +
                      "(    1000.00 to     3000.00),        4\n" +
                      "a_rather_long_bl:     2,        0.001,      500.00 (       0.00 to "
                      "    1000.00),        2\n");
    }
    profileNameRightAligned = 0;
    e = SimulatorEnvironment{};
}

TEST(RunResources, ReleaseFreesBuffersAndClosesTheResultFile) {
    setUpChannel();
    SimulatorEnvironment& e = simulatorEnvironment;
    e = SimulatorEnvironment{};
    e.runBuffers[0] = malloc(16);
    e.runBuffers[1] = malloc(32);
    // Static so that the close function, a lambda without captures, can use them.
    static int closes = 0;
    static int fail = 0;
    int fileToken = 0;
    // Stands in for an open file: the close function ignores the pointer, so a valid address is
    // enough.
    e.resultFile = &fileToken;
    e.closeResultFile = [](void*) -> int32_t {
        ++closes;
        return fail;
    };
    releaseRunResources();
    EXPECT_EQ(e.runBuffers[0], nullptr);
    EXPECT_EQ(e.runBuffers[1], nullptr);
    // The pointers are cleared on release, so a repeated call frees and closes nothing twice.
    EXPECT_EQ(e.resultFile, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(channelText(), "");
    // A nonzero result from the close function is reported as an error on the channel.
    fail = 1;
    e.resultFile = &fileToken;
    releaseRunResources();
    EXPECT_EQ(channelText(), std::string(errorHeader) + "No message.\n");
    // The handle was cleared even though closing failed, so this call does not try again and the
    // number of closes stays at 2.
    releaseRunResources();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(simulatorModelName(), std::string("Plant"));
    EXPECT_EQ(currentEnvironment(), &simulatorEnvironment);
    e = SimulatorEnvironment{};
}

}  // namespace

namespace {

// The root is x = 1, since 1 + 1 - 2 = 0, and the slope is at least 1 everywhere, so the iteration
// has one real solution to find.
int32_t cubicResiduals(void*, const double* x, double* f, double* fjac, int32_t jacobian) {
    f[0] = x[0] * x[0] * x[0] + x[0] - 2.0;
    if (jacobian) fjac[0] = 3.0 * x[0] * x[0] + 1.0;
    return 0;
}

// A solve that the prompt's "s" stops, against one that nobody interrupts.
int32_t solveCubic(double* x, int32_t* QiErr) {
    static double f[1], fjac[1], work[28];
    static int32_t iwork[21], evalCounts[1], jacobianCounts[1];
    // Both are changed through the call record, so they start afresh for each solve; info then
    // carries the outcome back to the test.
    int32_t status = nlStartWithJacobian;
    int32_t info = nlInProgress;
    const char* const names[1] = {"z"};
    NonlinearSystemCall call = {
        &status, 1, 1, x, f,   fjac,       1e-10,          1e-12, &info, work,    28,
        iwork,   0, 0, 1, 0.0, evalCounts, jacobianCounts, 1,     names, nullptr, QiErr};
    nonlinearSystemLoop(&call, cubicResiduals, nullptr);
    return info;
}

TEST(Prompt, StopInsideTheSolverEndsTheSolveWithItsDiagnostics) {
    setUpChannel();
    simulatorEnvironment.consoleInteractive = 1;
    solverInterruptQuery = solverInterruptHook;
    double x[1] = {0.1};
    int32_t QiErr = 0;
    // No interrupt is waiting, so the installed hook must neither disturb the solve nor print
    // anything.
    EXPECT_EQ(solveCubic(x, &QiErr), nlConverged);
    EXPECT_EQ(QiErr, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-9);
    EXPECT_EQ(channelText(), "");

    promptInput = inputOf("s\n");
    clockMilliseconds = 100;
    onInterrupt(SIGINT);
    // Both interrupts arrive before the solve starts, so the first question to the hook, at 0
    // evaluations, finds a double press and reads the "s".
    onInterrupt(SIGINT);
    // The first solve left x at the root; starting again from 0.1 gives the second one real work
    // to stop.
    x[0] = 0.1;
    startCapture();
    EXPECT_EQ(solveCubic(x, &QiErr), nlNoProgress);
    EXPECT_NE(QiErr, 0);
    std::string text = channelText();
    EXPECT_EQ(text.find("\n\nIn non-linear solver after 0 function evaluations:\n"), 0u) << text;
    EXPECT_NE(text.find(commandLines), std::string::npos);
    EXPECT_FALSE(capturedTexts().empty());
    // The hook is global and would otherwise be asked by solves in later tests.
    solverInterruptQuery = nullptr;
    fclose(promptInput);
    promptInput = nullptr;
}

}  // namespace
