// The deliverables built in this tree in model exchange with CVODE against
// their co-simulation, run by the host to their default stop times.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv.h"
#include "host.h"

namespace {

std::string deliverable(const std::string& folder, const std::string& name) {
    return std::string(HOST_BUILD_DIR) + "/deliverables/" + folder + "/" + name + ".fmu";
}

class HostDeliverables : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_deliverables_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
        out_ = dir_ + "/out.csv";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    bool require(const std::string& fmu) { return std::filesystem::exists(fmu); }

    fmuhost::CsvTable run(const std::string& fmu, const char* interface,
                          std::vector<std::string> args) {
        args.insert(args.begin(), {fmu, "--interface-type", interface});
        args.insert(args.end(), {"--output-file", out_});
        const auto start = std::chrono::steady_clock::now();
        const int status = fmuhost::runHost(args);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s %s: %.3f s\n", std::filesystem::path(fmu).filename().c_str(), interface,
                    took.count());
        EXPECT_EQ(status, 0) << fmu << " " << interface;
        fmuhost::CsvTable table;
        std::string error;
        EXPECT_TRUE(fmuhost::readCsvFile(out_, table, error)) << error;
        return table;
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::string dir_;
    std::string out_;
};

// Per column the largest difference of the two runs on their common output
// points, relative to the column's largest magnitude; rows at the instants
// in skip are left out (at an event on an output point co-simulation gives
// the value before the event, model exchange the one after it).
void expectAgreement(const fmuhost::CsvTable& me, const fmuhost::CsvTable& cs, double bound,
                     const std::vector<double>& skip = {}) {
    ASSERT_EQ(me.columns, cs.columns);
    ASSERT_EQ(me.rows.size(), cs.rows.size());
    for (std::size_t j = 1; j < me.columns.size(); ++j) {
        double scale = 0.0;
        double largest = 0.0;
        double at = 0.0;
        for (std::size_t i = 0; i < me.rows.size(); ++i) {
            ASSERT_EQ(me.rows[i][0], cs.rows[i][0]);
            scale = std::fmax(scale, std::fabs(cs.rows[i][j]));
            bool skipped = false;
            for (double t : skip) {
                skipped = skipped || std::fabs(me.rows[i][0] - t) < 1e-12;
            }
            const double difference = std::fabs(me.rows[i][j] - cs.rows[i][j]);
            if (!skipped && difference > largest) {
                largest = difference;
                at = me.rows[i][0];
            }
        }
        const double relative = scale > 0.0 ? largest / scale : largest;
        std::printf("  %-28s largest difference %.3g at t = %g, %.3g of its scale %.6g\n",
                    me.columns[j].c_str(), largest, at, relative, scale);
        EXPECT_LE(relative, bound) << me.columns[j] << " at t = " << at;
    }
}

// Tolerance of both runs; their global errors are about 100 times it.
const char* const tightTolerance = "1e-8";
const double agreement = 1e-5;

TEST_F(HostDeliverables, TrevanetModelExchangeRunsToItsStopTime) {
    const std::string fmu = deliverable("trevanet", "Trevanet");
    if (!require(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    // The fixed-step Euler stopped early on this network with a discard.
    const fmuhost::CsvTable me = run(fmu, "me", {"--tolerance", tightTolerance});
    const fmuhost::CsvTable cs = run(fmu, "cs", {"--tolerance", tightTolerance});
    ASSERT_EQ(me.rows.size(), 501u);
    EXPECT_EQ(me.rows.back()[0], 0.6);
    // The fault (RF.tfault) is a time event on the output point 0.3.
    expectAgreement(me, cs, agreement, {0.3});
}

// At the model's own tolerance (1e-7) the run stays close to one at 1e-10
// after the fault as well as before it. The network starts at rest (states
// zero): the host's CVODE once forced its step-size floor on the first step
// and formed its Jacobian with steps too small for the FMU's rounding, and
// the error of the first steps lasted the whole run (3.2e-3 of the peak of
// ICs after the fault; 0.18 at tolerance 1e-5).
// What is left is BDF's own global error, about 350 times the tolerance on
// ICs (1e-8 gives 5e-6): switched on at rest, the network rings at about
// 383 Hz beside its 50 Hz for the whole run, 10000 steps up to the fault,
// and the phase error of that ringing (1e-4 of the capacitor voltages at
// t = 0.3) stays out of the outputs until the fault couples it in. A plain
// CVODE driver with rtol = atol = 1e-7 ends there too: it is no fault of
// the host, and it keeps this bound above the 1e-5 that holds for the other
// deliverables at their tolerances.
TEST_F(HostDeliverables, TrevanetModelExchangeAtItsToleranceAgreesWithATightRun) {
    const std::string fmu = deliverable("trevanet", "Trevanet");
    if (!require(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    const fmuhost::CsvTable own = run(fmu, "me", {});
    const fmuhost::CsvTable tight = run(fmu, "me", {"--tolerance", "1e-10"});
    ASSERT_EQ(own.rows.size(), 501u);
    // 3.5e-5 today.
    expectAgreement(own, tight, 5e-5, {0.3});
    const fmuhost::CsvTable loose = run(fmu, "me", {"--tolerance", "1e-5"});
    expectAgreement(loose, tight, 2e-3, {0.3});
}

TEST_F(HostDeliverables, BrelmoorModelExchangeAgreesWithCoSimulation) {
    const std::string fmu = deliverable("brelmoor", "Brelmoor");
    if (!require(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    const std::string inputs = writeFile("in.csv", "time,T1,T2\n0,20,20\n1,20,30\n");
    const std::vector<std::string> args = {"--input-file", inputs, "--tolerance", tightTolerance};
    const fmuhost::CsvTable me = run(fmu, "me", args);
    const fmuhost::CsvTable cs = run(fmu, "cs", args);
    ASSERT_EQ(me.rows.size(), 501u);
    EXPECT_EQ(me.rows.back()[0], 1.0);
    expectAgreement(me, cs, 1e-12);
}

// Constant inputs u1 = 2.3 and u2 = -5000 switch all four outputs.
const char* const quintarelInputs = "time,u1,u2\n0,2.3,-5000\n";
const char* const quintarelColumns =
    "y1,y2,y3,y4,zEK.multiplicateur1.Y1,zEK.multiplicateur1.Y3,zEK.multiplicateur1.Y5";

TEST_F(HostDeliverables, QuintarelModelExchangeAgreesWithCoSimulation) {
    const std::string fmu = deliverable("quintarel", "Quintarel");
    if (!require(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    const std::vector<std::string> args = {
        "--input-file",       writeFile("in.csv", quintarelInputs),
        "--tolerance",        tightTolerance,
        "--output-variables", quintarelColumns};
    const fmuhost::CsvTable me = run(fmu, "me", args);
    const fmuhost::CsvTable cs = run(fmu, "cs", args);
    ASSERT_EQ(me.rows.size(), 501u);
    EXPECT_EQ(me.rows.back()[0], 2.0);
    EXPECT_EQ(me.rows.back()[1], 1.0);
    EXPECT_EQ(me.rows.back()[2], 1.0);
    // The switching outputs agree exactly on every output point.
    expectAgreement(me, cs, agreement);
    for (std::size_t i = 0; i < me.rows.size(); ++i) {
        for (std::size_t j = 1; j <= 4; ++j) {
            EXPECT_EQ(me.rows[i][j], cs.rows[i][j]) << "y" << j << " at t = " << me.rows[i][0];
        }
    }
}

// Outputs y1..y4 at the end of a run that stops at stopTime.
std::vector<double> outputsAt(const std::string& fmu, const char* interface,
                              const std::string& inputs, const std::string& out, double stopTime) {
    char stop[32];
    std::snprintf(stop, sizeof stop, "%.17g", stopTime);
    ::testing::internal::CaptureStdout();
    const int status =
        fmuhost::runHost({fmu, "--interface-type", interface, "--input-file", inputs, "--tolerance",
                          tightTolerance, "--output-interval", "1e-3", "--stop-time", stop,
                          "--output-variables", "y1,y2,y3,y4", "--output-file", out});
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    fmuhost::CsvTable table;
    std::string error;
    EXPECT_TRUE(fmuhost::readCsvFile(out, table, error)) << error;
    if (table.rows.empty()) {
        return {};
    }
    return std::vector<double>(table.rows.back().begin() + 1, table.rows.back().end());
}

// The instant in (low, high] at which the outputs change from their values
// at low to those at high, by bisection on the stop time down to 1e-7.
double switchingTime(const std::string& fmu, const char* interface, const std::string& inputs,
                     const std::string& out, double low, double high) {
    const std::vector<double> before = outputsAt(fmu, interface, inputs, out, low);
    const std::vector<double> after = outputsAt(fmu, interface, inputs, out, high);
    while (high - low > 1e-7) {
        const double middle = 0.5 * (low + high);
        const std::vector<double> values = outputsAt(fmu, interface, inputs, out, middle);
        if (values == before) {
            low = middle;
        } else if (values == after) {
            high = middle;
        } else {
            ADD_FAILURE() << "outputs switch at more than one instant in (" << low << ", " << high
                          << "]";
            break;
        }
    }
    return 0.5 * (low + high);
}

TEST_F(HostDeliverables, QuintarelSwitchingTimesAgreeWithCoSimulation) {
    const std::string fmu = deliverable("quintarel", "Quintarel");
    if (!require(fmu)) {
        GTEST_SKIP() << fmu << " is not built";
    }
    const std::string inputs = writeFile("in.csv", quintarelInputs);
    // The output intervals in which the outputs switch, from a run of
    // model exchange with one row per millisecond.
    const fmuhost::CsvTable coarse =
        run(fmu, "me",
            {"--input-file", inputs, "--tolerance", tightTolerance, "--output-interval", "1e-3",
             "--stop-time", "0.7", "--output-variables", "y1,y2,y3,y4"});
    std::vector<std::pair<double, double>> brackets;
    for (std::size_t i = 1; i < coarse.rows.size(); ++i) {
        if (!std::equal(coarse.rows[i].begin() + 1, coarse.rows[i].end(),
                        coarse.rows[i - 1].begin() + 1)) {
            brackets.push_back({coarse.rows[i - 1][0], coarse.rows[i][0]});
        }
    }
    // y3 on when the voltage branch turns true; y1 on and y3 off when the
    // TMII hold ends after DPN; y2 and y4 on Tempo after DPN.
    const double window = 0.02, Sw = 8000.0, Sv = 2309.4, u1 = 2.3, u2 = -5000.0;
    const double dpn = window * Sw / std::fabs(u1 * u2);
    const double expected[] = {window * (Sv / std::fabs(u2)) * (Sv / std::fabs(u2)), dpn + 0.55,
                               dpn + 0.6};
    ASSERT_EQ(brackets.size(), 3u);
    const std::string out = dir_ + "/bisect.csv";
    for (std::size_t k = 0; k < brackets.size(); ++k) {
        const double me =
            switchingTime(fmu, "me", inputs, out, brackets[k].first, brackets[k].second);
        const double cs =
            switchingTime(fmu, "cs", inputs, out, brackets[k].first, brackets[k].second);
        std::printf("  switching %zu: model exchange %.9f, co-simulation %.9f, equations %.9f\n",
                    k + 1, me, cs, expected[k]);
        EXPECT_NEAR(me, cs, 1e-6);
        EXPECT_NEAR(me, expected[k], 1e-6);
    }
}

// The other deliverables with continuous states at their default
// tolerances (Quintarel has none and gets 1e-5, Pelmarest 1e-6) against
// runs at 1e-10: every output within 1e-5 of its peak on every output point
// but those of time events. Quintarel switches on its inputs, Pelmarest
// (no outputs: its states) steps its load at t = 1 and settles; its first
// five seconds hold the largest differences of its twenty.
struct ToleranceCase {
    const char* folder;
    const char* name;
    std::vector<std::string> args;
    std::vector<double> eventTimes;
};

TEST_F(HostDeliverables, ModelExchangeAtTheDefaultToleranceAgreesWithATightRun) {
    const std::vector<ToleranceCase> cases = {
        {"quintarel",
         "Quintarel",
         {"--input-file", writeFile("in.csv", quintarelInputs), "--output-variables",
          quintarelColumns},
         {}},
        {"pelmarest",
         "Pelmarest_me",
         {"--start-value", "pQ_Load.var_time_deltaPQ=1", "--stop-time", "5", "--output-variables",
          "Generator_ex3.w,Generator_ex3.theta,Generator_ex3.Eqp,"
          "regulation_vitesse.transferFunction.x_scaled[1],regulation_vitesse.limIntegrator.y"},
         {1.0}},
    };
    for (const ToleranceCase& c : cases) {
        const std::string fmu = deliverable(c.folder, c.name);
        if (!require(fmu)) {
            std::printf("%s is not built\n", fmu.c_str());
            continue;
        }
        SCOPED_TRACE(c.name);
        std::vector<std::string> tight = c.args;
        tight.insert(tight.end(), {"--tolerance", "1e-10"});
        const fmuhost::CsvTable own = run(fmu, "me", c.args);
        const fmuhost::CsvTable reference = run(fmu, "me", tight);
        ASSERT_EQ(own.rows.size(), 501u);
        expectAgreement(own, reference, agreement, c.eventTimes);
    }
}

}  // namespace
