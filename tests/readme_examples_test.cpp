// SPDX-License-Identifier: MIT
// The examples README.md's "Using x3cos" section gives, each as it stands
// there: numbers that read and that are refused, the messages of the error
// box (less the final full stop the box adds), and the root search results
// with the text Label1 shows. Change both together.

#include "bisection.h"
#include "exception.h"
#include "numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using x3cos::NumberText;

// The separator goes to the NumberText constructor and the text to read(). The literals need their
// L suffix: a plain 0.0001 would first be rounded to a double and no longer equal the more precise
// value read.
struct Reads {
    char32_t separator;
    const char* text;
    long double value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Reads. Without it a failing case is named by the raw bytes of the struct.
void PrintTo(const Reads& c, std::ostream* os)
{
    *os << "'" << c.text << "'";
}

class ReadmeReads : public testing::TestWithParam<Reads> {};

// The edge cases are an exponent letter with no digits after it ("5E" is 5), a lone separator (0),
// and "1,000", which is 1 when the comma is the separator and is refused below when it is the
// point.
INSTANTIATE_TEST_SUITE_P(Numbers, ReadmeReads,
    testing::Values(
        Reads{U'.', "0.5", 0.5L},
        Reads{U'.', "  0.5  ", 0.5L},
        Reads{U'.', "-1.5", -1.5L},
        Reads{U'.', "+2", 2.0L},
        Reads{U'.', ".5", 0.5L},
        Reads{U'.', "5.", 5.0L},
        Reads{U'.', "1e-4", 0.0001L},
        Reads{U'.', "1E+3", 1000.0L},
        Reads{U'.', "-.5e1", -5.0L},
        Reads{U'.', "5E", 5.0L},
        Reads{U'.', ".", 0.0L},
        Reads{U',', "0,5", 0.5L},
        Reads{U',', "1,000", 1.0L}));

TEST_P(ReadmeReads, Reads)
{
    const Reads& c = GetParam();
    EXPECT_EQ(NumberText(c.separator).read(c.text), c.value) << c.text;
}

struct Refused {
    char32_t separator;
    const char* text;
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << "'" << c.text << "'";
}

class ReadmeRefusals : public testing::TestWithParam<Refused> {};

// Leading spaces read, but a leading tab does not. "1E5000" is beyond even the extended range
// (about 1.19E4932) and is refused as no number, not as an overflow.
INSTANTIATE_TEST_SUITE_P(Numbers, ReadmeRefusals,
    testing::Values(
        Refused{U'.', ""},
        Refused{U'.', "Edit1"},
        Refused{U'.', "1,000"},
        Refused{U'.', "1.2.3"},
        Refused{U'.', "- 5"},
        Refused{U'.', "5 E3"},
        Refused{U'.', "E5"},
        Refused{U'.', "\t1"},
        Refused{U'.', "0x10"},
        Refused{U'.', "inf"},
        Refused{U'.', "1E5000"},
        Refused{U',', "0.5"}));

TEST_P(ReadmeRefusals, SaysTheTextIsNoNumber)
{
    const Refused& c = GetParam();
    try {
        (void)NumberText(c.separator).read(c.text);
        // FAIL() records the failure and returns from the test. An exception of another type
        // passes the handler and fails the case too.
        FAIL() << "read '" << c.text << "'";
    } catch (const x3cos::EConvertError& e) {
        // The message quotes the text untrimmed. The std::string on the right makes this compare
        // characters, not pointers.
        EXPECT_EQ(e.what(), "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

// 1e400 fits the extended range, so read() succeeds and it is the narrowing that throws. The
// largest double still passes, and a value below the smallest subnormal becomes 0 without an
// error.
TEST(ReadmeExamples, BeyondTheDoubleRange)
{
    const NumberText text;
    try {
        (void)x3cos::narrowToDouble(text.read("1e400"));
        FAIL() << "1e400 was stored";
    } catch (const x3cos::EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(x3cos::narrowToDouble(text.read("1.7976931348623157e308")), 1.7976931348623157e308);
    const double tiny = x3cos::narrowToDouble(text.read("1e-400"));
    EXPECT_EQ(tiny, 0.0);
}

TEST(ReadmeExamples, NoSignChange)
{
    try {
        (void)x3cos::bisect(1, 2, 0.0001);
        FAIL() << "a root between 1 and 2";
    } catch (const x3cos::NoSignChange& e) {
        EXPECT_EQ(e.left(), 1);
        EXPECT_EQ(e.right(), 2);
    }
    // With the ends swapped, the exception still reports them in ascending order.
    try {
        (void)x3cos::bisect(2, 1, 0.0001);
        FAIL() << "a root between 2 and 1";
    } catch (const x3cos::NoSignChange& e) {
        EXPECT_EQ(e.left(), 1);
        EXPECT_EQ(e.right(), 2);
    }
}

struct Search {
    double a, b, tolerance;
    const char* shown; // Label1
    int halvings;
    const char* left; // the final bracket, as Label1's tooltip writes it
    const char* right;
};

void PrintTo(const Search& c, std::ostream* os)
{
    *os << "(" << c.a << ", " << c.b << ", " << c.tolerance << ")";
}

class ReadmeSearches : public testing::TestWithParam<Search> {};

// The root shown is the midpoint of the final bracket. For tolerance 0.1, three halvings of [0, 1]
// give [0.5, 1], [0.75, 1] and [0.75, 0.875], hence 0.8125. A tolerance wider than the interval
// still takes one halving.
INSTANTIATE_TEST_SUITE_P(Roots, ReadmeSearches,
    testing::Values(
        Search{0, 1, 0.0001, "0.86541748046875", 13, "0.8653564453125", "0.865478515625"},
        Search{0, 1, 0.1, "0.8125", 3, "0.75", "0.875"},
        Search{1, 0, 0.1, "0.8125", 3, "0.75", "0.875"},
        Search{0, 1, 2, "0.75", 1, "0.5", "1"},
        Search{0, 1, 0, "0.865474033101614", 54, "0.865474033101614", "0.865474033101615"},
        Search{0, 1, -1, "0.865474033101614", 54, "0.865474033101614", "0.865474033101615"},
        Search{0, 1, 1e-320, "0.865474033101614", 54, "0.865474033101614", "0.865474033101615"}));

TEST_P(ReadmeSearches, Label1AndItsTooltip)
{
    const Search& c = GetParam();
    const NumberText text;
    const x3cos::Bisection r = x3cos::bisect(c.a, c.b, c.tolerance);
    // write() gives at most 15 significant digits, so these comparisons see no finer difference.
    // In the tightest rows the ends lie about 1.1E-16 apart, yet differ in the last digit because
    // a rounding boundary falls between them.
    EXPECT_EQ(text.write(r.root), c.shown);
    EXPECT_EQ(r.halvings, c.halvings);
    EXPECT_EQ(text.write(r.left), c.left);
    EXPECT_EQ(text.write(r.right), c.right);
}

// With no tolerance to stop at, the search ends on two neighbouring doubles.
TEST(ReadmeExamples, TightestBracket)
{
    const x3cos::Bisection r = x3cos::bisect(0, 1, 0);
    // The 2.0 only gives the direction, upwards. Equality means no double lies strictly between
    // the two ends.
    EXPECT_EQ(std::nextafter(r.left, 2.0), r.right);
}

} // namespace
