#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv.h"

using fmuhost::CsvTable;

namespace {

TEST(HostCsv, WriterFormatsHeaderAndRows) {
    const std::string path = ::testing::TempDir() + "host_csv_writer.csv";
    fmuhost::CsvWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, {"time", "a", "b[1,2]", "say \"hi\""}, error)) << error;
    writer.writeRow(-0.0, {1.5, -2.0, 1e-20});
    writer.writeRow(-1.0 / 3.0 * 1e-300, {-0.1 - 0.2, 1.0 / 3.0, 1e17});
    writer.writeRow(0.1 + 0.2, {1.0 / 3.0, 100000000000000000.0, 0.0});
    ASSERT_TRUE(writer.close(error)) << error;
    EXPECT_EQ(writer.rows(), 3u);
    EXPECT_EQ(writer.lastLine(), "0.3,0.333333333333333,1e+17,0");

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(),
              "time,a,\"b[1,2]\",\"say \"\"hi\"\"\"\n"
              "0,1.5,-2,1e-20\n"
              "-3.33333333333333e-301,-0.3,0.333333333333333,1e+17\n"
              "0.3,0.333333333333333,1e+17,0\n");
    std::remove(path.c_str());
}

TEST(HostCsv, WriterSaysWhyAWriteFailed) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    fmuhost::CsvWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open("/dev/full", {"time", "a"}, error)) << error;
    writer.writeRow(0.0, {1.0});
    EXPECT_FALSE(writer.close(error));
    EXPECT_EQ(error, "writing /dev/full failed: No space left on device");
}

TEST(HostCsv, ReaderParsesNamesAndNumbers) {
    CsvTable table;
    std::string error;
    ASSERT_TRUE(
        fmuhost::parseCsv("# comment\n"
                          "time, T1 ,\"b[1,2]\"\r\n"
                          "0,20,1\n"
                          "\n"
                          "1.5,2.5e1,-1\n",
                          table, error))
        << error;
    EXPECT_EQ(table.columns, (std::vector<std::string>{"time", "T1", "b[1,2]"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1], (std::vector<double>{1.5, 25.0, -1.0}));
    EXPECT_EQ(table.columnIndex("b[1,2]"), 2);
    EXPECT_EQ(table.columnIndex("nope"), -1);
}

TEST(HostCsv, ReaderSplitsQuotedAndBlankFields) {
    const struct {
        const char* header;
        std::vector<std::string> columns;
    } cases[] = {
        {"time,\" a b \",c", {"time", " a b ", "c"}},
        {"time, \"x\" ,y", {"time", "x", "y"}},
        {"time,a\"b,c", {"time", "a\"b", "c"}},
        {"time,\"say \"\"hi\"\"\",\"1,2\"", {"time", "say \"hi\"", "1,2"}},
        {"time,\"\" \"q\",c", {"time", "q", "c"}},
        {" time\t,\tc \r", {"time", "c"}},
    };
    for (const auto& c : cases) {
        CsvTable table;
        std::string error;
        std::string row = "0";
        for (std::size_t i = 1; i < c.columns.size(); ++i) {
            row += ",0";
        }
        ASSERT_TRUE(fmuhost::parseCsv(std::string(c.header) + "\n" + row + "\n", table, error))
            << c.header << ": " << error;
        EXPECT_EQ(table.columns, c.columns) << c.header;
    }
    CsvTable table;
    std::string error;
    EXPECT_FALSE(fmuhost::parseCsv("time,\"a\" b\n0,1\n", table, error));
    EXPECT_EQ(error, "line 1: unbalanced quotes");
    EXPECT_FALSE(fmuhost::parseCsv("time,a\n0,1,2\n", table, error));
    EXPECT_EQ(error, "line 2: 3 values for 2 columns");
    EXPECT_FALSE(fmuhost::parseCsv("time,a\n0, 1x \n", table, error));
    EXPECT_EQ(error, "line 2: '1x' is not a finite number");
}

TEST(HostCsv, ReaderRefusesBadFiles) {
    const char* cases[] = {
        "",
        "time,a\n",
        "time,a\n0,1,2\n",
        "time,a\n0\n",
        "time,a\n0,x\n",
        "time,a\n0,nan\n",
        "time,a\n0,1e999\n",
        "time,a\n1,1\n0,1\n",
        "time,,a\n0,1,2\n",
        "time,a,a\n0,1,2\n",
        "time,\"a\n0,1\n",
    };
    for (const char* text : cases) {
        CsvTable table;
        std::string error;
        EXPECT_FALSE(fmuhost::parseCsv(text, table, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostCsv, InterpolationAndJumps) {
    CsvTable table;
    std::string error;
    ASSERT_TRUE(fmuhost::parseCsv("time,u\n0,0\n1,10\n1,20\n3,40\n", table, error)) << error;
    EXPECT_EQ(table.valueAt(1, -1.0), 0.0);
    EXPECT_EQ(table.valueAt(1, 0.5), 5.0);
    EXPECT_EQ(table.valueAt(1, 1.0), 20.0);  // the later row of a jump
    EXPECT_EQ(table.valueAt(1, 2.0), 30.0);
    EXPECT_EQ(table.valueAt(1, 5.0), 40.0);
    EXPECT_EQ(table.heldValueAt(1, 0.5), 0.0);
    EXPECT_EQ(table.heldValueAt(1, 2.9), 20.0);
    EXPECT_EQ(table.heldValueAt(1, -3.0), 0.0);
    // From the left: up to a jump, not past it.
    EXPECT_EQ(table.valueBefore(1, 1.0), 10.0);
    EXPECT_EQ(table.valueBefore(1, 0.5), 5.0);
    EXPECT_EQ(table.valueBefore(1, 2.0), 30.0);
    EXPECT_EQ(table.valueBefore(1, 0.0), 0.0);
    EXPECT_EQ(table.valueBefore(1, 5.0), 40.0);
    EXPECT_EQ(table.heldValueBefore(1, 1.0), 0.0);
    EXPECT_EQ(table.heldValueBefore(1, 1.5), 20.0);
    EXPECT_EQ(table.heldValueBefore(1, 0.0), 0.0);
}

}  // namespace
