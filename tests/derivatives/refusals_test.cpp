// Directional, input and output derivatives before initialization: every
// reference is checked first (an invalid one is an error, as after
// initialization), and a refused read leaves defined values (0) in the
// host's array. One case per process.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmihost_fixture.h"
#include "fmu_library.h"

namespace {

const char trevanetGUID[] = "{247fb160-98be-4c9f-b257-5332f273370c}";

enum Call { directional, inputDerivatives, outputDerivatives };

struct RefusalCase {
    // Also becomes the last part of the gtest name through caseName, so it must be unique in the
    // table and hold only letters and digits.
    const char* name;
    Call call;
    std::vector<fmiValueReference> refs;    // unknowns, or the references of the call
    std::vector<fmiValueReference> knowns;  // directional derivative only
    std::vector<fmiInteger> orders;         // input and output derivatives
    fmiStatus status;
    // Compared as a whole and in order, so a further message fails the case as well.
    std::vector<std::string> problems;
};

// Read as the case names below read them, the first hex digit is a level, the second a category
// and the other six an index: 0x14000003 is level 1, category 4, index 3.
const fmiValueReference state0 = 0x02000000u, derivative0 = 0x23000000u;
const fmiValueReference input0 = 0x05000000u, output0 = 0x14000000u, output3 = 0x14000003u;

// The directional call reports its refusals under the name fmiGetReal, so its expected texts carry
// that name.
const std::string beforeGet = "fmiGetReal: Not allowed before call of fmiEnterInitializationMode";
const std::string notInput = "fmiSetRealInputDerivatives: variable is not input";
const std::string notOutput = "fmiGetRealOutputDerivatives: variable is not output";

// Messages give the reference in decimal: 0x0200000F appears as 33554447. In several rows the
// invalid reference stands behind a valid one, which shows that the check does not end at the
// first entry. DirectionalKnownsCheckedFirst has a bad reference in both lists and expects the
// known, 0x05000002 or 83886082, to be named.
const RefusalCase cases[] = {
    {"DirectionalValid",
     directional,
     {derivative0, output0},
     {state0, input0},
     {},
     fmiWarning,
     {beforeGet}},
    {"DirectionalUnknownOfCategory15",
     directional,
     {derivative0, 0x0FFFFFFFu},
     {state0},
     {},
     fmiError,
     {"fmiGetReal: cannot get #r268435455#"}},
    {"DirectionalKnownBeyondItsArray",
     directional,
     {derivative0},
     {input0, 0x0200000Fu},
     {},
     fmiError,
     {"fmiGetReal: cannot get #r33554447#"}},
    {"DirectionalLevelAboveThree",
     directional,
     {0x43000000u},
     {state0},
     {},
     fmiError,
     {"fmiGetReal: cannot get #r1124073472#"}},
    {"DirectionalKnownsCheckedFirst",
     directional,
     {0x0E000001u},
     {0x05000002u},
     {},
     fmiError,
     {"fmiGetReal: cannot get #r83886082#"}},
    {"InputValid",
     inputDerivatives,
     {input0},
     {},
     {1},
     fmiWarning,
     {"fmiSetRealInputDerivatives: fmiEnterInitializationMode must be called before calling "
      "fmiSetRealInputDerivatives"}},
    {"InputBeyondItsArray", inputDerivatives, {0x05000002u}, {}, {1}, fmiError, {notInput}},
    {"InputOfCategory15",
     inputDerivatives,
     {input0, 0x0FFFFFFFu},
     {},
     {1, 1},
     fmiError,
     {notInput}},
    {"InputNamingAnOutput", inputDerivatives, {output0}, {}, {1}, fmiError, {notInput}},
    {"OutputValid",
     outputDerivatives,
     {output0, output3},
     {},
     {1, 1},
     fmiWarning,
     {"fmiGetRealOutputDerivatives: fmiEnterInitializationMode must be called before calling "
      "fmiGetRealOutputDerivatives"}},
    {"OutputBeyondItsArray",
     outputDerivatives,
     {output0, 0x04000004u},
     {},
     {1, 1},
     fmiError,
     {notOutput}},
    {"OutputNamingAnInput", outputDerivatives, {input0}, {}, {1}, fmiError, {notOutput}},
    // A second-order estimate is 0 whatever it names, as after initialization.
    {"OutputSecondOrderUnchecked",
     outputDerivatives,
     {0x0FFFFFFFu},
     {},
     {2},
     fmiWarning,
     {"fmiGetRealOutputDerivatives: fmiEnterInitializationMode must be called before calling "
      "fmiGetRealOutputDerivatives"}},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RefusalCase.
// Without it a failure would print the bytes of the struct.
void PrintTo(const RefusalCase& k, std::ostream* os) { *os << k.name; }

class BeforeInitialization : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BeforeInitialization, ChecksReferencesAndLeavesDefinedValues) {
    const RefusalCase& k = GetParam();
    FmuLibrary fmu;
    ASSERT_TRUE(loadFmuLibrary(TREVANET_LIBRARY, &fmu));
    resetTestHost();
    // The directional case runs on a model-exchange instance, the input and output derivatives on
    // a co-simulation one.
    fmiType type = k.call == directional ? fmiModelExchange : fmiCoSimulation;
    fmiComponent c =
        fmu.instantiate("net", type, trevanetGUID, "", &testHost()->functions, fmiFalse, fmiFalse);
    ASSERT_NE(c, nullptr);
    // The experiment is set up but initialization is not entered; this is the state in which the
    // refusals are due.
    ASSERT_EQ(fmu.setupExperiment(c, fmiFalse, 0.0, 0.0, fmiFalse, 0.0), fmiOK);
    clearLog();
    // The filler is neither 0 nor a likely result, so a 0 found after the call was written by the
    // call. For input derivatives the same array is the argument.
    std::vector<double> values(k.refs.size(), 12345.0);
    fmiStatus status = fmiOK;
    if (k.call == directional) {
        std::vector<double> seed(k.knowns.size(), 1.0);
        status = fmu.getDirectionalDerivative(c, k.refs.data(), k.refs.size(), k.knowns.data(),
                                              k.knowns.size(), seed.data(), values.data());
    } else if (k.call == inputDerivatives) {
        status = fmu.setRealInputDerivatives(c, k.refs.data(), k.refs.size(), k.orders.data(),
                                             values.data());
    } else {
        status = fmu.getRealOutputDerivatives(c, k.refs.data(), k.refs.size(), k.orders.data(),
                                              values.data());
    }
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(loggedProblems(), k.problems);
    // Input derivatives only read the array, so there is no result to check.
    if (k.call != inputDerivatives) {
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], 0.0) << i;
    }
    // A refusal with a warning leaves the instance usable.
    if (k.status == fmiWarning) {
        EXPECT_EQ(fmu.enterInitializationMode(c), fmiOK);
    }
    fmu.freeInstance(c);
    EXPECT_EQ(testHost()->live, 0);
}

std::string caseName(const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; }

// Makes one test per row, so a test filter can pick a single case by its name.
INSTANTIATE_TEST_SUITE_P(Trevanet, BeforeInitialization, ::testing::ValuesIn(cases), caseName);

}  // namespace
