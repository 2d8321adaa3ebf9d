// Directional derivatives of the three deliverables in model exchange,
// between events: each column against a wide central difference taken in
// the test through the ordinary calls, repeated calls bit for bit, and the
// evaluations after a directional derivative bit for bit against a run
// (a forked copy of the process) without it.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "fmihost_fixture.h"
#include "fmu_library.h"

namespace {

// Builds value references, brings a model instance to a chosen point and compares its directional
// derivatives with results obtained in other ways. Exchange::open does the preparation: for a
// model with states it first fetches them from a forked co-simulation run, then takes a
// model-exchange instance into continuous-time mode. The tests work on that instance and close it
// at the end. Columns run over states and then inputs, rows over derivatives and then outputs, and
// the helpers rely on that order. inForkedCopy isolates a run and returns its results as doubles.
fmiValueReference state(unsigned i) { return 0x02000000u | i; }
// The index fills the low bits below a fixed prefix, so derivative(2) is 0x23000002. An index of
// 0x1000000 or more would change the prefix.
fmiValueReference derivative(unsigned i) { return 0x23000000u | i; }
fmiValueReference input(unsigned i) { return 0x05000000u | i; }
fmiValueReference output(unsigned i) { return 0x14000000u | i; }

struct Deliverable {
    const char* name;
    const char* library;
    const char* guid;
    // These counts size the buffers and loops below, so they must match the library. An nx of 0
    // skips the warm-up run and most of the state calls.
    size_t nx, ni, nu, ny;
    // Needs at least nu entries, since the loops read inputs[k] for every k below nu.
    std::vector<double> inputs;  // values set before initialization
    double warmUpTime;           // of the co-simulation run that gives the states
};

// 15 states and 2 inputs make 17 columns; 15 derivatives and 4 outputs make 19 rows, so the full
// matrix has 323 entries.
const Deliverable trevanet = {
    "Trevanet", TREVANET_LIBRARY, "{247fb160-98be-4c9f-b257-5332f273370c}", 15, 6, 2, 4, {0.0, 0.0},
    0.05};
const Deliverable quintarel = {"Quintarel",
                               QUINTAREL_LIBRARY,
                               "{5d1f8a3c-9b2e-4c71-a0d4-3e6b7f92c158}",
                               3,
                               30,
                               2,
                               4,
                               {2.3, -5000.0},
                               0.01};
// Without states there is no warm-up run, and the matrix is just the 2 outputs by the 2 inputs.
const Deliverable brelmoor = {"Brelmoor",
                              BRELMOOR_LIBRARY,
                              "{c922011c-cc1b-4328-b319-d7432d2a0c37}",
                              0,
                              0,
                              2,
                              2,
                              {20.0, 25.0},
                              0.0};

// Declared ahead because statesFromCosimulation calls it before its definition.
std::vector<double> inForkedCopy(const std::function<std::vector<double>()>& body);

// The states of a co-simulation run to the deliverable's warm-up time,
// taken in a forked copy of the process so that this process has never
// instantiated the library.
std::vector<double> statesFromCosimulation(const Deliverable& d) {
    return inForkedCopy([&] {
        // Every early return below hands back these NaNs, which Exchange::open recognises as a
        // failed run.
        std::vector<double> x(d.nx, NAN);
        FmuLibrary fmu;
        if (!loadFmuLibrary(d.library, &fmu)) return x;
        resetTestHost();
        fmiComponent c = fmu.instantiate("m", fmiCoSimulation, d.guid, "", &testHost()->functions,
                                         fmiFalse, fmiFalse);
        if (c == nullptr || fmu.setupExperiment(c, fmiTrue, 1e-7, 0.0, fmiFalse, 0.0) != fmiOK)
            return x;
        for (unsigned k = 0; k < d.nu; ++k) {
            fmiValueReference vr = input(k);
            fmu.setReal(c, &vr, 1, &d.inputs[k]);
        }
        if (fmu.enterInitializationMode(c) != fmiOK || fmu.exitInitializationMode(c) != fmiOK)
            return x;
        // Rounded, because the quotient need not be a whole number in floating point: 0.05 gives
        // 50 steps and 0.01 gives 10.
        long steps = lround(d.warmUpTime / 1e-3);
        for (long k = 0; k < steps; ++k)
            if (fmu.doStep(c, 1e-3 * k, 1e-3, fmiTrue) != fmiOK) return x;
        for (unsigned k = 0; k < d.nx; ++k) {
            fmiValueReference vr = state(k);
            fmu.getReal(c, &vr, 1, &x[k]);
        }
        return x;
    });
}

// An initialized model-exchange instance in continuous-time mode, at the
// states of a co-simulation run (explicit steps would not do: Trevanet's
// eigenvalues reach about 1e12).
struct Exchange {
    FmuLibrary fmu;
    fmiComponent c = nullptr;
    const Deliverable* model = nullptr;
    // The time last set on the instance; laterEvaluations moves it on.
    double time = 0.0;
    // The first nx entries of each are states and derivatives; inputs and outputs follow. An index
    // below nx therefore tells the two kinds apart.
    std::vector<fmiValueReference> knowns, unknowns;

    bool open(const Deliverable& d) {
        model = &d;
        std::vector<double> x;
        if (d.nx > 0) {
            // Fetched before the library is loaded here, so the forked copy does not inherit a
            // load or an instance made by this Exchange.
            x = statesFromCosimulation(d);
            // A size mismatch means the forked copy delivered nothing; a value that is not finite
            // means that its run stopped early.
            if (x.size() != d.nx) return false;
            for (double v : x)
                if (!isfinite(v)) return false;
        }
        resetTestHost();
        if (!loadFmuLibrary(d.library, &fmu)) return false;
        c = fmu.instantiate("m", fmiModelExchange, d.guid, "", &testHost()->functions, fmiFalse,
                            fmiFalse);
        if (c == nullptr) return false;
        if (fmu.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0) != fmiOK) return false;
        for (unsigned k = 0; k < d.nu; ++k) {
            fmiValueReference vr = input(k);
            if (fmu.setReal(c, &vr, 1, &d.inputs[k]) != fmiOK) return false;
        }
        if (fmu.enterInitializationMode(c) != fmiOK) return false;
        if (fmu.exitInitializationMode(c) != fmiOK) return false;
        fmiEventInfo info;
        // Set by hand so that the loop makes its first call. The cap of 100 rounds keeps a model
        // that goes on asking for another update from hanging the test.
        info.newDiscreteStatesNeeded = fmiTrue;
        for (int k = 0; k < 100 && info.newDiscreteStatesNeeded; ++k)
            if (fmu.newDiscreteStates(c, &info) != fmiOK) return false;
        if (fmu.enterContinuousTimeMode(c) != fmiOK) return false;
        for (unsigned k = 0; k < d.nx; ++k) knowns.push_back(state(k));
        for (unsigned k = 0; k < d.nu; ++k) knowns.push_back(input(k));
        for (unsigned k = 0; k < d.nx; ++k) unknowns.push_back(derivative(k));
        for (unsigned k = 0; k < d.ny; ++k) unknowns.push_back(output(k));
        // FMI 2.0 accepts continuous states only in continuous-time mode, so this has to come
        // after the mode change above.
        if (d.nx > 0) {
            time = d.warmUpTime;
            if (fmu.setTime(c, time) != fmiOK) return false;
            if (fmu.setContinuousStates(c, x.data(), d.nx) != fmiOK) return false;
        }
        return true;
    }

    // Clearing c makes a second call do nothing.
    void close() {
        if (c != nullptr) fmu.freeInstance(c);
        c = nullptr;
    }

    std::vector<double> states() {
        std::vector<double> x(model->nx);
        if (model->nx > 0) {
            EXPECT_EQ(fmu.getContinuousStates(c, x.data(), x.size()), fmiOK);
        }
        return x;
    }

    // The unknowns by ordinary calls: derivatives, then outputs.
    std::vector<double> evaluate() {
        // Laid out as unknowns is, so entry i here and entry i of a directional column belong to
        // the same quantity.
        std::vector<double> values(model->nx + model->ny);
        if (model->nx > 0) {
            EXPECT_EQ(fmu.getDerivatives(c, values.data(), model->nx), fmiOK);
        }
        EXPECT_EQ(fmu.getReal(c, &unknowns[model->nx], model->ny, &values[model->nx]), fmiOK);
        return values;
    }

    // Sets known j (a state or an input) to `value`.
    void setKnown(size_t j, double value) {
        if (j < model->nx) {
            // setContinuousStates takes the whole vector, so the current states are read, one
            // entry is replaced and all are written back.
            std::vector<double> x = states();
            x[j] = value;
            EXPECT_EQ(fmu.setContinuousStates(c, x.data(), x.size()), fmiOK);
        } else {
            EXPECT_EQ(fmu.setReal(c, &knowns[j], 1, &value), fmiOK);
        }
    }

    double known(size_t j) {
        double value = NAN;
        EXPECT_EQ(fmu.getReal(c, &knowns[j], 1, &value), fmiOK);
        return value;
    }

    // Column j of the Jacobian by a wide central difference (exact for a
    // model that is linear or quadratic in the known).
    std::vector<double> referenceColumn(size_t j) {
        double c0 = known(j);
        // Relative for large values and absolute for small ones: a known of -5000 is moved by 5,
        // one of 2.3 by 0.0023 and one of 0 by 0.001.
        double d = 1e-3 * fmax(1.0, fabs(c0));
        double up = c0 + d, down = c0 - d;
        setKnown(j, up);
        std::vector<double> fUp = evaluate();
        setKnown(j, down);
        std::vector<double> fDown = evaluate();
        // Puts the known back, so that the next column is taken at the same point.
        setKnown(j, c0);
        std::vector<double> column(fUp.size());
        // Divides by the distance between the two values really set, which can differ from 2 * d
        // by rounding.
        for (size_t i = 0; i < column.size(); ++i) column[i] = (fUp[i] - fDown[i]) / (up - down);
        return column;
    }

    std::vector<double> directionalColumn(size_t j) {
        std::vector<double> column(unknowns.size(), NAN);
        // A seed of 1 on a single known makes the result that known's column of the Jacobian.
        const fmiReal one = 1.0;
        EXPECT_EQ(fmu.getDirectionalDerivative(c, unknowns.data(), unknowns.size(), &knowns[j], 1,
                                               &one, column.data()),
                  fmiOK);
        return column;
    }

    // Every column in one vector, column after column.
    std::vector<double> directionalMatrix() {
        // The entry for unknown i and known j ends up at j * unknowns.size() + i.
        std::vector<double> all;
        for (size_t j = 0; j < knowns.size(); ++j) {
            std::vector<double> column = directionalColumn(j);
            all.insert(all.end(), column.begin(), column.end());
        }
        return all;
    }
};

// Largest error of the directional derivative's columns, each relative to
// the largest entry of its reference column; a column that is zero up to the
// reference's own rounding (Trevanet's inputs act through events only) is
// taken relative to the largest entry of the matrix. States and inputs apart.
struct Agreement {
    double states = 0.0, inputs = 0.0;
};

Agreement compareWithDifferences(Exchange& e) {
    std::vector<std::vector<double>> reference, directional;
    double largest = 0.0;
    // All reference columns come first, because the fallback scale below needs the largest entry
    // of the whole matrix.
    for (size_t j = 0; j < e.knowns.size(); ++j) {
        reference.push_back(e.referenceColumn(j));
        for (double v : reference.back()) largest = fmax(largest, fabs(v));
    }
    for (size_t j = 0; j < e.knowns.size(); ++j) directional.push_back(e.directionalColumn(j));
    Agreement worst;
    for (size_t j = 0; j < e.knowns.size(); ++j) {
        double scale = 0.0;
        for (double v : reference[j]) scale = fmax(scale, fabs(v));
        // With a largest entry of 1e12, a column whose own maximum is 1e3 lies below the 1e6 limit
        // and is measured against 1e12.
        if (scale < 1e-6 * largest) scale = largest;
        // A reference matrix of zeros leaves the error absolute instead of dividing by zero.
        if (scale == 0.0) scale = 1.0;
        double error = 0.0;
        for (size_t i = 0; i < reference[j].size(); ++i) {
            double difference = fabs(directional[j][i] - reference[j][i]);
            if (!(difference <= error)) error = difference;  // NaN sticks
        }
        double relative = error / scale;
        double& slot = j < e.model->nx ? worst.states : worst.inputs;
        if (!(relative <= slot)) slot = relative;
    }
    return worst;
}

// Runs `body` in a forked copy of this process and returns its values.
std::vector<double> inForkedCopy(const std::function<std::vector<double>()>& body) {
    // The child sends the number of values and then the values through a pipe. Expectations that
    // fail inside body are recorded in the child alone, so callers have to check what comes back.
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::vector<double> values = body();
        size_t n = values.size();
        bool written =
            write(fds[1], &n, sizeof n) == (ssize_t)sizeof n &&
            write(fds[1], values.data(), n * sizeof(double)) == (ssize_t)(n * sizeof(double));
        // _exit leaves without running exit handlers or returning into the test runner, which
        // would otherwise go on in the child as well.
        _exit(written ? 0 : 1);
    }
    // While the parent held its own write end, the reads below would never see the end of the data
    // if the child died early.
    close(fds[1]);
    std::vector<double> values;
    size_t n = 0;
    // A child that ended before writing gives a short read and so an empty result. The bound keeps
    // a senseless count from causing a huge allocation.
    if (read(fds[0], &n, sizeof n) == (ssize_t)sizeof n && n < 100000) {
        values.resize(n);
        size_t got = 0;
        // A pipe may deliver the data in pieces, so reading goes on until all bytes are in. An
        // incomplete transfer is dropped below rather than returned in part.
        while (got < n * sizeof(double)) {
            ssize_t r = read(fds[0], (char*)values.data() + got, n * sizeof(double) - got);
            if (r <= 0) break;
            got += (size_t)r;
        }
        if (got != n * sizeof(double)) values.clear();
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child with more data than the pipe holds blocks in write
    // until the parent takes some.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return values;
}

void expectBitIdentical(const std::vector<double>& a, const std::vector<double>& b,
                        const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while two NaNs with
    // the same bits count as equal.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(memcmp(&a[i], &b[i], sizeof(double)), 0)
            << what << " entry " << i << ": " << a[i] << " vs " << b[i];
}

// The ordinary evaluations after an optional directional derivative at the
// current point: the unknowns, the event indicators, then the unknowns at
// two later points. `evaluatedFirst`: the point is evaluated before.
std::vector<double> laterEvaluations(Exchange& e, bool withDirectional, bool evaluatedFirst) {
    std::vector<double> x = e.states();
    EXPECT_EQ(e.fmu.setContinuousStates(e.c, x.data(), x.size()), fmiOK);
    std::vector<double> values;
    if (evaluatedFirst) values = e.evaluate();
    if (withDirectional) {
        // The results are dropped on purpose; only the effect of the calls on later evaluations
        // matters here.
        e.directionalMatrix();
        e.directionalMatrix();
    }
    std::vector<double> now = e.evaluate();
    values.insert(values.end(), now.begin(), now.end());
    std::vector<double> indicators(e.model->ni);
    if (e.model->ni > 0) {
        EXPECT_EQ(e.fmu.getEventIndicators(e.c, indicators.data(), indicators.size()), fmiOK);
    }
    values.insert(values.end(), indicators.begin(), indicators.end());
    double t = e.time;
    for (int k = 0; k < 2; ++k) {
        t += 1e-6;
        // An explicit Euler step of 1e-6: the first nx entries of now are the derivatives at the
        // current point. That is why now is evaluated again at the end of each pass, before the
        // second step uses it.
        for (size_t i = 0; i < x.size(); ++i) x[i] += 1e-6 * now[i];
        EXPECT_EQ(e.fmu.setTime(e.c, t), fmiOK);
        if (!x.empty()) {
            EXPECT_EQ(e.fmu.setContinuousStates(e.c, x.data(), x.size()), fmiOK);
        }
        now = e.evaluate();
        values.insert(values.end(), now.begin(), now.end());
    }
    // The instance stays at the later point, so a second call starts there: from 0.05 the first
    // call ends near 0.050002.
    e.time = t;
    return values;
}

class DirectionalDerivative : public ::testing::TestWithParam<const Deliverable*> {};

TEST_P(DirectionalDerivative, AgreesWithWideCentralDifferences) {
    Exchange e;
    ASSERT_TRUE(e.open(*GetParam()));
    Agreement worst = compareWithDifferences(e);
    printf("largest relative error: states %.3g, inputs %.3g\n", worst.states, worst.inputs);
    EXPECT_LE(worst.states, 1e-5);
    EXPECT_LE(worst.inputs, 1e-5);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(loggedProblems().empty()) << loggedProblems().front();
    e.close();
}

TEST_P(DirectionalDerivative, RepeatedCallsAreBitIdentical) {
    Exchange e;
    ASSERT_TRUE(e.open(*GetParam()));
    e.evaluate();  // as a host has done before it asks for a Jacobian
    std::vector<double> first = e.directionalMatrix();
    std::vector<double> second = e.directionalMatrix();
    std::vector<double> third = e.directionalMatrix();
    // Both later matrices are held against the first, so a slow drift from call to call cannot
    // hide.
    expectBitIdentical(first, second, "second call");
    expectBitIdentical(first, third, "third call");
    EXPECT_TRUE(loggedProblems().empty());
    e.close();
}

TEST_P(DirectionalDerivative, SeedVectorContractsTheColumns) {
    Exchange e;
    ASSERT_TRUE(e.open(*GetParam()));
    std::vector<double> seed(e.knowns.size());
    // Gives 1, 0, 1/3, 1/4, 0, 1/6 and so on: unequal weights expose swapped columns, and the
    // zeros cover knowns that must not contribute.
    for (size_t j = 0; j < seed.size(); ++j) seed[j] = (j % 3 == 1) ? 0.0 : 1.0 / (1.0 + j);
    std::vector<double> expected(e.unknowns.size(), 0.0);
    double largest = 0.0;
    for (size_t j = 0; j < seed.size(); ++j) {
        std::vector<double> column = e.directionalColumn(j);
        // The derivative is linear in the seed, so the weighted sum of the single columns is what
        // one call with the whole seed should return.
        for (size_t i = 0; i < column.size(); ++i) expected[i] += column[i] * seed[j];
    }
    for (double v : expected) largest = fmax(largest, fabs(v));
    // An entry the call leaves unwritten stays NaN and fails EXPECT_NEAR.
    std::vector<double> contracted(e.unknowns.size(), NAN);
    ASSERT_EQ(
        e.fmu.getDirectionalDerivative(e.c, e.unknowns.data(), e.unknowns.size(), e.knowns.data(),
                                       e.knowns.size(), seed.data(), contracted.data()),
        fmiOK);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(contracted[i], expected[i], 1e-12 * fmax(largest, 1.0)) << i;
    e.close();
}

TEST_P(DirectionalDerivative, LeavesTheNextEvaluationsAsWithoutIt) {
    Exchange e;
    ASSERT_TRUE(e.open(*GetParam()));
    for (bool evaluatedFirst : {false, true}) {
        // The forked run has to come first: it starts from the instance as it is now, and its
        // steps stay in the copy. The run in this process then starts from the same point and
        // moves the instance on.
        std::vector<double> without =
            inForkedCopy([&] { return laterEvaluations(e, false, evaluatedFirst); });
        std::vector<double> with = laterEvaluations(e, true, evaluatedFirst);
        ASSERT_FALSE(without.empty());
        expectBitIdentical(without, with, evaluatedFirst ? "evaluated first" : "not evaluated");
    }
    EXPECT_TRUE(loggedProblems().empty());
    e.close();
}

// Becomes the last part of each test's name, so deliverable names must be unique and made of
// letters, digits or underscores.
std::string deliverableName(const ::testing::TestParamInfo<const Deliverable*>& info) {
    return info.param->name;
}

// Right after initialization there is no earlier output sample: with a start
// time above 0 the estimate is 0 with the interval warning, not the outputs
// divided by the start time; the call answers with its warning.
TEST(OutputDerivative, BeforeTheFirstStepIsZeroWithTheIntervalWarning) {
    for (const Deliverable* d : {&trevanet, &quintarel, &brelmoor}) {
        SCOPED_TRACE(d->name);
        std::vector<double> got = inForkedCopy([&] {
            std::vector<double> result;
            FmuLibrary fmu;
            if (!loadFmuLibrary(d->library, &fmu)) return result;
            resetTestHost();
            fmiComponent c = fmu.instantiate("m", fmiCoSimulation, d->guid, "",
                                             &testHost()->functions, fmiFalse, fmiFalse);
            // Starts at 0.4 with neither a tolerance nor a stop time defined, so a division by the
            // start time would show in the result.
            if (c == nullptr ||
                fmu.setupExperiment(c, fmiFalse, 0.0, 0.4, fmiFalse, 0.0) != fmiOK ||
                fmu.enterInitializationMode(c) != fmiOK || fmu.exitInitializationMode(c) != fmiOK)
                return result;
            // Drops messages from set-up, so the count below covers the one call under test.
            clearLog();
            fmiValueReference vr = output(0);
            fmiInteger order = 1;
            double value = NAN;
            fmiStatus status = fmu.getRealOutputDerivatives(c, &vr, 1, &order, &value);
            std::vector<std::string> problems = loggedProblems();
            bool warned = problems.size() == 1 &&
                          problems[0] ==
                              "fmiGetRealOutputDerivatives: time interval for estimate is "
                              "0.000000, returning 0";
            // The pipe carries doubles only, so the status, the count and the flag are converted.
            // An early return sends an empty vector, which the size check outside catches.
            result = {double(status), value, double(problems.size()), double(warned)};
            fmu.freeInstance(c);
            return result;
        });
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], double(fmiWarning)) << "a call that warns answers fmiWarning";
        EXPECT_EQ(got[1], 0.0);
        EXPECT_EQ(got[2], 1.0);
        EXPECT_EQ(got[3], 1.0) << "the warning's text";
    }
}

// Runs the four parameterised tests on each of the three deliverables, twelve cases in all.
INSTANTIATE_TEST_SUITE_P(Deliverables, DirectionalDerivative,
                         ::testing::Values(&trevanet, &quintarel, &brelmoor), deliverableName);

}  // namespace
