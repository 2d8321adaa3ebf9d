// Model exchange of the fake FMUs (dx/dt = -x, x(0) = 1, indicator x - 0.5,
// time event at 0.75) under CVODE and Euler, in both FMI versions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "csv.h"
#include "host.h"

namespace {

class HostModelExchange : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "host_me_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name.data();
        out_ = dir_ + "/out.csv";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    int run(const std::string& fmu, std::vector<std::string> args) {
        args.insert(args.begin(), fmu);
        args.push_back("--output-file");
        args.push_back(out_);
        return fmuhost::runHost(args);
    }

    fmuhost::CsvTable result() {
        fmuhost::CsvTable table;
        std::string error;
        EXPECT_TRUE(fmuhost::readCsvFile(out_, table, error)) << error;
        return table;
    }

    std::string dir_;
    std::string out_;
};

struct Version {
    const char* fmu;
    std::vector<std::string> interface;
};

const Version versions[] = {
    {HOST_FAKE_FMU, {"--interface-type", "me"}},
    {HOST_FAKE1_DIR, {}},
};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(HostModelExchange, CvodeLocatesTheStateEventAndHitsTheTimeEvent) {
    // With a jump of x by 1 at the time event, x rises above 0.5 again and
    // crosses it a second time at 0.75 + ln(2 (e^-0.75 + 1)).
    const double afterJump = std::exp(-0.75) + 1.0;
    struct Case {
        const char* jump;
        double y;
        double events;
    };
    const Case cases[] = {
        {"0", 2.0 * std::exp(-2.0), 2.0},
        {"1", 2.0 * afterJump * std::exp(-1.25), 3.0},
    };
    for (const Version& version : versions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version.fmu) + " jump " + c.jump);
            ASSERT_EQ(run(version.fmu, joined(version.interface,
                                              {"--tolerance", "1e-10", "--start-value",
                                               std::string("jump=") + c.jump, "--output-variables",
                                               "y,events,tState,tTimeEvent"})),
                      0);
            const fmuhost::CsvTable table = result();
            ASSERT_EQ(table.rows.size(), 501u);
            const std::vector<double>& last = table.rows.back();
            EXPECT_EQ(last[0], 2.0);
            EXPECT_NEAR(last[1], c.y, 1e-8);
            EXPECT_EQ(last[2], c.events);
            EXPECT_NEAR(last[3], std::log(2.0), 1e-9);
            EXPECT_EQ(last[4], 0.75);
            // Output points are hit exactly.
            EXPECT_EQ(table.rows[250][0], 1.0);
        }
    }
}

TEST_F(HostModelExchange, EulerStaysAvailable) {
    // h = 0.004, with the steps around the time event at 0.75 cut in halves.
    const double y = 2.0 * std::pow(1.0 - 0.004, 499) * std::pow(1.0 - 0.002, 2);
    for (const Version& version : versions) {
        SCOPED_TRACE(version.fmu);
        ASSERT_EQ(
            run(version.fmu, joined(version.interface, {"--solver", "euler", "--output-variables",
                                                        "y,events,tTimeEvent"})),
            0);
        const fmuhost::CsvTable table = result();
        ASSERT_EQ(table.rows.size(), 501u);
        EXPECT_NEAR(table.rows.back()[1], y, 1e-14);
        EXPECT_EQ(table.rows.back()[2], 2.0);
        EXPECT_EQ(table.rows.back()[3], 0.75);
    }
}

TEST_F(HostModelExchange, StepEventAndTerminationFromTheStep) {
    ::testing::internal::CaptureStdout();
    const int status = run(HOST_FAKE_FMU, {"--interface-type", "me", "--tolerance", "1e-10",
                                           "--start-value", "stepEventTime=1.01", "--start-value",
                                           "endTime=1.5", "--output-variables", "y,events"});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_NE(printed.find("fmuhost: the model ended the simulation at t = 1.5\n"),
              std::string::npos)
        << printed;
    const fmuhost::CsvTable table = result();
    // 0, 0.004, ..., 1.5: the step that ends on 1.5 ends the run.
    ASSERT_EQ(table.rows.size(), 376u);
    EXPECT_EQ(table.rows.back()[0], 1.5);
    EXPECT_NEAR(table.rows.back()[1], 2.0 * std::exp(-1.5), 1e-6);
    // The state event, the time event and the step event after 1.01.
    EXPECT_EQ(table.rows.back()[2], 3.0);
    EXPECT_EQ(table.rows[252][2], 2.0);  // t = 1.008
    EXPECT_EQ(table.rows[253][2], 3.0);  // t = 1.012
}

TEST_F(HostModelExchange, FailingModelEndsTheRunWithTheCause) {
    ::testing::internal::CaptureStderr();
    const int status =
        run(HOST_FAKE_FMU, {"--interface-type", "me", "--start-value", "failTime=1"});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // CVODE steps past the output points: the failing evaluation lies at or
    // after failTime, inside the step from the last point CVODE reached, and
    // the rows end at the last output point before that one.
    const std::string model = "[error] HostFake: fake failure at t (";
    const std::string::size_type at = errors.find(model);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_GE(std::atof(errors.c_str() + at + model.size()), 1.0) << errors;
    const std::string host =
        "fmuhost: error: fmiGetDerivatives answered error (CVODE: CVode "
        "failed with CV_RHSFUNC_FAIL at t = ";
    const std::string::size_type hostAt = errors.find(host);
    ASSERT_NE(hostAt, std::string::npos) << errors;
    const double reached = std::atof(errors.c_str() + hostAt + host.size());
    EXPECT_LT(reached, 1.0) << errors;
    EXPECT_GT(reached, 0.9) << errors;
    const fmuhost::CsvTable table = result();
    ASSERT_FALSE(table.rows.empty());
    EXPECT_NEAR(table.rows.back()[0], std::floor(reached / 0.004) * 0.004, 1e-12) << errors;
}

TEST_F(HostModelExchange, FailingIntegratorEndsTheRunWithItsMessage) {
    ::testing::internal::CaptureStderr();
    const int status = run(HOST_FAKE_FMU, {"--interface-type", "me", "--start-value", "nanTime=1"});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // CVODE's flag and then its own explanation; the step size reaches its
    // floor instead of shrinking towards 1 without end.
    const std::string::size_type at = errors.find("fmuhost: error: CVODE: CVode failed with CV_");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find(": At t = 1 and h = ", at), std::string::npos) << errors;
    // It stopped within rounding short of t = 1, the output point it ran to.
    EXPECT_NE(errors.find("fmuhost: the rows up to t = 0.996 are in "), std::string::npos)
        << errors;
}

}  // namespace
