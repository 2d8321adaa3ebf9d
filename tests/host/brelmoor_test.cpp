// End-to-end runs of the Brelmoor FMU built in this tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "csv.h"
#include "host.h"

namespace {

const std::string brelmoorFmu = std::string(HOST_BUILD_DIR) + "/deliverables/brelmoor/Brelmoor.fmu";

// Each test gets its own temporary folder and runs once per interface type; the parameter is the
// value handed to --interface-type.
class HostBrelmoor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A skip here also skips the test body, but TearDown still runs, with dir_ empty.
        if (!std::filesystem::exists(brelmoorFmu)) {
            GTEST_SKIP() << brelmoorFmu << " is not built";
        }
        std::string pattern = ::testing::TempDir() + "host_brelmoor_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
        // pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
        out_ = dir_ + "/out.csv";
    }
    void TearDown() override {
        // Empty when SetUp stopped before the folder was made; then there is nothing to remove.
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Runs the host in this process and reads back the file it wrote. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value, so a failed run still
    // returns a table, possibly without rows.
    fmuhost::CsvTable run(std::vector<std::string> args) {
        args.insert(args.begin(), brelmoorFmu);
        args.push_back("--interface-type");
        args.push_back(GetParam());
        args.push_back("--output-file");
        args.push_back(out_);
        EXPECT_EQ(fmuhost::runHost(args), 0);
        fmuhost::CsvTable table;
        std::string error;
        EXPECT_TRUE(fmuhost::readCsvFile(out_, table, error)) << error;
        return table;
    }

    std::string dir_;
    std::string out_;
};

TEST_P(HostBrelmoor, DefaultsGiveNoHeatFlow) {
    const fmuhost::CsvTable table = run({});
    EXPECT_EQ(table.columns, (std::vector<std::string>{"time", "Q", "Q_neg"}));
    // 500 output intervals and the starting row.
    ASSERT_EQ(table.rows.size(), 501u);
    EXPECT_EQ(table.rows.back()[0], 1.0);
    EXPECT_EQ(table.rows.back()[1], 0.0);
}

TEST_P(HostBrelmoor, BoundaryTemperaturesGiveTheHeatFlow) {
    const fmuhost::CsvTable table = run({"--start-value", "T1=20", "--start-value", "T2=25"});
    for (const std::vector<double>& row : table.rows) {
        // 0.3 * (25 - 20) = 1.5.
        EXPECT_DOUBLE_EQ(row[1], 1.5) << "t = " << row[0];
        EXPECT_DOUBLE_EQ(row[2], -1.5) << "t = " << row[0];
    }
}

TEST_P(HostBrelmoor, ChangedParameterChangesTheConductance) {
    // p=2 doubles the conductance from 0.3 to 0.6, so Q = 0.6 * 5 = 3. Columns follow the
    // requested order behind time: G is 3, dT is 4.
    const fmuhost::CsvTable table =
        run({"--start-value", "T1=20", "--start-value", "T2=25", "--start-value", "p=2",
             "--output-variables", "Q,Q_neg,G,dT"});
    ASSERT_FALSE(table.rows.empty());
    EXPECT_DOUBLE_EQ(table.rows.back()[1], 3.0);
    EXPECT_DOUBLE_EQ(table.rows.back()[2], -3.0);
    EXPECT_DOUBLE_EQ(table.rows.back()[3], 0.6);
    EXPECT_DOUBLE_EQ(table.rows.back()[4], 5.0);
}

TEST_P(HostBrelmoor, InputFileRampsTheTemperature) {
    const std::string inputs = dir_ + "/in.csv";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host reads it.
    std::ofstream(inputs) << "time,T1,T2\n0,20,20\n1,20,30\n";
    const fmuhost::CsvTable table = run({"--input-file", inputs, "--output-interval", "0.25"});
    // Rows at 0, 0.25, 0.5, 0.75 and 1; at 0.5, T2 is 25 and Q is 1.5.
    ASSERT_EQ(table.rows.size(), 5u);
    for (const std::vector<double>& row : table.rows) {
        // dT = 10 t, Q = 0.3 dT, with the inputs set at each output point.
        EXPECT_NEAR(row[1], 3.0 * row[0], 1e-12) << "t = " << row[0];
    }
}

INSTANTIATE_TEST_SUITE_P(BothInterfaces, HostBrelmoor, ::testing::Values("cs", "me"));

}  // namespace
