// SPDX-License-Identifier: MIT
// The 128-bit integers of the extended format's arithmetic, against values
// worked out by hand (or by Python's integers), in whichever type the build
// chose: the compiler's unsigned __int128, or with X3COS_NO_INT128 the type
// of x3cos's own. And the format's packing, against the x87 unit's layout.

#include "extendedformat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

using x3cos::ExtendedBits;
using x3cos::ExtendedFormat;
using x3cos::UInt128;

#ifdef X3COS_NO_INT128
// The built-in type is no class, so is_class_v tells which of the two this build tests; a wrong
// choice stops the compilation instead of running the tests on the other type.
static_assert(std::is_class_v<UInt128>, "X3COS_NO_INT128 chooses x3cos's own type");
#else
static_assert(!std::is_class_v<UInt128>, "the compiler's unsigned __int128 by default");
#endif

// Widens hi before the shift, as shifting a 64-bit value by 64 is undefined. It relies on the <<
// and | that are themselves under test.
constexpr UInt128 u128(std::uint64_t hi, std::uint64_t lo)
{
    return (UInt128{hi} << 64) | lo;
}

// A 128-bit result as two standard integers, so that checks compare and print it the same way for
// either type.
struct Halves {
    std::uint64_t hi;
    std::uint64_t lo;
    friend bool operator==(const Halves&, const Halves&) = default;
};

Halves halves(UInt128 x)
{
    return {static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)};
}

// GoogleTest finds this through the argument's namespace. The lower half is not padded: {1, 0}
// prints as 0x1'0.
void PrintTo(const Halves& h, std::ostream* os)
{
    *os << std::hex << "0x" << h.hi << "'" << h.lo << std::dec;
}

constexpr std::uint64_t kOnes = ~std::uint64_t{0};

TEST(UInt128, Arithmetic)
{
    const UInt128 x = u128(0x0123456789ABCDEFu, 0xFEDCBA9876543210u);
    const UInt128 y = u128(0x1111111111111111u, 0x2222222222222222u);
    // The highest bit is set, unlike in x, so >> 127 leaves 1 and the divisions get a full 128-bit
    // dividend.
    const UInt128 big = u128(0xFEDCBA9876543210u, 0xFEDCBA9876543210u);
    // 2^127 ends in the digit 8, so with 12345 added the last digit is 3. Dividing big by 2^116 +
    // 1 gives its top 12 bits, 0xfed; the remainder is the other 116 bits less 0xfed, which turns
    // the ending 3210 into 2223.
    const struct {
        const char* what;
        UInt128 got;
        Halves expected;
    } cases[] = {
        {"carry into the upper half", UInt128{kOnes} + 1, {1, 0}},
        {"borrow from the upper half", u128(1, 0) - 1, {0, kOnes}},
        {"wrapping below zero", UInt128{0} - 1, {kOnes, kOnes}},
        {"(2^64 - 1)^2", UInt128{kOnes} * kOnes, {0xFFFFFFFFFFFFFFFEu, 1}},
        {"x * y mod 2^128", x * y, {0x10d6cffc5beeb4adu, 0xde04b3ebabf4c620u}},
        {"(2^127 + 12345) / 10", u128(std::uint64_t{1} << 63, 12345) / 10, {0x0cccccccccccccccu, 0xccccccccccccd19fu}},
        {"(2^127 + 12345) % 10", u128(std::uint64_t{1} << 63, 12345) % 10, {0, 3}},
        {"x / x", x / x, {0, 1}},
        {"x % x", x % x, {0, 0}},
        {"10^20 / 10^10", u128(5, 0x6BC75E2D63100000u) / 10000000000u, {0, 10000000000u}},
        {"by a 57-bit divisor", big / 0x123456789ABCDEFu, {0xe0, 0x000000000000d3d0u}},
        {"its remainder", big % 0x123456789ABCDEFu, {0, 0xe2e0}},
        {"by a 117-bit divisor", big / u128(0x10000000000000u, 1), {0, 0xfed}},
        {"its remainder", big % u128(0x10000000000000u, 1), {0xcba9876543210u, 0xfedcba9876542223u}},
        {"<< 0", x << 0, {0x0123456789ABCDEFu, 0xFEDCBA9876543210u}},
        {"<< 4", x << 4, {0x123456789ABCDEFFu, 0xEDCBA98765432100u}},
        {"<< 64", x << 64, {0xFEDCBA9876543210u, 0}},
        {"<< 100", x << 100, {0x6543210000000000u, 0}},
        {">> 4", x >> 4, {0x00123456789ABCDEu, 0xFFEDCBA987654321u}},
        {">> 64", x >> 64, {0, 0x0123456789ABCDEFu}},
        {">> 127", big >> 127, {0, 1}},
        {"&", x & y, {0x0101010101010101u, 0x2200220022002200u}},
        {"|", x | y, {0x1133557799bbddffu, 0xfefebaba76763232u}},
        {"^", x ^ y, {0x1032547698badcfeu, 0xdcfe98ba54761032u}},
        {"~", ~x, {0xfedcba9876543210u, 0x0123456789abcdefu}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(halves(c.got), c.expected) << c.what;

    // The compound forms, each working on the result before it: << 8 pushes 0x01 out of the top,
    // and >> 72 leaves the new upper half without its last byte, 0xFE.
    UInt128 z = x;
    z <<= 8;
    z >>= 72;
    EXPECT_EQ(halves(z), (Halves{0, 0x23456789ABCDEFu})); // the top byte shifted out
    z /= 0x100;
    EXPECT_EQ(halves(z), (Halves{0, 0x23456789ABCDu}));
}

TEST(UInt128, Comparisons)
{
    // The left side has the greater lower half, so the upper halves must decide.
    EXPECT_LT(UInt128{kOnes}, u128(1, 0));
    EXPECT_LT(u128(1, 0), u128(1, 1));
    EXPECT_GT(u128(2, 0), u128(1, kOnes));
    // The operators are written out because EXPECT_EQ on the values themselves would not call !=.
    EXPECT_EQ(u128(3, 4) == u128(3, 4), true);
    EXPECT_EQ(u128(3, 4) != u128(4, 3), true);
    EXPECT_LE(u128(3, 4), u128(3, 4));
    EXPECT_GE(u128(3, 4), u128(3, 4));
}

TEST(UInt128, CountlZeroWideProductAndBitsFrom)
{
    EXPECT_EQ(x3cos::countlZero128(0), 128);
    EXPECT_EQ(x3cos::countlZero128(1), 127);
    EXPECT_EQ(x3cos::countlZero128(u128(1, 0)), 63);
    EXPECT_EQ(x3cos::countlZero128(u128(std::uint64_t{1} << 63, 0)), 0);

    // The largest product there is: (2^128 - 1)^2 = 2^256 - 2^129 + 1, so the upper half is 2^128
    // - 2 and the lower half 1.
    const x3cos::UInt256 p = x3cos::multiplyWide(u128(kOnes, kOnes), u128(kOnes, kOnes));
    EXPECT_EQ(halves(p.hi), (Halves{kOnes, kOnes - 1}));
    EXPECT_EQ(halves(p.lo), (Halves{0, 1}));
    const x3cos::UInt256 q = x3cos::multiplyWide(u128(0x0123456789ABCDEFu, 0xFEDCBA9876543210u),
                                                 u128(0x1111111111111111u, 0x2222222222222222u));
    EXPECT_EQ(halves(q.hi), (Halves{0x136b06e70b7421u, 0x1111111111111111u}));
    // The same factors as x * y in the arithmetic table, so the lower half must be the same too.
    EXPECT_EQ(halves(q.lo), (Halves{0x10d6cffc5beeb4adu, 0xde04b3ebabf4c620u}));

    // Each quarter has its own digit, highest first, so a result shows where its bits came from.
    // Offsets 0 and 128 are the edges where joining two shifted halves would need a shift by the
    // full 128 bits, undefined for the built-in type.
    const x3cos::UInt256 z{u128(0xAAAAAAAAAAAAAAAAu, 0xBBBBBBBBBBBBBBBBu), u128(0xCCCCCCCCCCCCCCCCu, 0xDDDDDDDDDDDDDDDDu)};
    EXPECT_EQ(halves(x3cos::bits128From(z, 0)), (Halves{0xCCCCCCCCCCCCCCCCu, 0xDDDDDDDDDDDDDDDDu}));
    EXPECT_EQ(halves(x3cos::bits128From(z, 64)), (Halves{0xBBBBBBBBBBBBBBBBu, 0xCCCCCCCCCCCCCCCCu}));
    EXPECT_EQ(halves(x3cos::bits128From(z, 124)), (Halves{0xAAAAAAAAAAAAAAABu, 0xBBBBBBBBBBBBBBBCu}));
    EXPECT_EQ(halves(x3cos::bits128From(z, 128)), (Halves{0xAAAAAAAAAAAAAAAAu, 0xBBBBBBBBBBBBBBBBu}));
}

// Rounding m * 2^e to a double: the header's examples first, then the
// edges of the double range, the subnormals and a carry into the exponent.
TEST(ExtendedFormat, ToDouble)
{
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    // Times 2^960 this is (2^53 - 1) * 2^971, which is DBL_MAX.
    constexpr std::uint64_t doubleOnes = ((std::uint64_t{1} << 53) - 1) << 11; // 53 ones, then zeros
    const double inf = std::numeric_limits<double>::infinity();
    // A normal double keeps the upper 53 of the 64 bits, so 1 << 10 is half of its last place. 1 +
    // 3 * 2^-53 lies between 1 + 2^-52, odd, and 1 + 2^-51, even, and goes up. Subnormals keep
    // fewer bits: 1.5 units of 2^-1074 lie between one and two, and two is even.
    const struct {
        const char* what;
        bool negative;
        std::uint64_t m;
        std::int64_t e;
        double expected;
    } cases[] = {
        {"0.5", false, top, -64, 0.5},
        {"1 + 2^-53, a tie: to even", false, top | (1u << 10), -63, 1.0},
        {"-2^1024", true, top, 1024 - 63, -inf},
        {"1 + 3 * 2^-53, a tie: to even, up", false, top | (3u << 10), -63, 1.0 + 0x1p-51},
        {"just above a tie", false, top | (1u << 10) | 1, -63, 1.0 + 0x1p-52},
        {"just below 2: the carry", false, kOnes, -63, 2.0},
        {"DBL_MAX", false, doubleOnes, 960, DBL_MAX},
        {"DBL_MAX and half an ulp: a tie, to even, up", false, doubleOnes | (1u << 10), 960, inf},
        {"just below that", true, doubleOnes | ((1u << 10) - 1), 960, -DBL_MAX},
        {"the smallest normal double", false, top, -1022 - 63, 0x1p-1022},
        {"the smallest subnormal", false, top, -1074 - 63, 0x1p-1074},
        {"half of it: a tie, to even", true, top, -1075 - 63, -0.0},
        {"just above half of it", false, top | 1, -1075 - 63, 0x1p-1074},
        {"3 * 2^-1075: a tie, to even", false, top | (top >> 1), -1074 - 63, 0x1p-1073},
        {"far below", true, top, -5000, -0.0},
    };
    for (const auto& c : cases) {
        const double d = ExtendedFormat::toDouble(c.negative, c.m, c.e);
        EXPECT_EQ(d, c.expected) << c.what;
        // -0.0 compares equal to 0.0, so only the sign bit shows that a negative value rounded to
        // zero kept its sign.
        EXPECT_EQ(std::signbit(d), std::signbit(c.expected)) << c.what;
    }
}

// The header's table of the layout, and the packing of rounded parts.
TEST(ExtendedFormat, PackingAsTheX87UnitLaysItOut)
{
    // The format stores the leading 1 of the significand. With this bit clear at the lowest
    // exponent the number is subnormal and its exponent field is 0.
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    // A zero significand packs as zero whatever the exponent, as with 12345, and keeps its sign.
    const struct {
        const char* what;
        ExtendedBits got;
        std::uint16_t signExponent;
        std::uint64_t significand;
    } cases[] = {
        {"1.0", ExtendedFormat::pack(false, top, -63), 0x3FFF, top},
        {"-1.5", ExtendedFormat::pack(true, top | (top >> 1), -63), 0xBFFF, 0xC000000000000000u},
        {"the largest finite", ExtendedFormat::pack(false, kOnes, ExtendedFormat::kMaxExponent), 0x7FFE, kOnes},
        {"the smallest normal", ExtendedFormat::pack(false, top, ExtendedFormat::kMinExponent), 0x0001, top},
        {"the largest subnormal", ExtendedFormat::pack(false, top - 1, ExtendedFormat::kMinExponent), 0, top - 1},
        {"2^-16445, the smallest", ExtendedFormat::pack(false, 1, ExtendedFormat::kMinExponent), 0, 1},
        {"-0", ExtendedFormat::pack(true, 0, 12345), 0x8000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.signExponent, c.signExponent) << c.what;
        EXPECT_EQ(c.got.significand, c.significand) << c.what;
    }
    // The significand counts as a whole number, so the exponent is the field - 16383 - 63: field 1
    // gives -16445, which the subnormals share, and 0x7FFE gives 16320.
    EXPECT_EQ(ExtendedFormat::kMinExponent, -16445);
    EXPECT_EQ(ExtendedFormat::kMaxExponent, 16320);
    EXPECT_EQ(ExtendedFormat::exponentOf(0x3FFF), -63);
    EXPECT_EQ(ExtendedFormat::exponentOf(1), ExtendedFormat::kMinExponent);
    EXPECT_EQ(ExtendedFormat::exponentOf(0x7FFE), ExtendedFormat::kMaxExponent);

    // All ones plus one is 2^64, too wide for h; 2^64 * 2^5 is kept exactly as 2^63 * 2^6.
    std::uint64_t h = kOnes;
    std::int64_t e = 5;
    ExtendedFormat::addOneUnit(h, e); // the carry goes into the exponent
    EXPECT_EQ(h, top);
    EXPECT_EQ(e, 6);
    ExtendedFormat::addOneUnit(h, e);
    EXPECT_EQ(h, top + 1);
    EXPECT_EQ(e, 6);
}

} // namespace
