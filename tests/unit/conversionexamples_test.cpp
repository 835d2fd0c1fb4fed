// SPDX-License-Identifier: MIT
// The examples in the headers of the number text's conversions, held to
// their word: each header's input -> output lines, as the header gives them.

#include "bigunsigned.h"
#include "decimal18.h"
#include "decimaltoextended.h"
#include "digitrun.h"
#include "truncatedpow10.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace x3cos::detail;

TEST(ConversionExamples, DigitRun)
{
    // The two parts form one run, 012050, so indexes count across the join: the first nonzero
    // digit is the 1 at index 1, the last the 5 at index 4.
    const DigitRun run("0120", "50");
    EXPECT_EQ(run.size(), 6u);
    EXPECT_EQ(run.firstNonZero(), 1u);
    EXPECT_EQ(run.lastNonZero(), 4u);
    EXPECT_EQ(run.value<std::uint64_t>(1, 4), 1205u);
}

TEST(ConversionExamples, BigUnsigned)
{
    BigUnsigned n(3);
    // 3 * 5^2 = 75, and two places left make 300, binary 100101100: nine bits, the lowest set one
    // at index 2.
    n.mulPow5(2);
    n.shiftLeft(2);
    EXPECT_EQ(n.toDecimal(), "300");
    EXPECT_EQ(n.bitLength(), 9u);
    EXPECT_TRUE(n.bit(2));
    EXPECT_FALSE(n.anyBitBelow(2));
    EXPECT_EQ(n.bitsAt(2), 75u);
    bool remainderNonZero = false;
    EXPECT_EQ(BigUnsigned::divide(n, BigUnsigned(7), remainderNonZero).toDecimal(), "42");
    EXPECT_TRUE(remainderNonZero);
}

TEST(ConversionExamples, TruncatedPowersOfTen)
{
    // hi and lo are one 128-bit number times 2^e; for 10^-1 the repeating C is cut off, not
    // rounded up to D.
    const struct {
        int n;
        std::uint64_t hi, lo;
        int e;
    } cases[] = {
        {0, 0x8000000000000000u, 0, -127},
        {1, 0xA000000000000000u, 0, -124},
        {-1, 0xCCCCCCCCCCCCCCCCu, 0xCCCCCCCCCCCCCCCCu, -131},
    };
    for (const auto& c : cases) {
        std::uint64_t hi = 0, lo = 0;
        int e = 0;
        ASSERT_TRUE(power10(c.n, hi, lo, e)) << c.n;
        EXPECT_EQ(hi, c.hi) << c.n;
        EXPECT_EQ(lo, c.lo) << c.n;
        EXPECT_EQ(e, c.e) << c.n;
    }
    // shift 4, the halfway point 8
    for (unsigned low = 0; low < 16; ++low) {
        // 5 to 8 stay undecided because a number cut short may stand for a slightly larger one;
        // from 9 on the half is passed for certain.
        const Rounding expected = low >= 9 ? Rounding::Up : low >= 5 ? Rounding::Undecided : Rounding::Down;
        EXPECT_EQ(roundingOf(0x30 | low, 4), expected) << low;
    }
}

TEST(ConversionExamples, DecimalToExtended)
{
    const NormalParts half = decimalToNormalFast(5, -1);
    EXPECT_EQ(half.h, 0x8000000000000000u);
    EXPECT_EQ(half.e, -64);
    double d = 0;
    ASSERT_TRUE(decimalToDoubleFast(5, -1, false, d));
    EXPECT_EQ(d, 0.5);
    ReadResult r{};
    // True means the case is settled, here as an overflow: the largest finite value is about 1.19
    // * 10^4932.
    ASSERT_TRUE(decimalToExtendedFast(1, 4933, false, r));
    EXPECT_TRUE(r.overflow);
    // The smallest subnormal is about 3.65 * 10^-4951, so this rounds to one unit of it.
    r = decimalToExtendedExact("4", -4951, false);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(r.value.signExponent(), 0);
    EXPECT_EQ(r.value.significand(), 1u);
}

TEST(ConversionExamples, Decimal18)
{
    const Decimal18 one = toDecimal18(0x8000000000000000u, -63);
    EXPECT_EQ(one.digits, 100000000000000000u);
    EXPECT_EQ(one.exponent, 1);
    const Decimal18 third = toDecimal18(0xAAAAAAAAAAAAAAABu, -65);
    EXPECT_EQ(third.digits, 333333333333333333u);
    EXPECT_EQ(third.exponent, 0);
    std::uint64_t digits = 999;
    int exponent = 2;
    // 999 + 1 needs a fourth digit, so the last zero goes and the exponent rises.
    incrementDecimal(digits, exponent, 3);
    EXPECT_EQ(digits, 100u);
    EXPECT_EQ(exponent, 3);
}

} // namespace
