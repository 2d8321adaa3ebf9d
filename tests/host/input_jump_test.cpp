// Jumps of the input file in model exchange: two rows of one time (or a
// held Integer input that changes) are an event, at which the integrator
// stops, the model takes the inputs after the jump and the integrator
// starts again; between the jumps the inputs are interpolated.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "host.h"
#include "scratch_folder.h"

namespace {

class HostInputJumps : public ::testing::Test {
protected:
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // One run with stdout and stderr caught; the table of its output file.
    struct Run {
        int status;
        std::string printed;
        std::string errors;
        fmuhost::CsvTable table;
    };
    Run run(std::vector<std::string> args, const std::string& out) {
        args.insert(args.end(), {"--output-file", out});
        Run r;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        r.status = fmuhost::runHost(args);
        r.errors = ::testing::internal::GetCapturedStderr();
        r.printed = ::testing::internal::GetCapturedStdout();
        std::string error;
        EXPECT_TRUE(fmuhost::readCsvFile(out, r.table, error)) << error;
        return r;
    }

    // What a run prints: its line, then the header and last row of its file.
    std::string summary(const std::string& line, const std::string& out) {
        const std::string text = fileText(out);
        const std::string header = text.substr(0, text.find('\n') + 1);
        const std::string::size_type last = text.rfind('\n', text.size() - 2);
        return line + "\n" + header + text.substr(last + 1);
    }

    // The fake of either version, or a copy (in name below the scratch
    // folder) whose input u is an Integer instead of a Real.
    std::string fakeFmu(bool fmi1, bool integer, const std::string& name) {
        const std::string from = fmi1 ? HOST_FAKE1_DIR : HOST_FAKE_DIR;
        if (!integer) {
            return from;
        }
        return hosttest::copyWithDescriptionEdit(
            from, dir_ + name + "_integer",
            fmi1 ? "causality=\"input\"><Real start=\"0\"/>"
                 : "causality=\"input\" variability=\"continuous\">\n      <Real start=\"0\"/>",
            fmi1 ? "causality=\"input\"><Integer start=\"0\"/>"
                 : "causality=\"input\" variability=\"discrete\">\n      <Integer start=\"0\"/>");
    }

    // The fake in model exchange (the only kind of the FMI 1.0 one), given
    // its input file text and options, with the columns y, events and
    // tTimeEvent; n numbers its files.
    Run runFake(bool fmi1, bool integer, const std::string& input, std::vector<std::string> options,
                int n) {
        const std::string name = "/fake" + std::to_string(n);
        options.insert(options.begin(), fakeFmu(fmi1, integer, name));
        options.insert(options.end(), {"--input-file", writeFile(name + "_u.csv", input),
                                       "--output-variables", "y,events,tTimeEvent"});
        if (!fmi1) {
            options.insert(options.end(), {"--interface-type", "me"});
        }
        return run(options, dir_ + name + ".csv");
    }

    hosttest::ScratchFolder folder_{"host_input_jumps"};
    const std::string dir_ = folder_.path();
};

// The fake model dx/dt = u - x, x(0) = 1, y = 2 x, events counted (the time
// event at 0.75 is one), against its exact solution.
struct FakeCase {
    const char* name;
    bool fmi1;
    // The input u as an Integer instead of a Real.
    bool integer;
    std::string input;
    std::function<double(double)> y;
    // The events: the time event at 0.75, the jump and a crossing of x = 0.5.
    double events;
};

// u = 0, then 1 from s on.
std::function<double(double)> stepAt(double s) {
    return [s](double t) {
        return t < s ? 2.0 * std::exp(-t) : 2.0 * (1.0 + (std::exp(-s) - 1.0) * std::exp(s - t));
    };
}

TEST_F(HostInputJumps, AreEventsOfTheFakeInBothVersions) {
    const std::string step503 = "time,u\n0,0\n0.503,0\n0.503,1\n2,1\n";
    const std::string held503 = "time,u\n0,0\n0.503,1\n2,1\n";
    // u = t, then t + 1 from 0.5 on: the ramp on both sides of the jump.
    const auto rampAndJump = [](double t) {
        return t < 0.5 ? 2.0 * (t - 1.0 + 2.0 * std::exp(-t))
                       : 2.0 * (t + (2.0 * std::exp(-0.5) - 1.0) * std::exp(0.5 - t));
    };
    const FakeCase cases[] = {
        {"step between output points", false, false, step503, stepAt(0.503), 2},
        {"step on an output point", false, false, "time,u\n0,0\n0.5,0\n0.5,1\n2,1\n", stepAt(0.5),
         2},
        {"ramp and jump", false, false, "time,u\n0,0\n0.5,0.5\n0.5,1.5\n2,3\n", rampAndJump, 2},
        {"held Integer", false, true, held503, stepAt(0.503), 2},
        {"jump at the stop time", false, false, "time,u\n0,0\n2,0\n2,1\n", stepAt(3.0), 3},
        {"FMI 1.0 step", true, false, step503, stepAt(0.503), 2},
        {"FMI 1.0 held Integer", true, true, held503, stepAt(0.503), 2},
    };
    int n = 0;
    for (const FakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir_ + "/fake" + std::to_string(n) + ".csv";
        const Run r = runFake(c.fmi1, c.integer, c.input, {"--tolerance", "1e-10"}, n++);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        const std::string model = c.fmi1 ? "HostFakeOne" : "HostFake";
        EXPECT_EQ(r.printed,
                  summary("fmuhost: " + model +
                              " (model exchange) simulated from 0 to 2; 501 rows written to " + out,
                          out));
        ASSERT_EQ(r.table.rows.size(), 501u);
        double worst = 0.0;
        for (const std::vector<double>& row : r.table.rows) {
            worst = std::fmax(worst, std::fabs(row[1] - c.y(row[0])));
        }
        EXPECT_LT(worst, 2e-8);
        EXPECT_EQ(r.table.rows.back()[2], c.events);
        EXPECT_EQ(r.table.rows.back()[3], 0.75);
    }
}

// With k = 0 the fake integrates dx/dt = u, which CVODE and Euler follow
// exactly while u is constant: any input of the wrong stretch shows. The
// jumps lie off the output grid, so that the integrator's last point of a
// stretch is the jump itself, and at the loose tolerance the steps before
// them are long.
double rampsBetweenJumps(double t) {
    const double starts[] = {0.0, 0.4003, 1.0007, 1.6001};
    const double slopes[] = {0.0, 3.0, -2.0, 1.0};
    double x = 1.0;
    for (int i = 0; i < 4; ++i) {
        const double end = i < 3 ? starts[i + 1] : 2.0;
        if (t <= end) {
            return 2.0 * (x + slopes[i] * (t - starts[i]));
        }
        x += slopes[i] * (end - starts[i]);
    }
    return 2.0 * x;
}

TEST_F(HostInputJumps, EveryStretchTakesItsOwnInputs) {
    const std::string steps =
        "time,u\n0,0\n0.4003,0\n0.4003,3\n1.0007,3\n1.0007,-2\n1.6001,-2\n1.6001,1\n2,1\n";
    const std::string held = "time,u\n0,0\n0.4003,3\n1.0007,-2\n1.6001,1\n2,1\n";
    struct StretchCase {
        const char* name;
        bool fmi1;
        bool integer;
        const char* solver;
    };
    const StretchCase cases[] = {
        {"FMI 2.0 Real", false, false, "cvode"},        {"FMI 2.0 Integer", false, true, "cvode"},
        {"FMI 1.0 Real", true, false, "cvode"},         {"FMI 1.0 Integer", true, true, "cvode"},
        {"FMI 2.0 Real, Euler", false, false, "euler"},
    };
    int n = 0;
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r =
            runFake(c.fmi1, c.integer, c.integer ? held : steps,
                    {"--tolerance", "1e-4", "--solver", c.solver, "--start-value", "k=0"}, n++);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        ASSERT_EQ(r.table.rows.size(), 501u);
        double worst = 0.0;
        for (const std::vector<double>& row : r.table.rows) {
            worst = std::fmax(worst, std::fabs(row[1] - rampsBetweenJumps(row[0])));
        }
        EXPECT_LT(worst, 1e-12);
        // The three jumps and the time event; x stays above 0.5.
        EXPECT_EQ(r.table.rows.back()[2], 4.0);
        EXPECT_EQ(r.table.rows.back()[3], 0.75);
    }
}

// Quintarel with u1 stepping at 1 s and 2 s: model exchange at tight
// tolerances runs to its end (CVODE once stepped across the jumps and gave
// up there), and at every tolerance follows co-simulation, which takes the
// inputs at its communication points.
TEST_F(HostInputJumps, QuintarelFollowsCoSimulation) {
    const std::string fmu = std::string(HOST_BUILD_DIR) + "/deliverables/quintarel/Quintarel.fmu";
    if (!std::filesystem::exists(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    const std::string input = writeFile("steps.csv",
                                        "\"time\",\"u1\",\"u2\"\n0,-90,100\n1.0,-90,100\n"
                                        "1.0,90,100\n2.0,90,100\n2.0,0,100\n3,0,100\n");
    const auto options = [&](const char* interface, const char* tolerance) {
        return std::vector<std::string>{fmu,
                                        "--interface-type",
                                        interface,
                                        "--stop-time",
                                        "3",
                                        "--output-interval",
                                        "0.1",
                                        "--input-file",
                                        input,
                                        "--tolerance",
                                        tolerance,
                                        "--output-variables",
                                        "zEK.multiplicateur1.PFr"};
    };
    const std::string csOut = dir_ + "/cs.csv";
    const Run cs = run(options("cs", "1e-6"), csOut);
    ASSERT_EQ(cs.status, 0) << cs.errors;
    ASSERT_EQ(cs.table.rows.size(), 31u);
    double peak = 0.0;
    for (const std::vector<double>& row : cs.table.rows) {
        peak = std::fmax(peak, std::fabs(row[1]));
    }
    ASSERT_GT(peak, 0.0);
    for (const char* tolerance : {"3e-11", "1e-11", "1e-6"}) {
        SCOPED_TRACE(tolerance);
        const std::string out = dir_ + "/me" + tolerance + ".csv";
        const Run me = run(options("me", tolerance), out);
        EXPECT_EQ(me.status, 0);
        EXPECT_EQ(me.errors, "");
        EXPECT_EQ(me.printed,
                  summary("fmuhost: Quintarel (model exchange) simulated from 0 to 3; 31 rows "
                          "written to " +
                              out,
                          out));
        EXPECT_EQ(me.table.rows.size(), cs.table.rows.size());
        for (std::size_t i = 0; i < me.table.rows.size() && i < cs.table.rows.size(); ++i) {
            ASSERT_EQ(me.table.rows[i][0], cs.table.rows[i][0]);
            EXPECT_LE(std::fabs(me.table.rows[i][1] - cs.table.rows[i][1]), 1e-7 * peak)
                << "t = " << me.table.rows[i][0];
        }
    }
}

// Quintarel with both inputs constant between 200 jumps, 0.3 ms before
// every hundredth of a second: at loose tolerances model exchange follows
// its own run at 1e-11, as each stretch's steps see only its own inputs.
TEST_F(HostInputJumps, QuintarelStretchesFollowATightRun) {
    const std::string fmu = std::string(HOST_BUILD_DIR) + "/deliverables/quintarel/Quintarel.fmu";
    if (!std::filesystem::exists(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    std::string text = "time,u1,u2\n0,2.3,-5000\n";
    const char* const levels[] = {"2.3,-5000", "2.6,-4500"};
    for (int k = 1; k <= 200; ++k) {
        const std::string t = fmuhost::formatNumber(k * 0.01 - 0.0003);
        text += t + "," + levels[(k - 1) % 2] + "\n" + t + "," + levels[k % 2] + "\n";
    }
    text += std::string("2,") + levels[0] + "\n";
    const std::string input = writeFile("levels.csv", text);
    const auto runAt = [&](const char* tolerance) {
        const std::string out = dir_ + "/levels" + tolerance + ".csv";
        const Run r =
            run({fmu, "--interface-type", "me", "--stop-time", "2", "--output-interval", "0.001",
                 "--input-file", input, "--tolerance", tolerance, "--output-variables",
                 "zEK.multiplicateur1.PFr,zEK.multiplicateur1.SFr,"
                 "zEK.multiplicateur1.VFreff,zEK.multiplicateur1.VRreff"},
                out);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        return r.table;
    };
    const fmuhost::CsvTable tight = runAt("1e-11");
    ASSERT_EQ(tight.rows.size(), 2001u);
    for (const char* tolerance : {"1e-4", "1e-5"}) {
        SCOPED_TRACE(tolerance);
        const fmuhost::CsvTable loose = runAt(tolerance);
        ASSERT_EQ(loose.rows.size(), tight.rows.size());
        for (std::size_t j = 1; j < tight.columns.size(); ++j) {
            double peak = 0.0;
            double worst = 0.0;
            for (std::size_t i = 0; i < tight.rows.size(); ++i) {
                peak = std::fmax(peak, std::fabs(tight.rows[i][j]));
                worst = std::fmax(worst, std::fabs(loose.rows[i][j] - tight.rows[i][j]));
            }
            EXPECT_LE(worst, 1e-6 * peak) << tight.columns[j];
        }
    }
}

}  // namespace
