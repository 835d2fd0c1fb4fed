// SPDX-License-Identifier: MIT
// The tests' conversions between long double literals and extended values
// (tests/support/extendedliteral.h) where long double is a double, as with
// MSVC and on macOS for Apple's processors. This file is built with GCC's
// and clang's -mlong-double-64 on x86-64, which gives it such a long
// double; the rest of the suite cannot be: the C and C++ libraries' long
// double functions (ldexpl, printf's %Lg, MPFR's mpfr_set_ld) keep the x87
// format, so nothing here passes a long double to them.

#include "extendedliteral.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

static_assert(LDBL_MANT_DIG == DBL_MANT_DIG && sizeof(long double) == sizeof(double),
              "this test is built where long double is a double");
static_assert(std::is_same_v<x3cos::Extended, x3cos::SoftExtended>, "with the extended format in software");

using x3cos::test::extendedOf;
using x3cos::test::longDoubleOf;

std::uint64_t bitsOfDouble(long double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

TEST(ExtendedLiteralOfADouble, LiteralsAreExact)
{
    const struct {
        long double literal;
        std::uint16_t signExponent;
        std::uint64_t significand;
    } cases[] = {
        {1.0L, 0x3FFF, 0x8000000000000000u},
        {-2.5L, 0xC000, 0xA000000000000000u},
        {0.1L, 0x3FFB, 0xCCCCCCCCCCCCD000u}, // the double nearest 0.1
        {DBL_MAX, 0x43FE, 0xFFFFFFFFFFFFF800u},
        {DBL_TRUE_MIN, 0x3BCD, 0x8000000000000000u}, // 2^-1074, a normal extended value
        {-0.0L, 0x8000, 0},
        {std::numeric_limits<long double>::infinity(), 0x7FFF, 0x8000000000000000u},
    };
    for (const auto& c : cases) {
        const x3cos::Extended e = extendedOf(c.literal);
        EXPECT_EQ(e.signExponent(), c.signExponent) << static_cast<double>(c.literal);
        EXPECT_EQ(e.significand(), c.significand) << static_cast<double>(c.literal);
    }
}

TEST(ExtendedLiteralOfADouble, ValuesAreRoundedOnceToADouble)
{
    using x3cos::SoftExtended;
    const struct {
        const char* what;
        SoftExtended value;
        std::uint64_t doubleBits;
    } cases[] = {
        {"1/3", SoftExtended(1.0) / SoftExtended(3.0), 0x3FD5555555555555u},
        {"the largest extended value: beyond the doubles", SoftExtended::fromBits(0x7FFE, ~std::uint64_t{0}),
         0x7FF0000000000000u},
        // 2^-1075, halfway to the smallest subnormal double: to even, zero
        {"2^-1075", SoftExtended::fromBits(0x3BCC, 0x8000000000000000u), 0},
        // just above it: the smallest subnormal (rounding the significand to
        // 53 bits first would land on the halfway point and give zero)
        {"2^-1075 (1 + 2^-63)", SoftExtended::fromBits(0x3BCC, 0x8000000000000001u), 1},
        {"-(1 + 2^-53 + 2^-63), above a halfway point", SoftExtended::fromBits(0xBFFF, 0x8000000000000401u),
         0xBFF0000000000001u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bitsOfDouble(longDoubleOf(c.value)), c.doubleBits) << c.what;
    EXPECT_TRUE(longDoubleOf(SoftExtended::fromBits(0xFFFF, 0xC000000000000000u)) != 0.0L) << "NaN";
}

} // namespace
