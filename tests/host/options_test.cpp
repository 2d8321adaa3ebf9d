/*
 * Checks how the host turns command-line arguments into an Options object, without running an FMU.
 * Accepted lines are paired with a function that inspects the parsed result, while refused lines
 * need only a false return and a non-empty error text. Two further tests pin the exact wording of
 * messages, and the last one calls the number readers directly. Both tables use a fresh Options
 * and error string per row, so no row can lean on an earlier one.
 */
#include <gtest/gtest.h>

#include "options.h"

using fmuhost::InterfaceType;
using fmuhost::Options;
using fmuhost::parseOptions;
using fmuhost::SolverType;

namespace {

struct GoodCase {
    std::vector<std::string> args;
    // A plain function pointer, so the lambdas in the table cannot capture: the expected values
    // stand inside the check itself.
    void (*check)(const Options&);
};

TEST(HostOptions, AcceptedCommandLines) {
    // Two rows hold rules that are easy to miss: --help is accepted without an FMU path, and a
    // repeated --solver keeps the later value, so euler followed by cvode gives Cvode.
    const GoodCase cases[] = {
        {{"m.fmu"},
         [](const Options& o) {
             EXPECT_EQ(o.fmuPath, "m.fmu");
             EXPECT_FALSE(o.hasStartTime);
             EXPECT_FALSE(o.hasStopTime);
             EXPECT_FALSE(o.hasOutputInterval);
             EXPECT_EQ(o.interfaceType, InterfaceType::Default);
             EXPECT_EQ(o.solver, SolverType::Cvode);
             EXPECT_FALSE(o.logging);
             EXPECT_EQ(o.maxUnpackedMiB, 1024u);
         }},
        {{"m", "--max-unpacked-size", "4096"},
         [](const Options& o) { EXPECT_EQ(o.maxUnpackedMiB, 4096u); }},
        {{"--start-time", "-1.5", "--stop-time=2e1", "m.fmu"},
         [](const Options& o) {
             // The argument after --start-time is taken as its value even though it begins with a
             // dash. The joined form works too: --stop-time=2e1 reads as 20.
             EXPECT_TRUE(o.hasStartTime);
             EXPECT_EQ(o.startTime, -1.5);
             EXPECT_EQ(o.stopTime, 20.0);
         }},
        {{"m", "--output-interval", "0.25", "--tolerance", "1e-6"},
         [](const Options& o) {
             EXPECT_EQ(o.outputInterval, 0.25);
             EXPECT_EQ(o.tolerance, 1e-6);
         }},
        {{"m", "--start-value", "T1=20", "--start-value=p=2", "--start-value", "s="},
         [](const Options& o) {
             // Stops this check before the indexing below if the count is wrong. In
             // --start-value=p=2 the first equals sign ends the option and the second splits p
             // from 2; "s=" gives an empty value, whereas "=3" is refused further down.
             ASSERT_EQ(o.startValues.size(), 3u);
             EXPECT_EQ(o.startValues[0].name, "T1");
             EXPECT_EQ(o.startValues[0].value, "20");
             EXPECT_EQ(o.startValues[1].name, "p");
             EXPECT_EQ(o.startValues[1].value, "2");
             EXPECT_EQ(o.startValues[2].value, "");
         }},
        {{"m", "--interface-type", "me", "--log"},
         [](const Options& o) {
             EXPECT_EQ(o.interfaceType, InterfaceType::ModelExchange);
             EXPECT_TRUE(o.logging);
         }},
        {{"m", "--interface-type=cs"},
         [](const Options& o) { EXPECT_EQ(o.interfaceType, InterfaceType::CoSimulation); }},
        {{"m", "--output-variables", "a,b.c,d[1]", "--input-file", "in.csv", "--output-file",
          "o.csv"},
         [](const Options& o) {
             EXPECT_EQ(o.outputVariables, (std::vector<std::string>{"a", "b.c", "d[1]"}));
             EXPECT_EQ(o.inputFile, "in.csv");
             EXPECT_EQ(o.outputFile, "o.csv");
         }},
        {{"m", "--solver", "euler"},
         [](const Options& o) { EXPECT_EQ(o.solver, SolverType::Euler); }},
        {{"m", "--solver", "euler", "--solver=cvode"},
         [](const Options& o) { EXPECT_EQ(o.solver, SolverType::Cvode); }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
    };
    for (const GoodCase& c : cases) {
        Options options;
        std::string error;
        // A row that fails to parse ends the test, as its options would mean nothing to the check.
        // The message prints args[0], so a row needs at least one argument.
        ASSERT_TRUE(parseOptions(c.args, options, error)) << c.args[0] << ": " << error;
        c.check(options);
    }
}

TEST(HostOptions, RefusedCommandLines) {
    // Malformed numbers fail in different ways: 1x has trailing text, 1e999 overflows a double,
    // and nan and inf are not finite. In the last row both times are well formed, but the start of
    // 2 lies after the stop of 1.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--stop-time", "1"},
        {"m", "--stop-time"},
        {"m", "--stop-time", "abc"},
        {"m", "--stop-time", "1x"},
        {"m", "--stop-time", "nan"},
        {"m", "--stop-time", "inf"},
        {"m", "--stop-time", "1e999"},
        {"m", "--output-interval", "0"},
        {"m", "--output-interval", "-1"},
        {"m", "--tolerance", "0"},
        {"m", "--start-value", "noequals"},
        {"m", "--start-value", "=3"},
        {"m", "--interface-type", "both"},
        {"m", "--solver"},
        {"m", "--solver", "Euler"},
        {"m", "--solver="},
        {"m", "--output-variables", "a,,b"},
        {"m", "--frobnicate"},
        {"m", "-x"},
        {"m", "n"},
        {"m", "--log=yes"},
        {"m", "--start-time", "2", "--stop-time", "1"},
    };
    for (const std::vector<std::string>& args : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(parseOptions(args, options, error))
            << (args.empty() ? std::string("(none)") : args.back());
        // The string was empty before the call, so text here must come from this refusal.
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostOptions, SolverMessage) {
    Options options;
    std::string error;
    EXPECT_FALSE(parseOptions({"m", "--solver", "rk4"}, options, error));
    EXPECT_EQ(error, "--solver must be euler or cvode, got 'rk4'");
    // Reuses the error string from the call above, so the parser must replace the old text rather
    // than append to it.
    EXPECT_FALSE(parseOptions({"m", "--solver"}, options, error));
    EXPECT_EQ(error, "missing value for --solver");
}

TEST(HostOptions, UnpackLimitMessage) {
    Options options;
    std::string error;
    // 3000000000 is a whole number but exceeds 2147483647, the largest signed 32-bit value, and
    // gets the same message as the malformed ones.
    for (const char* value : {"0", "-1", "1.5", "2G", "3000000000"}) {
        EXPECT_FALSE(parseOptions({"m", "--max-unpacked-size", value}, options, error));
        EXPECT_EQ(error,
                  std::string("--max-unpacked-size must be a positive number of MiB, got '") +
                      value + "'");
    }
}

TEST(HostOptions, StrictNumbers) {
    double d = 0.0;
    EXPECT_TRUE(fmuhost::readDouble("0.1", d) == fmuhost::NumberText::Finite);
    EXPECT_EQ(d, 0.1);
    EXPECT_FALSE(fmuhost::readDouble("", d) == fmuhost::NumberText::Finite);
    EXPECT_FALSE(fmuhost::readDouble(" ", d) == fmuhost::NumberText::Finite);
    EXPECT_FALSE(fmuhost::readDouble("1 2", d) == fmuhost::NumberText::Finite);
    int i = 0;
    EXPECT_TRUE(fmuhost::parseInt32("-2147483648", i));
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would work in a wider type.
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_FALSE(fmuhost::parseInt32("2147483648", i));
    EXPECT_FALSE(fmuhost::parseInt32("1.0", i));
}

}  // namespace
