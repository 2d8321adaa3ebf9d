/*
 * Runs the host in process on small fake FMUs and checks its exit status, its messages and the CSV
 * file it writes. The fixture gives each test a scratch folder; run() hands an option list to the
 * host, result() reads the output file back, and last() picks the final value of a column, so the
 * checks on values follow a run. The expected numbers come from a closed form: y starts at 2 and
 * decays as 2 exp(-k t), or approaches 2u for a constant input u. The last test instead compares
 * two result files as text, with withColumn() building the expected one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv.h"
#include "host.h"
#include "scratch_folder.h"

namespace {

// googletest builds a fresh fixture object for each test, so dir_ and out_ are not shared between
// tests; several runs within one test do write to the same out_ unless told otherwise.
class HostRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_run_XXXXXX";
        // mkdtemp replaces the six X in place, so it needs a writable buffer rather than the
        // string's own constant text, with the terminator added by hand.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
        out_ = dir_ + "/out.csv";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The host is called as a function in this process, so the working directory, the environment
    // and a stderr capture set by a test act on it directly. The tests expect 0 for a complete
    // run, 1 for a failed one and 2 for an unknown option.
    int run(std::vector<std::string> args) { return fmuhost::runHost(args); }

    // Uses EXPECT because a fatal ASSERT needs a function that returns void. After a read that
    // fails the test goes on with whatever the table holds, which is why last() checks for rows.
    fmuhost::CsvTable result() {
        fmuhost::CsvTable table;
        std::string error;
        EXPECT_TRUE(fmuhost::readCsvFile(out_, table, error)) << error;
        return table;
    }

    double last(const fmuhost::CsvTable& table, const std::string& column) {
        const long index = table.columnIndex(column);
        EXPECT_GE(index, 0) << column;
        // NaN compares unequal to everything and lies within no tolerance, so a missing column or
        // an empty table also fails the caller's check instead of indexing out of bounds.
        if (index < 0 || table.rows.empty()) {
            return NAN;
        }
        return table.rows.back()[static_cast<std::size_t>(index)];
    }

    std::string dir_;
    std::string out_;
};

TEST_F(HostRun, CoSimulationOfTheFolderWithDefaults) {
    ASSERT_EQ(run({HOST_FAKE_DIR, "--output-file", out_}), 0);
    const fmuhost::CsvTable table = result();
    EXPECT_EQ(table.columns, (std::vector<std::string>{"time", "y", "events", "low"}));
    ASSERT_EQ(table.rows.size(), 501u);
    EXPECT_EQ(table.rows.front()[0], 0.0);
    EXPECT_EQ(table.rows.back()[0], 2.0);
    // 501 rows over 2 s are 0.004 apart, so row 250 falls on t = 1.
    EXPECT_NEAR(table.rows[250][0], 1.0, 1e-12);
    // The bound of 1e-12 leaves room for rounding but not for an integration error; the model
    // exchange runs below get wider bounds.
    EXPECT_NEAR(last(table, "y"), 2.0 * std::exp(-2.0), 1e-12);
    EXPECT_EQ(last(table, "low"), 1.0);
}

TEST_F(HostRun, ModelExchangeOfTheArchiveHandlesEvents) {
    ASSERT_EQ(run({HOST_FAKE_FMU, "--interface-type", "me", "--output-file", out_}), 0);
    const fmuhost::CsvTable table = result();
    ASSERT_EQ(table.rows.size(), 501u);
    // Explicit Euler with h = 0.004: global error about h t e^-t, 1.1e-3 here.
    EXPECT_NEAR(last(table, "y"), 2.0 * std::exp(-2.0), 1.5e-3);
    // One state event (x passes 0.5) and the time event at 0.75.
    EXPECT_EQ(last(table, "events"), 2.0);
    for (const std::vector<double>& row : table.rows) {
        // events counts up to 1 when x falls through 0.5 at ln 2 = 0.6931 and to 2 at 0.75. The
        // second event lies between the output points 0.748 and 0.752, so no row is ambiguous
        // there.
        const double expected = row[0] < 0.693 ? 0.0 : (row[0] < 0.75 ? 1.0 : 2.0);
        // The integrated x crosses 0.5 slightly off ln 2, so a row close to it may show either
        // count; the rows from 0.684 to 0.700 are left out.
        if (std::fabs(row[0] - std::log(2.0)) > 0.01) {
            EXPECT_EQ(row[2], expected) << "t = " << row[0];
        }
    }
}

TEST_F(HostRun, StartValuesTimesAndChosenColumns) {
    ASSERT_EQ(run({HOST_FAKE_DIR, "--start-value", "k=2", "--start-value", "label=wall",
                   "--start-time", "1", "--stop-time", "3", "--output-interval", "0.5",
                   "--output-variables", "y,k", "--output-file", out_}),
              0);
    const fmuhost::CsvTable table = result();
    EXPECT_EQ(table.columns, (std::vector<std::string>{"time", "y", "k"}));
    // From 1 to 3 in steps of 0.5 gives 1, 1.5, 2, 2.5 and 3, both ends included.
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(table.rows.front()[0], 1.0);
    // The decay counts from the start time, not from zero: k (3 - 1) = 4 in the exponent.
    EXPECT_NEAR(last(table, "y"), 2.0 * std::exp(-4.0), 1e-12);
    EXPECT_EQ(last(table, "k"), 2.0);
}

TEST_F(HostRun, InputFileDrivesTheInput) {
    const std::string inputs = dir_ + "/in.csv";
    std::ofstream(inputs) << "time,u\n0,3\n10,3\n";
    ASSERT_EQ(run({HOST_FAKE_DIR, "--input-file", inputs, "--output-file", out_}), 0);
    // With u = 3, x moves from 1 towards 3, so x(2) = 3 - 2 exp(-2) = 2.729 and y is twice that,
    // 5.459. Without the input y would end at 0.271.
    EXPECT_NEAR(last(result(), "y"), 2.0 * (3.0 - 2.0 * std::exp(-2.0)), 1e-12);

    ASSERT_EQ(run({HOST_FAKE_DIR, "--interface-type", "me", "--input-file", inputs, "--output-file",
                   out_}),
              0);
    EXPECT_NEAR(last(result(), "y"), 2.0 * (3.0 - 2.0 * std::exp(-2.0)), 1e-2);
}

TEST_F(HostRun, DefaultOutputFileIsNamedAfterTheModel) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const int status = run({HOST_FAKE_DIR, "--stop-time", "0.1"});
    // Restored before the ASSERT, which would leave the function on failure and keep the whole
    // test process in a folder that TearDown deletes.
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/HostFake_out.csv"));
}

TEST_F(HostRun, FirstVersionModelExchangeWithPrefixedCalls) {
    ASSERT_EQ(run({HOST_FAKE1_DIR, "--output-file", out_}), 0);
    const fmuhost::CsvTable table = result();
    EXPECT_EQ(table.columns, (std::vector<std::string>{"time", "y", "events", "low"}));
    ASSERT_EQ(table.rows.size(), 501u);
    EXPECT_NEAR(last(table, "y"), 2.0 * std::exp(-2.0), 1.5e-3);
    // The state event and the time event, each one event update.
    EXPECT_EQ(last(table, "events"), 2.0);
    // The run above names no interface type and gets model exchange; asking this FMU for
    // co-simulation must fail rather than fall back to it.
    EXPECT_EQ(run({HOST_FAKE1_DIR, "--interface-type", "cs", "--output-file", out_}), 1);
}

TEST_F(HostRun, FirstVersionCoSimulation) {
    const std::string inputs = dir_ + "/in.csv";
    // A single row is enough: past the last row the input keeps that row's value, so u is 3 for
    // the whole run.
    std::ofstream(inputs) << "time,u\n0,3\n";
    ASSERT_EQ(run({HOST_FAKE1_CS_DIR, "--input-file", inputs, "--start-value", "k=1",
                   "--output-file", out_}),
              0);
    EXPECT_NEAR(last(result(), "y"), 2.0 * (3.0 - 2.0 * std::exp(-2.0)), 1e-12);
}

TEST_F(HostRun, LoggerFormatsMessagesAndHoldsBackOkWithoutLogging) {
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(run({HOST_FAKE_DIR, "--stop-time", "0.1", "--output-file", out_}), 0);
    // Ends the capture as well as returning its text; googletest allows one stderr capture at a
    // time, so each must be fetched before the next begins.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("instantiated"), std::string::npos);

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(run({HOST_FAKE_DIR, "--stop-time", "0.1", "--log", "--output-file", out_}), 0);
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("[ok] HostFake: instantiated; k is (1)"),
        std::string::npos);

    ::testing::internal::CaptureStderr();
    // Run without --log on purpose: error messages must come through where ok messages are held
    // back.
    EXPECT_EQ(run({HOST_FAKE_DIR, "--start-value", "failTime=0.5", "--output-file", out_}), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("[error] HostFake: fake failure at t (0.5)"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("fmuhost: error: fmiDoStep answered error at t = 0.5"), std::string::npos)
        << errors;
}

TEST_F(HostRun, UnpackedArchiveIsRemovedAfterTheRun) {
    const std::string tmp = dir_ + "/tmp";
    std::filesystem::create_directory(tmp);
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text that getenv points to; afterwards saved
    // serves only to tell whether the variable was set.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    const int status = run({HOST_FAKE_FMU, "--stop-time", "0.1", "--output-file", out_});
    if (saved != nullptr) {
        setenv("TMPDIR", previous.c_str(), 1);
    } else {
        // An unset variable is not the same as an empty one, so it is removed again rather than
        // set to "".
        unsetenv("TMPDIR");
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(HostRun, WrongGuidIsRefusedByTheFmu) {
    // One digit of the GUID is changed in the copy's description, so the host passes the FMU a
    // GUID other than the one it expects and instantiation fails.
    const std::string copy =
        hosttest::copyWithDescriptionEdit(HOST_FAKE_DIR, dir_ + "/fmu", "{3c1f", "{4c1f");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({copy, "--output-file", out_}), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("fmiInstantiate failed"), std::string::npos) << errors;
    // No row was written: no claim of rows and no header-only file.
    EXPECT_EQ(errors.find("rows up to"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(HostRun, FailuresGiveNonZeroExitStatus) {
    // The FMU answers fmiError once t reaches failTime; the rows before stay.
    EXPECT_EQ(run({HOST_FAKE_DIR, "--start-value", "failTime=1", "--output-file", out_}), 1);
    // Read before the next run, which writes to the same path.
    const fmuhost::CsvTable table = result();
    EXPECT_NEAR(table.rows.back()[0], 1.0, 1e-9);
    EXPECT_EQ(run({HOST_FAKE_DIR, "--interface-type", "me", "--start-value", "failTime=1",
                   "--output-file", out_}),
              1);

    EXPECT_EQ(run({HOST_FAKE_DIR, "--start-value", "nothing=1", "--output-file", out_}), 1);
    EXPECT_EQ(run({HOST_FAKE_DIR, "--start-value", "k=abc", "--output-file", out_}), 1);
    EXPECT_EQ(run({HOST_FAKE_DIR, "--output-variables", "nothing", "--output-file", out_}), 1);
    EXPECT_EQ(run({dir_ + "/missing.fmu", "--output-file", out_}), 1);
    // One second at 1e-9 would mean a billion output intervals; the host has to refuse this
    // instead of starting on it.
    EXPECT_EQ(run({HOST_FAKE_DIR, "--stop-time", "1", "--output-interval", "1e-9", "--output-file",
                   out_}),
              1);
    EXPECT_EQ(run({HOST_FAKE_DIR, "--bogus"}), 2);

    const std::string inputs = dir_ + "/in.csv";
    // k can be given as a start value, as in the tests above, but it is not an input, so a column
    // for it is refused.
    std::ofstream(inputs) << "time,k\n0,3\n";
    EXPECT_EQ(run({HOST_FAKE_DIR, "--input-file", inputs, "--output-file", out_}), 1);
}

// The file's lines with field inserted as the column at (counting the time
// as 0) of every row and name in the header; each row takes the next of
// fields, the last one for the rest.
std::string withColumn(const std::string& file, std::size_t at, const std::string& name,
                       const std::vector<std::string>& fields) {
    std::istringstream lines(file);
    std::string line;
    std::string result;
    std::size_t row = 0;
    while (std::getline(lines, line)) {
        // After the loop cut is the start of column at, or the line's length if there are fewer
        // commas. For "0,2,0,1" and at = 2 it is 4, giving "0,2," + field + ",0,1"; for at = 4 it
        // is 7 and the field is appended. Commas are counted without regard to quotes, so the
        // fields before the column must hold none.
        std::string::size_type cut = 0;
        for (std::size_t i = 0; i < at; ++i) {
            cut = line.find(',', cut);
            cut = cut == std::string::npos ? line.size() : cut + 1;
        }
        // Row 0 is the header. Four fields over five data rows take the indices 0, 1, 2, 3, 3;
        // fields must not be empty, since its size less one would wrap around.
        const std::string field = row == 0 ? name : fields[std::min(row - 1, fields.size() - 1)];
        const bool last = cut >= line.size();
        result += last ? line + "," + field : line.substr(0, cut) + field + "," + line.substr(cut);
        result += "\n";
        ++row;
    }
    return result;
}

// String variables as result columns, by default (outputs) and by name, in
// both versions and kinds: each row holds the text the FMU gives at its
// time as a quoted field, quotes doubled and line breaks as \x0a, so that
// the file keeps one row a line; the other columns are those of the run
// without it, byte for byte.
TEST_F(HostRun, StringColumnsAreQuotedFields) {
    // The edit makes label an output, so that it appears among the default columns without being
    // named.
    const std::string two = hosttest::copyWithDescriptionEdit(
        HOST_FAKE_DIR, dir_ + "/two",
        "name=\"label\" valueReference=\"10\" causality=\"parameter\"",
        "name=\"label\" valueReference=\"10\" causality=\"output\"");
    const std::string one = hosttest::copyWithDescriptionEdit(
        HOST_FAKE1_DIR, dir_ + "/one", "name=\"label\" valueReference=\"12\"",
        "name=\"label\" valueReference=\"12\" causality=\"output\"");
    const std::string tricky = "label=say \"hi\", then\ngo";
    // Left without its closing quote, so that a case can end it at once or put " (low)" before the
    // quote.
    const std::string shown = "\"say \"\"hi\"\", then\\x0ago";
    struct Case {
        const char* label;
        std::string fmu;
        std::vector<std::string> args;
        // The run without the column: the FMU (c.fmu if empty) and its options.
        std::string baseFmu;
        std::vector<std::string> baseArgs;
        std::size_t at;
        std::vector<std::string> fields;
        // At 1 the rows are 0, 0.25, 0.5, 0.75 and 1, and the last two lie past ln 2 with the "
        // (low)" text. The model exchange cases stop at 0.5, before the crossing, so one field
        // serves all their rows.
        const char* stopTime = "1";
    };
    const std::vector<Case> cases = {
        // x falls below 0.5 at t = ln 2: the text changes between rows.
        {"FMI 2.0 co-simulation, an output",
         two,
         {"--start-value", tricky},
         HOST_FAKE_DIR,
         {},
         4,
         {shown + "\"", shown + "\"", shown + "\"", shown + " (low)\""}},
        {"FMI 2.0 model exchange, an output",
         two,
         {"--interface-type", "me", "--start-value", tricky},
         HOST_FAKE_DIR,
         {"--interface-type", "me"},
         4,
         {shown + "\""},
         "0.5"},
        {"FMI 2.0, named amid others",
         HOST_FAKE_DIR,
         {"--output-variables", "y,label,low"},
         "",
         {"--output-variables", "y,low"},
         2,
         {"\"fake\"", "\"fake\"", "\"fake\"", "\"fake (low)\""}},
        {"FMI 1.0 model exchange, an output",
         one,
         {"--start-value", "label="},
         HOST_FAKE1_DIR,
         {},
         4,
         {"\"\""},
         "0.5"},
        {"FMI 1.0 co-simulation, named first",
         HOST_FAKE1_CS_DIR,
         {"--output-variables", "label,y"},
         "",
         {"--output-variables", "y"},
         1,
         {"\"fake one\"", "\"fake one\"", "\"fake one\"", "\"fake one (low)\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {c.fmu,      "--output-file",     out_,  "--stop-time",
                                         c.stopTime, "--output-interval", "0.25"};
        // Copied before the case's own options are added, so both runs share stop time and
        // interval. The lines below replace entries by position: 0 is the FMU and 2 the output
        // path, an order that args must keep.
        std::vector<std::string> base = args;
        base[0] = c.baseFmu.empty() ? c.fmu : c.baseFmu;
        base[2] = dir_ + "/base.csv";
        args.insert(args.end(), c.args.begin(), c.args.end());
        base.insert(base.end(), c.baseArgs.begin(), c.baseArgs.end());
        ::testing::internal::CaptureStderr();
        const int status = run(args);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(status, 0);
        ASSERT_EQ(run(base), 0);
        // Compared as text rather than parsed numbers, so a changed digit, a missing quote or a
        // raw line break in any row shows up.
        EXPECT_EQ(hosttest::readFile(out_),
                  withColumn(hosttest::readFile(dir_ + "/base.csv"), c.at, "label", c.fields));
    }
}

}  // namespace
