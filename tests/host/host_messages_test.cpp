// The host's own messages, byte for byte: texts from the command line, the
// model description or the archive show control bytes as \xHH, an unknown
// option is named as such; and a header of many columns, or a description
// of many variables, is checked in time proportional to its length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "csv.h"
#include "host.h"
#include "model_description.h"
#include "options.h"
#include "scratch_folder.h"

namespace {

class HostMessages : public ::testing::Test {
protected:
    hosttest::ScratchFolder folder_{"host_messages"};
    const std::string dir_ = folder_.path();
    const std::string out_ = dir_ + "/out.csv";
};

struct MessageCase {
    std::vector<std::string> args;
    int status;
    // What stderr holds, before the line that points to --help for status 2.
    std::string line;
};

TEST_F(HostMessages, ShowControlBytesEscapedAndNameUnknownOptions) {
    const std::string fake = HOST_FAKE_DIR;
    const std::string described = hosttest::copyWithDescriptionEdit(
        fake, dir_ + "/fmu", "fmiVersion=\"2.0\"", "fmiVersion=\"2.0&#x1;\"");
    const std::vector<MessageCase> cases = {
        {{fake, "--bogus"}, 2, "fmuhost: error: unknown option: --bogus"},
        {{"--frobnicate", fake}, 2, "fmuhost: error: unknown option: --frobnicate"},
        {{fake, "--stop-time", std::string("1\x02", 2)},
         2,
         "fmuhost: error: invalid number for --stop-time: '1\\x02'"},
        {{fake, "--solver", "eu\tler"},
         2,
         "fmuhost: error: --solver must be euler or cvode, got 'eu\\x09ler'"},
        {{fake, "--start-value",
          "a\x01"
          "b=1",
          "--output-file", out_},
         1,
         "fmuhost: error: --start-value: the model has no variable a\\x01b"},
        {{fake, "--output-variables", "y\x1b[31m", "--output-file", out_},
         1,
         "fmuhost: error: --output-variables: the model has no variable y\\x1b[31m"},
        {{described, "--output-file", out_},
         1,
         "fmuhost: error: the FMU has fmiVersion '2.0\\x01', a form fmuhost does not run; it "
         "runs FMI 2.0 FMUs in the release-candidate forms (libraries that export "
         "fmiInstantiate) and FMI 1.0 FMUs (libraries that export fmiInstantiateModel or "
         "fmiInstantiateSlave prefixed with the model identifier)"},
        {{dir_ + "/no\nsuch.fmu", "--output-file", out_},
         1,
         "fmuhost: error: cannot open " + dir_ + "/no\\x0asuch.fmu: No such file or directory"},
    };
    for (const MessageCase& c : cases) {
        ::testing::internal::CaptureStderr();
        const int status = fmuhost::runHost(c.args);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.line;
        const std::string hint = c.status == 2 ? "fmuhost: --help lists the options\n" : "";
        EXPECT_EQ(errors, c.line + "\n" + hint);
    }
}

const std::string helpHint = "fmuhost: --help lists the options\n";

// Each case's stderr and status; with status 2 the line that points to
// --help follows the error's.
void expectMessages(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        ::testing::internal::CaptureStderr();
        const int status = fmuhost::runHost(c.args);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.line;
        const std::string end = c.line.empty() ? "" : "\n";
        EXPECT_EQ(errors, c.line + end + (c.status == 2 ? helpHint : ""));
    }
}

// An option's error takes two lines: its own and one that points to
// --help, which prints the options on stdout. An empty file name is such an
// error, and nothing is written in its place.
TEST_F(HostMessages, AnOptionErrorTakesTwoLinesAndAnEmptyFileNameIsOne) {
    const std::string fake = HOST_FAKE_DIR;
    const std::string work = dir_ + "/work";
    std::filesystem::create_directory(work);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    const std::vector<MessageCase> cases = {
        {{fake, "--stop-time", "nan"}, 2, "fmuhost: error: invalid number for --stop-time: 'nan'"},
        {{fake, "--output-file", ""}, 2, "fmuhost: error: empty file name for --output-file"},
        {{fake, "--output-file="}, 2, "fmuhost: error: empty file name for --output-file"},
        {{fake, "--input-file", "", "--output-file", out_},
         2,
         "fmuhost: error: empty file name for --input-file"},
        {{"", "--output-file", out_}, 2, "fmuhost: error: empty FMU path"},
        {{fake, "-x"}, 2, "fmuhost: error: unknown option: -x"},
    };
    expectMessages(cases);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_FALSE(std::filesystem::exists(out_));

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fmuhost::runHost({"--help"}), 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), fmuhost::usageText());
    EXPECT_EQ(errors, "");
}

// Numbers as strtod reads them, subnormals and those that round to zero
// among them, from the command line, start values and the input file;
// only one beyond the largest double is refused, and said to be.
TEST_F(HostMessages, OnlyNumbersBeyondTheLargestDoubleAreRefused) {
    const std::string fake = HOST_FAKE_DIR;
    const std::string tiny = dir_ + "/tiny.csv";
    const std::string huge = dir_ + "/huge.csv";
    std::ofstream(tiny) << "time,u\n0,5e-324\n1,1e-400\n";
    std::ofstream(huge) << "time,u\n0,1\n1,1e999\n";
    const std::vector<MessageCase> cases = {
        {{fake, "--start-value", "k=1e-310", "--output-file", out_}, 0, ""},
        {{fake, "--start-value", "k=5e-324", "--start-value", "failTime=1e-400", "--output-file",
          out_},
         0,
         ""},
        {{fake, "--start-time", "1e-310", "--output-file", out_}, 0, ""},
        {{fake, "--input-file", tiny, "--output-file", out_}, 0, ""},
        {{fake, "--start-value", "k=1e999", "--output-file", out_},
         1,
         "fmuhost: error: start value of k: Real value '1e999' for k is out of the range of a "
         "double"},
        {{fake, "--input-file", huge, "--output-file", out_},
         1,
         "fmuhost: error: " + huge + ": line 3: '1e999' is out of the range of a double"},
        {{fake, "--stop-time", "-1e999"},
         2,
         "fmuhost: error: --stop-time: '-1e999' is out of the range of a double"},
    };
    expectMessages(cases);
}

// Names from the command line, the input file and the model description
// are quoted shortened, as field texts are: a long one does not flood the
// line.
TEST_F(HostMessages, LongNamesAreShortened) {
    const std::string fake = HOST_FAKE_DIR;
    const std::string name(60000, 'v');
    const std::string shown = std::string(37, 'v') + "...";
    const std::string unknown = dir_ + "/unknown.csv";
    const std::string twice = dir_ + "/twice.csv";
    std::ofstream(unknown) << "time," << name << "\n0,1\n";
    std::ofstream(twice) << "time," << name << "," << name << "\n0,1,2\n";
    const std::vector<MessageCase> cases = {
        {{fake, "--output-variables", name, "--output-file", out_},
         1,
         "fmuhost: error: --output-variables: the model has no variable " + shown},
        {{fake, "--start-value", name + "=1", "--output-file", out_},
         1,
         "fmuhost: error: --start-value: the model has no variable " + shown},
        {{fake, "--input-file", unknown, "--output-file", out_},
         1,
         "fmuhost: error: " + unknown + ": the model has no variable " + shown},
        {{fake, "--input-file", twice, "--output-file", out_},
         1,
         "fmuhost: error: " + twice + ": line 1: column " + shown + " appears twice"},
        {{fake, "--solver", name},
         2,
         "fmuhost: error: --solver must be euler or cvode, got '" + shown + "'"},
        {{fake, "--" + name}, 2, "fmuhost: error: unknown option: --" + shown.substr(2)},
    };
    expectMessages(cases);

    const std::string variable = "<ScalarVariable name=\"" + name + "\" valueReference=\"0\">";
    const struct {
        std::string variables;
        std::string error;
    } descriptions[] = {
        {variable + "<Real/></ScalarVariable>" + variable + "<Real/></ScalarVariable>",
         "variable " + shown + " appears twice"},
        {variable + "</ScalarVariable>", "variable " + shown + " has no type element"},
    };
    for (const auto& d : descriptions) {
        fmuhost::ModelDescription description;
        std::string error;
        EXPECT_FALSE(fmuhost::parseModelDescription(
            "<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\"><CoSimulation "
            "modelIdentifier=\"m\"/><ModelVariables>" +
                d.variables + "</ModelVariables></fmiModelDescription>",
            description, error));
        EXPECT_EQ(error, d.error);
    }
}

// A run ended by a failed call of the FMU points to --log, once and only
// without it: the model's messages of status OK, which may say why, are
// then held back. Other failures do not.
TEST_F(HostMessages, AFailedCallPointsToTheLogOnceAndOnlyWithoutIt) {
    const std::string fake = HOST_FAKE_DIR;
    const std::string wrongGuid =
        hosttest::copyWithDescriptionEdit(fake, dir_ + "/guid", "{3c1f", "{4c1f");
    // An output whose value the FMI 1.0 fake cannot give.
    const std::string unknownOutput = hosttest::copyWithDescriptionEdit(
        HOST_FAKE1_CS_DIR, dir_ + "/one", "valueReference=\"9\"", "valueReference=\"99\"");
    const std::string hint = "fmuhost: --log shows the model's own messages, which may say why\n";
    const std::string rows = "fmuhost: the rows up to t = 0.5 are in " + out_ + "\n";
    const std::string failure = "[error] HostFake: fake failure at t (0.5)\n";
    const std::vector<MessageCase> cases = {
        {{fake, "--start-value", "failTime=0.5"},
         1,
         failure + "fmuhost: error: fmiDoStep answered error at t = 0.5\n" + hint + rows},
        {{fake, "--start-value", "failTime=0.5", "--log", "--stop-time", "0.6", "--output-interval",
          "0.1"},
         1,
         "[ok] HostFake: instantiated; k is (1)\n" + failure +
             "fmuhost: error: fmiDoStep answered error at t = 0.5\n" + rows},
        {{fake, "--interface-type", "me", "--solver", "euler", "--start-value", "failTime=0.5"},
         1,
         failure + "fmuhost: error: fmiGetDerivatives answered error\n" + hint + rows},
        // CVODE calls the derivatives again after the failure.
        {{fake, "--interface-type", "me", "--start-value", "failTime=0.5"},
         1,
         "[error] HostFake: fake failure at t (0.554777)\nfmuhost: error: fmiGetDerivatives "
         "answered error (CVODE: CVode failed with CV_RHSFUNC_FAIL at t = 0.497813921685733)\n" +
             hint + "fmuhost: the rows up to t = 0.496 are in " + out_ + "\n"},
        {{wrongGuid}, 1, "fmuhost: error: fmiInstantiate failed\n" + hint},
        {{unknownOutput, "--output-variables", "tState"},
         1,
         "[error] HostFakeOne: cannot get 99\nfmuhost: error: fmiGetReal answered error\n" + hint},
        {{fake, "--start-value", "k=abc"},
         1,
         "fmuhost: error: start value of k: invalid Real value 'abc' for k\n"},
    };
    for (const MessageCase& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--output-file");
        args.push_back(out_);
        ::testing::internal::CaptureStderr();
        const int status = fmuhost::runHost(args);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.line;
        EXPECT_EQ(errors, c.line) << c.args[0];
    }
}

// A header of names c0, c1, ... (and the given last one), with one row.
std::string wideTable(std::size_t columns, const std::string& last) {
    std::string text = "time";
    for (std::size_t i = 1; i + 1 < columns; ++i) {
        text += ",c" + std::to_string(i);
    }
    text += "," + last + "\n0";
    for (std::size_t i = 1; i < columns; ++i) {
        text += ",1";
    }
    return text + "\n";
}

// The check in a child with a bound on its CPU time; false when the child
// ran out of it or the check failed. The caller builds the input before, so
// that only the check is timed; a child that runs out says what it used.
bool withinCpuSeconds(rlim_t seconds, const std::function<bool()>& check) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        struct rlimit cpu;
        cpu.rlim_cur = seconds;
        cpu.rlim_max = seconds + 1;
        setrlimit(RLIMIT_CPU, &cpu);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the check ran out of its " << seconds << " s of CPU time (signal "
                      << WTERMSIG(status) << ", " << used << " s used)";
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// parseCsv of text gives the columns of one row, or the error.
bool parsesAs(const std::string& text, const std::string& expectedError,
              std::size_t expectedColumns) {
    fmuhost::CsvTable table;
    std::string error;
    const bool parsed = fmuhost::parseCsv(text, table, error);
    const bool expected = expectedError.empty()
                              ? parsed && table.columns.size() == expectedColumns &&
                                    table.rows.size() == 1 &&
                                    table.rows[0].size() == expectedColumns
                              : !parsed && error == expectedError;
    if (!expected) {
        std::fprintf(stderr, "parsed %d, %zu columns, error '%s'\n", parsed ? 1 : 0,
                     table.columns.size(), error.c_str());
    }
    return expected;
}

// 120,000 columns: a check that compares each name with those before it
// takes about 10 s of CPU here (7.2e9 comparisons), one that hashes them
// a few hundredths of a second. The bound lies far from both.
TEST(HostWideHeader, IsCheckedInLinearTime) {
    const std::size_t columns = 120000;
    const rlim_t seconds = 3;
    const std::string unique = wideTable(columns, "last");
    EXPECT_TRUE(withinCpuSeconds(seconds, [&] { return parsesAs(unique, "", columns); }));
    // The twin of the first name as the last: found at the end of the line.
    const std::string twin = wideTable(columns, "c1");
    EXPECT_TRUE(withinCpuSeconds(
        seconds, [&] { return parsesAs(twin, "line 1: column c1 appears twice", 0); }));
}

// A description of v0, v1, ... (and the given last name).
std::string largeDescription(std::size_t variables, const std::string& last) {
    std::string xml =
        "<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\">"
        "<CoSimulation modelIdentifier=\"m\"/><ModelVariables>";
    for (std::size_t i = 0; i < variables; ++i) {
        const std::string name = i + 1 < variables ? "v" + std::to_string(i) : last;
        xml += "<ScalarVariable name=\"" + name + "\" valueReference=\"" + std::to_string(i) +
               "\"><Real/></ScalarVariable>";
    }
    return xml + "</ModelVariables></fmiModelDescription>";
}

// Likewise the variables of a model description. A check of each name
// against those before it takes about 40 s of CPU here (150 s under the
// sanitizers), one that hashes them 0.2 s (0.5 s). The bound lies far from
// both, and a slow or loaded machine does not reach it.
TEST(HostLargeDescription, IsCheckedInLinearTime) {
    const std::size_t variables = 120000;
    const rlim_t seconds = 10;
    const std::string unique = largeDescription(variables, "last");
    EXPECT_TRUE(withinCpuSeconds(seconds, [&] {
        fmuhost::ModelDescription description;
        std::string error;
        const bool parsed = fmuhost::parseModelDescription(unique, description, error);
        const fmuhost::Variable* last = description.find("last");
        const fmuhost::Variable* first = description.find("v0");
        return parsed && description.variables.size() == variables && last != nullptr &&
               last->valueReference == variables - 1 && first != nullptr &&
               first->valueReference == 0 && description.find("v") == nullptr;
    }));
    const std::string twin = largeDescription(variables, "v1");
    EXPECT_TRUE(withinCpuSeconds(seconds, [&] {
        fmuhost::ModelDescription description;
        std::string error;
        return !fmuhost::parseModelDescription(twin, description, error) &&
               error == "variable v1 appears twice";
    }));
}

}  // namespace
