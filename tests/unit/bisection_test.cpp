// SPDX-License-Identifier: MIT
#include "bisection.h"
#include "splitmix.h"
#include "studiedfunction.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <iomanip>
#include <ostream>

using x3cos::bisect;
using x3cos::Bisection;
using x3cos::Extended;

namespace x3cos {

// Extended values in failure messages: the x87 unit's bits.
void PrintTo(const Extended& v, std::ostream* os)
{
    *os << std::hex << std::setfill('0') << std::setw(4) << v.signExponent() << ' ' << std::setw(16)
        << v.significand() << std::dec << " (" << v.toDouble() << ")";
}

} // namespace x3cos

namespace {

struct SearchCase {
    double a, b, tolerance;
    double root; // exact: dyadic
    int halvings;
    double left, right; // the final interval
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << "(" << c.a << ", " << c.b << ", " << c.tolerance << ")";
}

class BisectionTable : public testing::TestWithParam<SearchCase> {};

// Dyadic results, so they are compared exactly.
INSTANTIATE_TEST_SUITE_P(Examples, BisectionTable,
    testing::Values(
        SearchCase{0, 1, 0.0001, 0.86541748046875, 13, 0.8653564453125, 0.865478515625},
        SearchCase{0, 2, 0.001, 0.8662109375, 10, 0.865234375, 0.8671875},
        SearchCase{0, 1, 2, 0.75, 1, 0.5, 1},           // wider tolerance: still one halving
        SearchCase{0, 1, 0.1, 0.8125, 3, 0.75, 0.875},
        SearchCase{1, 0, 0.1, 0.8125, 3, 0.75, 0.875},  // reversed ends give the same as in order
        SearchCase{-1, 1, 0.25, 0.875, 3, 0.75, 1},
        SearchCase{0.5, 1, 1e300, 0.875, 1, 0.75, 1},
        SearchCase{0, 1, std::numeric_limits<double>::infinity(), 0.75, 1, 0.5, 1})); // taken as it stands

TEST_P(BisectionTable, FindsTheRootToTheTolerance)
{
    const SearchCase& c = GetParam();
    const Bisection r = bisect(c.a, c.b, c.tolerance);
    EXPECT_EQ(r.root, Extended(c.root));
    EXPECT_EQ(r.halvings, c.halvings);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.root, (Extended(r.left) + Extended(r.right)).half());
    EXPECT_NE(x3cos::studiedFunction(r.left).signbit(), x3cos::studiedFunction(r.right).signbit());
}

TEST(Bisection, SameInputsGiveTheSameResult)
{
    const Bisection first = bisect(0, 1, 0.0001);
    const Bisection second = bisect(0, 1, 0.0001);
    EXPECT_EQ(first.root, second.root);
    EXPECT_EQ(first.halvings, second.halvings);
}

struct NoSignCase {
    double a, b;
    double left, right; // the ends in order, as reported
};

class NoSignChangeTable : public testing::TestWithParam<NoSignCase> {};

INSTANTIATE_TEST_SUITE_P(SameSign, NoSignChangeTable,
    testing::Values(
        NoSignCase{1, 2, 1, 2},          // f > 0 at both ends
        NoSignCase{2, 1, 1, 2},          // reported in order
        NoSignCase{-1, -0.5, -1, -0.5},  // f < 0 at both ends
        NoSignCase{2, 2, 2, 2},          // a single point that is no root
        NoSignCase{0, 0, 0, 0},
        // Tiny ends: f is about -1 at both; the product of such values never
        // underflows, but a sign test must not rely on the product anyway.
        NoSignCase{4.9e-324, 1e-300, 4.9e-324, 1e-300}));

TEST_P(NoSignChangeTable, RefusesToSearch)
{
    const NoSignCase& c = GetParam();
    try {
        bisect(c.a, c.b, 0.01);
        FAIL() << "no error for " << c.a << ", " << c.b;
    } catch (const x3cos::NoSignChange& e) {
        EXPECT_EQ(e.left(), c.left);
        EXPECT_EQ(e.right(), c.right);
    }
}

// A tolerance that cannot be met still ends the search, with the tightest
// bracket the doubles allow.
struct UnreachableCase {
    double a, b, tolerance;
    int halvings;
};

class UnreachableTolerance : public testing::TestWithParam<UnreachableCase> {};

INSTANTIATE_TEST_SUITE_P(Ends, UnreachableTolerance,
    testing::Values(
        UnreachableCase{0, 1, 0, 54},
        UnreachableCase{0, 1, -1, 54},
        UnreachableCase{0, 1, 1e-320, 54},
        UnreachableCase{0, 1, 1e-17, 54},
        UnreachableCase{-DBL_MAX, DBL_MAX, 0, 1079},
        UnreachableCase{-DBL_MAX, DBL_MAX, -1, 1079},
        UnreachableCase{-DBL_MAX, DBL_MAX, 1e-320, 1079}));

TEST_P(UnreachableTolerance, EndsWithNeighbouringDoubles)
{
    const UnreachableCase& c = GetParam();
    const Bisection r = bisect(c.a, c.b, c.tolerance);
    EXPECT_EQ(r.halvings, c.halvings);
    EXPECT_EQ(std::nextafter(r.left, INFINITY), r.right);
    EXPECT_EQ(r.root, (Extended(r.left) + Extended(r.right)).half());
    EXPECT_NEAR(r.root.toDouble(), 0.865474033101614, 1e-15); // the one root there is
    EXPECT_NE(x3cos::studiedFunction(r.left).signbit(), x3cos::studiedFunction(r.right).signbit());
}

// Exact zeros, shown with functions that have them.
Extended halfMinusX(double x) { return Extended(0.5) - Extended(x); }
Extended xMinusOne(double x) { return Extended(x) - Extended(1.0); }
Extended xMinusThreeEighths(double x) { return Extended(x) - Extended(0.375); }

TEST(Bisection, ExactZeroIsTheResult)
{
    const Bisection atMidpoint = bisect(0, 1, 1e-9, halfMinusX);
    EXPECT_EQ(atMidpoint.root, Extended(0.5));
    EXPECT_EQ(atMidpoint.halvings, 1);

    const Bisection atLeft = bisect(1, 3, 1e-9, xMinusOne);
    EXPECT_EQ(atLeft.root, Extended(1.0));
    EXPECT_EQ(atLeft.halvings, 0);

    const Bisection atRight = bisect(-2, 1, 1e-9, xMinusOne);
    EXPECT_EQ(atRight.root, Extended(1.0));
    EXPECT_EQ(atRight.halvings, 0);

    const Bisection later = bisect(0, 1, 1e-9, xMinusThreeEighths);
    EXPECT_EQ(later.root, Extended(0.375));
    EXPECT_EQ(later.halvings, 3);
}

// Values so small that the product of two of them underflows to zero: the
// search compares signs, so it still sees the change of sign.
Extended tinyLine(double x)
{
    return (Extended(x) - Extended(0.3)) * Extended::fromBits(0x3FFF - 9966, std::uint64_t{1} << 63); // 2^-9966
}

TEST(Bisection, ComparesSignsNotTheirProduct)
{
    ASSERT_TRUE((tinyLine(-1) * tinyLine(1)).isZero()); // the product would say "same sign"
    const Bisection r = bisect(-1, 1, 1e-6, tinyLine);
    EXPECT_LE(r.left, 0.3);
    EXPECT_GE(r.right, 0.3);
    EXPECT_LT(r.right - r.left, 2e-6);
}

// The search as first written, step by step: f kept at the left end and
// compared with f at each midpoint. The search must give the same bits.
Bisection plainSearch(double a, double b, double tolerance, x3cos::Function f)
{
    if (a > b)
        std::swap(a, b);
    Extended fa = f(a);
    if (fa.isZero())
        return {Extended(a), 0, a, a};
    const Extended fb = f(b);
    if (fb.isZero())
        return {Extended(b), 0, b, b};
    if (fa.signbit() == fb.signbit())
        throw x3cos::NoSignChange(a, b);
    int halvings = 0;
    for (;;) {
        const double c = (Extended(a) + Extended(b)).half().toDouble();
        ++halvings;
        if (c == a || c == b)
            break;
        const Extended fc = f(c);
        if (fc.isZero())
            return {Extended(c), halvings, c, c};
        if (fa.signbit() == fc.signbit()) {
            a = c;
            fa = fc;
        } else {
            b = c;
        }
        if ((Extended(b) - Extended(a)).half() < Extended(tolerance))
            break;
    }
    return {(Extended(a) + Extended(b)).half(), halvings, a, b};
}

double fromBits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// An end: mostly near the root 0.8654..., some anywhere in the doubles.
double randomEnd(x3cos::test::Random& random)
{
    switch (random.below(4)) {
    case 0: return 0.8654740331016144 + (static_cast<double>(random.next() >> 11) * 0x1p-53 - 0.5) * 0x1p-20;
    case 1: return (static_cast<double>(random.next() >> 11) * 0x1p-53 - 0.5) * 8;
    case 2: return std::ldexp(static_cast<double>(random.next() >> 11) * 0x1p-53, static_cast<int>(random.below(2000)) - 1000) * (random.below(2) ? 1 : -1);
    default: {
        const double x = fromBits(random.next());
        return std::isfinite(x) ? x : 1.0;
    }
    }
}

double randomTolerance(x3cos::test::Random& random)
{
    switch (random.below(3)) {
    case 0: return std::ldexp(1.0, -static_cast<int>(random.below(60)));
    case 1: return std::ldexp(static_cast<double>(random.next() >> 11) * 0x1p-53, -static_cast<int>(random.below(1100)));
    default: return static_cast<double>(random.below(3)) - 1; // -1, 0 or 1
    }
}

struct Outcome {
    Bisection result;
    bool noSignChange = false;
};

template <class Search>
Outcome outcomeOf(Search search)
{
    try {
        return {search(), false};
    } catch (const x3cos::NoSignChange& e) {
        Outcome o;
        o.noSignChange = true;
        o.result.left = e.left();
        o.result.right = e.right();
        return o;
    }
}

void expectSameOutcome(const char* search, const Outcome& got, const Outcome& expected, double a, double b,
                       double tolerance)
{
    SCOPED_TRACE(testing::Message() << search << std::hexfloat << " (" << a << ", " << b << ", " << tolerance << ")");
    ASSERT_EQ(got.noSignChange, expected.noSignChange);
    EXPECT_EQ(got.result.root.signExponent(), expected.result.root.signExponent());
    EXPECT_EQ(got.result.root.significand(), expected.result.root.significand());
    EXPECT_EQ(got.result.halvings, expected.result.halvings);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.result.left), std::bit_cast<std::uint64_t>(expected.result.left));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.result.right), std::bit_cast<std::uint64_t>(expected.result.right));
}

Extended studied(double x) { return x3cos::studiedFunction(x); }

TEST(Bisection, SameBitsAsThePlainSearch)
{
    x3cos::test::Random random(0x5EA7C4);
    for (int i = 0; i < 3000; ++i) {
        double a = randomEnd(random);
        double b = randomEnd(random);
        if (random.below(2) == 0) // bracket the root most of the time
            std::swap(a, b);
        const double tolerance = randomTolerance(random);
        const Outcome expected = outcomeOf([&] { return plainSearch(a, b, tolerance, studied); });
        expectSameOutcome("bisect", outcomeOf([&] { return bisect(a, b, tolerance); }), expected, a, b, tolerance);
        expectSameOutcome("bisect over f", outcomeOf([&] { return bisect(a, b, tolerance, studied); }), expected, a, b, tolerance);
        expectSameOutcome("bisect over a line", outcomeOf([&] { return bisect(a, b, tolerance, tinyLine); }),
                          outcomeOf([&] { return plainSearch(a, b, tolerance, tinyLine); }), a, b, tolerance);
    }
}

// The search's midpoint, worked out in one piece on the x87 unit: the same
// double and the same extended value as (E(a) + E(b)) / 2 rounded to a
// double, for ends near the root, anywhere, and at the top of the doubles
// (whose sum is beyond them, not beyond the extended format).
TEST(Bisection, MidpointAsTheOperationsGiveIt)
{
    x3cos::test::Random random(0x3D9F01);
    const auto check = [](double a, double b) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << a << ", " << b);
        double c = 0;
        const Extended extendedC = x3cos::detail::midpointAsDouble<Extended>(a, b, c);
        const double expected = (Extended(a) + Extended(b)).half().toDouble();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(expected));
        EXPECT_EQ(extendedC.signExponent(), Extended(expected).signExponent());
        EXPECT_EQ(extendedC.significand(), Extended(expected).significand());
    };
    check(0, 1);
    check(DBL_MAX, DBL_MAX);
    check(-DBL_MAX, DBL_MAX);
    check(DBL_MAX, std::nextafter(DBL_MAX, 0.0));
    check(DBL_TRUE_MIN, 0);
    check(0x1p-1074, 0x1p-1073); // halfway between two subnormals: to even
    check(1, 0x1.0000000000001p0); // neighbours: rounds to even, an end
    check(1 + 0x1p-52, 1 + 0x1p-51); // a sum whose rounding to the double rounds twice
    for (int i = 0; i < 100000; ++i)
        check(randomEnd(random), randomEnd(random));
}

// f at x from x in the extended format as well, as the search evaluates it:
// the same bits as from x alone.
TEST(Bisection, StudiedFunctionFromTheExtendedArgument)
{
    x3cos::test::Random random(0x7A11C0);
    for (int i = 0; i < 100000; ++i) {
        const double x = randomEnd(random);
        SCOPED_TRACE(testing::Message() << std::hexfloat << x);
        const Extended got = x3cos::studiedFunctionAt(x, Extended(x));
        const Extended expected = x3cos::studiedFunction(x);
        EXPECT_EQ(got.signExponent(), expected.signExponent());
        EXPECT_EQ(got.significand(), expected.significand());
    }
}

TEST(Bisection, RefusesNonFiniteInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(bisect(nan, 1, 0.1), std::invalid_argument);
    EXPECT_THROW(bisect(0, inf, 0.1), std::invalid_argument);
    EXPECT_THROW(bisect(0, 1, nan), std::invalid_argument);
}

} // namespace
