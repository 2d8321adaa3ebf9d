#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_limit.h"
#include "pipe_text.h"

#include "csv.h"
#include "options.h"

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

// A String field read back as the README tells: the quotes around it
// dropped, "" a quote, \\ a backslash, \xHH the byte of hex HH. False on
// a field not of that form.
bool readTextField(const std::string& field, std::string& text) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        return false;
    }
    text.clear();
    const std::string inner = field.substr(1, field.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;  // a row stays one line of printable bytes
        }
        if (c == '"') {
            if (i + 1 >= inner.size() || inner[i + 1] != '"') {
                return false;
            }
            text += '"';
            ++i;
        } else if (c == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') {
            text += '\\';
            ++i;
        } else if (c == '\\' && i + 3 < inner.size() && inner[i + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(inner[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(inner[i + 3]))) {
            text += static_cast<char>(std::stoi(inner.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else if (c == '\\') {
            return false;
        } else {
            text += c;
        }
    }
    return true;
}

// Each text has its own field, which reads back to it: a backslash is
// escaped as well as the bytes that \xHH stands for.
TEST(HostCsv, TextFieldsAreDistinctAndReadBackToTheirText) {
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"a\\x0ab", "\"a\\\\x0ab\""},
        {"a\nb", "\"a\\x0ab\""},
        {"\\", "\"\\\\\""},
        {"\\\\", "\"\\\\\\\\\""},
        {"\\x", "\"\\\\x\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {std::string("\0\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
        {"\\\x1b", "\"\\\\\\x1b\""},
        {"\r\n,", "\"\\x0d\\x0a,\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    std::set<std::string> fields;
    for (const auto& c : cases) {
        std::string field;
        fmuhost::appendTextField(field, c.text);
        EXPECT_EQ(field, c.field) << fmuhost::shownField(c.text);
        std::string text;
        EXPECT_TRUE(readTextField(field, text)) << field;
        EXPECT_EQ(text, c.text) << field;
        fields.insert(field);
    }
    EXPECT_EQ(fields.size(), std::size(cases));
}

// Every finite decimal is the number strtod makes of it, subnormals and
// those that round to zero among them; a number beyond the largest double
// is refused as such, and a text that is no number as before.
TEST(HostCsv, NumbersAreReadAsStrtodGivesThemAndOnlyOverflowIsRefused) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        double value;
    } accepted[] = {
        {"5e-324", tiny},
        {"-5e-324", -tiny},
        {"3e-324", tiny},  // rounds up to the smallest subnormal
        {"1e-310", 1e-310},
        {"2.2250738585072009e-308", 2.2250738585072009e-308},
        {"1e-400", 0.0},
        {"1.7976931348623157e308", largest},
        {"1.7976931348623158e308", largest},
    };
    for (const auto& c : accepted) {
        double value = 1.0;
        EXPECT_TRUE(fmuhost::readDouble(c.text, value) == fmuhost::NumberText::Finite) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(std::signbit(value), c.text[0] == '-') << c.text;
        CsvTable table;
        std::string error;
        ASSERT_TRUE(fmuhost::parseCsv(std::string("time,a\n0,") + c.text + "\n", table, error))
            << error;
        EXPECT_EQ(table.rows[0][1], c.value) << c.text;
    }
    double negativeZero = 1.0;
    EXPECT_TRUE(fmuhost::readDouble("-1e-400", negativeZero) == fmuhost::NumberText::Finite);
    EXPECT_TRUE(negativeZero == 0.0 && std::signbit(negativeZero));

    const struct {
        const char* text;
        const char* words;
    } refused[] = {
        {"1e999", "is out of the range of a double"},
        {"-1e999", "is out of the range of a double"},
        {"1.8e308", "is out of the range of a double"},
        {"0x1p1024", "is out of the range of a double"},
        {"inf", "is not a finite number"},
        {"-infinity", "is not a finite number"},
        {"nan", "is not a finite number"},
        {"1e", "is not a finite number"},
        {"e5", "is not a finite number"},
    };
    for (const auto& c : refused) {
        double value = 0.0;
        EXPECT_FALSE(fmuhost::readDouble(c.text, value) == fmuhost::NumberText::Finite) << c.text;
        CsvTable table;
        std::string error;
        EXPECT_FALSE(
            fmuhost::parseCsv(std::string("time,a\n0,1\n1,") + c.text + "\n", table, error));
        EXPECT_EQ(error, std::string("line 3: '") + c.text + "' " + c.words);
    }
}

// When the cut back to the whole rows fails as well (a file sealed against
// shrinking, which a size limit stops in the middle of a row), the message
// says that a torn line follows those rows, as the file shows.
TEST(HostCsv, AFileThatCannotBeCutBackIsSaidToEndInATornLine) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        const int memory = memfd_create("torn", MFD_ALLOW_SEALING);
        if (memory < 0 || fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK) != 0 ||
            dup2(memory, 100) != 100) {
            _exit(77);
        }
        signal(SIGXFSZ, SIG_IGN);
        // The header and three rows of 4 bytes, then two bytes of the fourth.
        limitFileSize(7 + 3 * 4 + 2);
        fmuhost::CsvWriter writer;
        std::string error;
        if (writer.open("/proc/self/fd/100", {"time", "a"}, error)) {
            for (int t = 0; t < 5; ++t) {
                writer.writeRow(t, {1.0});
            }
            writer.close(error);
        }
        char bytes[64];
        const ssize_t got = pread(100, bytes, sizeof bytes, 0);
        const std::string report = error + "\n" + std::string(bytes, got > 0 ? got : 0);
        _exit(write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size())
                  ? 0
                  : 1);
    }
    close(ends[1]);
    const std::string report = readToEnd(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no sealed memory file";
    }
    EXPECT_EQ(report,
              "writing /proc/self/fd/100 failed: File too large; the rows up to t = 2 are in "
              "it, then a torn line\n"
              "time,a\n0,1\n1,1\n2,1\n3,");
}

// A file that another process makes while the writer opens the path is not
// the writer's own: a run without a row leaves it. Another thread makes
// each of many fresh files with O_EXCL, a little sooner or later each time,
// while the writer opens it and closes without a row.
TEST(HostCsv, AFileMadeMeanwhileByAnotherIsNeverRemoved) {
    const std::string folder = ::testing::TempDir() + "host_csv_race_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const int rounds = 1000;
    std::atomic<int> started{-1};
    std::atomic<int> finished{-1};
    std::vector<char> theirs(rounds, 0);
    const auto name = [&folder](int round) { return folder + "/" + std::to_string(round); };
    std::thread other([&] {
        for (int round = 0; round < rounds; ++round) {
            // Spinning, to start close after the writer; yielding when
            // that takes long (a loaded machine).
            for (int polls = 0; started.load() < round; ++polls) {
                if (polls > 1000) {
                    std::this_thread::yield();
                }
            }
            for (volatile int spin = (round * 7) % 200; spin > 0; spin = spin - 1) {
            }
            const int fd = ::open(name(round).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                theirs[round] = 1;
                ::close(fd);
            }
            finished.store(round);
        }
    });
    int removed = 0;
    int taken = 0;
    for (int round = 0; round < rounds; ++round) {
        fmuhost::CsvWriter writer;
        std::string error;
        started.store(round);
        const bool opened = writer.open(name(round), {"time"}, error);
        writer.close(error);
        while (finished.load() < round) {
            std::this_thread::yield();
        }
        const bool left = access(name(round).c_str(), F_OK) == 0;
        if (theirs[round] != 0) {
            ++taken;
            removed += left ? 0 : 1;
        }
        EXPECT_TRUE(opened) << error;
        unlink(name(round).c_str());
    }
    other.join();
    rmdir(folder.c_str());
    EXPECT_EQ(removed, 0) << "of " << taken << " files the other thread made";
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

// The searches by time against a scan of the rows, on a table with jumps
// (rows of one time) whose column is each row's index: at, between and
// outside the rows' times.
TEST(HostCsv, SearchesByTimeTakeTheRowsAScanFinds) {
    CsvTable table;
    std::string error;
    ASSERT_TRUE(fmuhost::parseCsv("time,i\n0,0\n1,1\n1,2\n1,3\n2,4\n4,5\n4,6\n", table, error));
    const std::size_t n = table.rows.size();
    for (double t : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0}) {
        std::size_t last = 0;   // the last row at or before t, else the first
        std::size_t first = n;  // the first row at or after t, else none
        for (std::size_t i = 0; i < n; ++i) {
            if (table.rows[i][0] <= t) {
                last = i;
            }
            if (first == n && table.rows[i][0] >= t) {
                first = i;
            }
        }
        EXPECT_EQ(table.firstRowFrom(t), first) << t;
        EXPECT_EQ(table.heldValueAt(1, t), static_cast<double>(last)) << t;
        EXPECT_EQ(table.heldValueBefore(1, t), static_cast<double>(first > 0 ? first - 1 : 0)) << t;
        // Between two times the mean of their rows, halfway.
        const bool atRow = first < n && table.rows[first][0] == t;
        const double expected = atRow || t < 0.0 || last + 1 == n
                                    ? static_cast<double>(last)
                                    : (t == 3.0 ? 4.5 : static_cast<double>(last) + 0.5);
        EXPECT_EQ(table.valueAt(1, t), expected) << t;
    }
}

}  // namespace
