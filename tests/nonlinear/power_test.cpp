// The domain-tested power and the Real array operations.
#include <math.h>
#include <setjmp.h>

#include <gtest/gtest.h>

#include "capture.h"
#include "dsblock5.h"
#include "matrixop.h"
#include "messages.h"
#include "nonlinear.h"

namespace {

// Runs `body` under a recovery point; true when it raised a model error.
template <typename Body>
bool raises(Body body) {
    // Each instantiation of this template has its own buffer, but two nested calls with the same
    // body type would share one and overwrite the outer recovery point.
    static jmp_buf recovery;
    // Saved before setjmp and not changed afterwards, so its value is still defined when a longjmp
    // brings control back here.
    jmp_buf* previous = errorJump;
    errorStatus = 0;
    // The first return of setjmp gives 0 and runs the body; a jump through errorJump comes back
    // with a nonzero value and skips to the restore below. Both ways out put the previous recovery
    // point back, so errorJump does not keep pointing at this buffer.
    if (setjmp(recovery) == 0) {
        errorJump = &recovery;
        body();
        errorJump = previous;
        return false;
    }
    errorJump = previous;
    return true;
}

}  // namespace

TEST(CheckedPower, ValuesInsideTheDomain) {
    struct Case {
        double a, b, expected;
    };
    // A negative base is allowed when the exponent is a whole number, as in (-8)^3 = -512 and
    // (-2)^-2 = 0.25, and a zero base when the exponent is positive. The results are exact in
    // binary, so they can be compared with EXPECT_EQ.
    for (Case c : {Case{4, 0.5, 2}, Case{-8, 3, -512}, Case{0, 0.5, 0}, Case{2, -1, 0.5},
                   Case{-2, -2, 0.25}, Case{1.5, 0, 1}, Case{-3, 0, 1}}) {
        double r = 0;
        EXPECT_FALSE(raises([&] { r = checkedPower("a", c.a, "b", c.b); })) << c.a << "^" << c.b;
        EXPECT_EQ(r, c.expected) << c.a << "^" << c.b;
    }
    // A NaN base is no domain error: it passes through and the result is NaN.
    double r = 0;
    EXPECT_FALSE(raises([&] { r = checkedPower("a", NAN, "b", 2.0); }));
    EXPECT_TRUE(isnan(r));
    // A magnitude (re^2 + im^2)^0.5 never fails.
    EXPECT_FALSE(raises([&] { r = checkedPower("re^2+im^2", 0.0 * 0.0 + 0.0 * 0.0, "0.5", 0.5); }));
}

TEST(CheckedPower, DomainErrorsNameTheExpression) {
    struct Case {
        double a, b;
        const char* text;
    };
    // A zero base needs an exponent above zero, so 0^0 is refused although pow would return 1. A
    // NaN exponent is refused for zero and negative bases alike. The values are printed with six
    // significant digits, which turns 1/3 into 0.333333.
    std::vector<Case> cases = {
        {0, 0, "\nModel error - power: (u.v) ** (n) = (0) ** (0)\n"},
        {0, -1.5, "\nModel error - power: (u.v) ** (n) = (0) ** (-1.5)\n"},
        {0, NAN, "\nModel error - power: (u.v) ** (n) = (0) ** (nan)\n"},
        {-8, 1.0 / 3.0, "\nModel error - power: (u.v) ** (n) = (-8) ** (0.333333)\n"},
        {-1, NAN, "\nModel error - power: (u.v) ** (n) = (-1) ** (nan)\n"},
    };
    for (const Case& c : cases) {
        startCapture();
        EXPECT_TRUE(raises([&] { checkedPower("u.v", c.a, "n", c.b); }));
        EXPECT_EQ(errorStatus, 1);
        // One error gives two texts, first the line with the time and then the message, so the
        // capture must be restarted for each case.
        EXPECT_EQ(capturedTexts(), (std::vector<std::string>{
                                       "The following error was detected at time: 0", c.text}));
    }
}

TEST(CheckedPower, OperandTextsOf400CharactersFitTheMessage) {
    std::string base(400, 'b'), exponent(400, 'e');
    startCapture();
    EXPECT_TRUE(raises([&] { checkedPower(base.c_str(), -2.5, exponent.c_str(), 0.5); }));
    ASSERT_EQ(capturedTexts().size(), 2u);
    EXPECT_EQ(capturedTexts()[1],
              "\nModel error - power: (" + base + ") ** (" + exponent + ") = (-2.5) ** (0.5)\n");
    // Operand texts beyond 400 characters are cut: of 700 characters, the first 400 of each
    // operand appear and the rest of the message stays complete.
    std::string longer(700, 'l');
    startCapture();
    EXPECT_TRUE(raises([&] { checkedPower(longer.c_str(), 0.0, longer.c_str(), -1.0); }));
    EXPECT_EQ(capturedTexts()[1], "\nModel error - power: (" + std::string(400, 'l') + ") ** (" +
                                      std::string(400, 'l') + ") = (0) ** (-1)\n");
}

namespace {
// The result is a view into the two vectors, not a copy: they must outlive it and must not be
// resized while it is used.
RealArray array(std::vector<Integer>& dims, std::vector<Real>& data) {
    return RealArray{(Integer)dims.size(), dims.data(), data.data()};
}
}  // namespace

TEST(RealArrays, SubtractAndScale) {
    std::vector<Integer> d23 = {2, 3};
    std::vector<Real> a = {1, 2, 3, 4, 5, 6}, b = {6, 5, 4, 3, 2, 1}, r(6);
    // The returned array is the result argument itself, so its data pointer is that of r. The
    // first element is 1 - 6 = -5.
    RealArray res = RealSubtract(array(d23, r), array(d23, a), array(d23, b));
    EXPECT_EQ(res.data, r.data());
    EXPECT_EQ(r, (std::vector<Real>{-5, -3, -1, 1, 3, 5}));
    RealTimesScalar(array(d23, r), array(d23, a), -0.5);
    EXPECT_EQ(r, (std::vector<Real>{-0.5, -1, -1.5, -2, -2.5, -3}));
    // The new array is a temporary, so the mark is taken before the allocation and its contents
    // are read before restoreMark gives the space back.
    BufferMark mark = saveMark();
    RealArray fresh = RealTimesScalarNew(array(d23, a), 2.0);
    ASSERT_EQ(fresh.ndims, 2);
    EXPECT_EQ(fresh.dims[0], 2);
    EXPECT_EQ(fresh.dims[1], 3);
    EXPECT_NE(fresh.dims, d23.data());
    EXPECT_EQ(std::vector<Real>(fresh.data, fresh.data + 6),
              (std::vector<Real>{2, 4, 6, 8, 10, 12}));
    restoreMark(mark);
}

// With no dimensions the element count is the empty product, 1, so the single value is still
// scaled: 3 * 4 = 12.
TEST(RealArrays, ScalarArrayHasOneElement) {
    std::vector<Integer> none;
    std::vector<Real> a = {3.0};
    RealArray fresh = RealTimesScalarNew(RealArray{0, none.data(), a.data()}, 4.0);
    EXPECT_EQ(fresh.ndims, 0);
    EXPECT_EQ(fresh.data[0], 12.0);
}

TEST(RealArrays, MismatchedSizesAreModelErrors) {
    std::vector<Integer> d23 = {2, 3}, d32 = {3, 2}, d22 = {2, 2};
    std::vector<Real> a(6, 1.0), b(6, 1.0), r(6), s(4, 0.0);
    struct Case {
        std::vector<Integer>* res;
        std::vector<Integer>* second;
        const char* condition;
        const char* message;
    };
    // Shapes are compared, not element counts: 3 x 2 and 2 x 3 both hold six values and still do
    // not match. In the second case the result has the wrong shape too, yet the message names a
    // and b, so the arguments are checked before the result.
    std::vector<Case> cases = {
        {&d32, &d23, "RealMatchingSizes(res,a)",
         "Subtract of arrays require result of matching size"},
        {&d32, &d22, "RealMatchingSizes(a,b)",
         "Subtract of arrays require arguments of matching size"},
    };
    for (const Case& c : cases) {
        startCapture();
        EXPECT_TRUE(raises([&] {
            // The 2 x 2 operand gets the vector of four values, so that its data agrees with its
            // dimensions.
            RealSubtract(array(*c.res, r), array(d23, a),
                         array(*c.second, c.second == &d22 ? s : b));
        }));
        std::vector<std::string> texts = capturedTexts();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], c.condition);
        EXPECT_EQ(texts[2], c.message);
    }
    startCapture();
    EXPECT_TRUE(raises([&] { RealTimesScalar(array(d32, r), array(d23, a), 2.0); }));
    ASSERT_EQ(capturedTexts().size(), 3u);
    EXPECT_EQ(capturedTexts()[0], "RealMatchingSizes(res,a)");
    EXPECT_EQ(capturedTexts()[2], "Array times scalar require result of matching size");
}

TEST(RealArrays, ScatterIntoColumns) {
    std::vector<Real> d(12, 0.0);  // 4 rows, 3 columns, column-major
    Integer rows[] = {2, 4, 1};
    Real values[] = {1.5, 2.5, 3.5};
    // Column k receives values[k] in the row rows[k], counted from 1, at index 4 k + rows[k] - 1.
    // With k = 1 and row 4 this is 4 + 3 = 7, where 2.5 is expected.
    RealScatterStrided(d.data(), 4, 0, rows, values, 3);
    EXPECT_EQ(d, (std::vector<Real>{0, 1.5, 0, 0, 0, 0, 0, 2.5, 3.5, 0, 0, 0}));
}
