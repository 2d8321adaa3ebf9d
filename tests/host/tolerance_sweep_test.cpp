// Trevanet's accuracy follows its tolerance: co-simulation and model
// exchange run by the host over a sweep of relative tolerances at two
// output intervals, each against a run at 1e-12 with the same interval.
// The error of a run is its worst output error as a fraction of that
// output's peak; the rows at the fault (a time event on the output point
// 0.3, where co-simulation gives the value before the event and model
// exchange the one after it) are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv.h"
#include "host.h"

namespace {

const double faultTime = 0.3;
const char* const referenceTolerance = "1e-12";
// Loosest first: each error may be at most twice the one before it.
const char* const tolerances[] = {"1e-5", "3e-6", "1e-6", "3e-7", "1e-7", "1e-8", "1e-9"};
const char* const defaultTolerance = "1e-7";

struct Sweep {
    const char* interface;  // "cs" or "me"
    const char* interval;
    // Model exchange at the default tolerance: 1.5 times what two
    // independent CVODE hosts give (0: no bound of this kind).
    double atDefault;
};

void PrintTo(const Sweep& s, std::ostream* os) { *os << s.interface << " " << s.interval; }

struct Error {
    double overall = 0.0;
    double beforeFault = 0.0;
};

// Worst error of run against reference, per output relative to its peak in
// the reference.
Error runError(const fmuhost::CsvTable& run, const fmuhost::CsvTable& reference) {
    Error e;
    EXPECT_EQ(run.columns, reference.columns);
    EXPECT_EQ(run.rows.size(), reference.rows.size());
    if (run.columns != reference.columns || run.rows.size() != reference.rows.size()) {
        e.overall = INFINITY;
        return e;
    }
    for (std::size_t j = 1; j < run.columns.size(); ++j) {
        double peak = 0.0;
        for (const std::vector<double>& row : reference.rows) {
            peak = std::fmax(peak, std::fabs(row[j]));
        }
        for (std::size_t i = 0; i < run.rows.size(); ++i) {
            const double t = reference.rows[i][0];
            EXPECT_EQ(run.rows[i][0], t);
            if (std::fabs(t - faultTime) < 1e-12) {
                continue;
            }
            const double error = std::fabs(run.rows[i][j] - reference.rows[i][j]) / peak;
            e.overall = std::fmax(e.overall, error);
            if (t < faultTime) {
                e.beforeFault = std::fmax(e.beforeFault, error);
            }
        }
    }
    return e;
}

class TrevanetTolerance : public ::testing::TestWithParam<Sweep> {
protected:
    void SetUp() override {
        fmu_ = std::string(HOST_BUILD_DIR) + "/deliverables/trevanet/Trevanet.fmu";
        if (!std::filesystem::exists(fmu_)) {
            GTEST_SKIP() << fmu_ << " is not built";
        }
        // One process per test (ctest): the process id keeps runs apart.
        dir_ = ::testing::TempDir() + "host_sweep_" + std::to_string(getpid());
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(std::filesystem::create_directory(dir_)) << dir_;
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    fmuhost::CsvTable run(const char* interface, const char* interval, const char* tolerance) {
        const std::string out = dir_ + "/" + interface + "-" + tolerance + ".csv";
        const std::string what = std::string(interface) + " at " + interval + " s, " + tolerance;
        fmuhost::CsvTable table;
        std::string error;
        if (fmuhost::runHost({fmu_, "--interface-type", interface, "--output-interval", interval,
                              "--tolerance", tolerance, "--output-file", out}) != 0) {
            ADD_FAILURE() << "the host failed: " << what;
        } else if (!fmuhost::readCsvFile(out, table, error)) {
            ADD_FAILURE() << what << ": " << error;
        }
        return table;
    }

    std::string fmu_;
    std::string dir_;
};

TEST_P(TrevanetTolerance, ErrorFallsWithTheTolerance) {
    const Sweep& s = GetParam();
    const fmuhost::CsvTable reference = run(s.interface, s.interval, referenceTolerance);
    ASSERT_EQ(reference.rows.back()[0], 0.6);
    double looser = INFINITY;
    for (const char* tolerance : tolerances) {
        SCOPED_TRACE(std::string("tolerance ") + tolerance);
        const double tol = std::atof(tolerance);
        const Error e = runError(run(s.interface, s.interval, tolerance), reference);
        std::printf("  %s %s tolerance %-5s error %.3g (%.0f x tolerance), before the fault %.3g\n",
                    s.interface, s.interval, tolerance, e.overall, e.overall / tol, e.beforeFault);
        EXPECT_LE(e.overall, 1500.0 * tol);
        EXPECT_LE(e.overall, 2.0 * looser);
        if (s.atDefault > 0.0) {
            EXPECT_LE(e.beforeFault, 1e-6);
            if (std::string(tolerance) == defaultTolerance) {
                EXPECT_LE(e.overall, s.atDefault);
            }
        }
        looser = e.overall;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, TrevanetTolerance,
                         ::testing::Values(Sweep{"cs", "1e-3", 0.0}, Sweep{"cs", "1e-4", 0.0},
                                           Sweep{"me", "1e-3", 1.5 * 3.63e-5},
                                           Sweep{"me", "1e-4", 1.5 * 5.04e-5}),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                             std::string name =
                                 std::string(info.param.interface) + "_" + info.param.interval;
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = 'm';
                                 }
                             }
                             return name;
                         });

// One FMU, two interfaces, one answer: at the default tolerance the two agree
// within 1e-4 of each output's peak (they disagreed by 3e-3 while the
// co-simulation's Jacobian was rounding noise).
TEST_F(TrevanetTolerance, CoSimulationAndModelExchangeAgree) {
    for (const char* interval : {"1e-3", "1e-4"}) {
        SCOPED_TRACE(interval);
        const Error e =
            runError(run("me", interval, defaultTolerance), run("cs", interval, defaultTolerance));
        std::printf("  interval %s: largest difference %.3g of peak\n", interval, e.overall);
        EXPECT_LE(e.overall, 1e-4);
    }
}

}  // namespace
