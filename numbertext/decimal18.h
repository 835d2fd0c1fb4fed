// SPDX-License-Identifier: MIT
#pragma once

#include "digitrun.h"

#include <cstddef>
#include <cstdint>

// An extended value to 18 significant decimal digits, the first step of
// writing it: a fast path from the 128-bit powers of ten, which declines
// what it cannot decide, and the exact big-integer path.
//   toDecimal18(0x8000000000000000, -63) -> digits 100000000000000000, exponent 1 (1.0)
//   toDecimal18(0xAAAAAAAAAAAAAAAB, -65) -> digits 333333333333333333, exponent 0 (1/3)
namespace x3cos::detail {

// A positive value rounded to 18 significant decimal digits:
// 0.d1 d2 ... d18 * 10^exponent, with 10^17 <= digits < 10^18.
struct Decimal18 {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// significand * 2^binaryExponent rounded to 18 digits, nearest-even.
// The significand must have its top bit set.
Decimal18 toDecimal18Exact(std::uint64_t significand, int binaryExponent);
// Same, from a 128-bit power of ten; false when that cannot decide.
bool toDecimal18Fast(std::uint64_t significand, int binaryExponent, Decimal18& out) noexcept;
// The fast path with the exact one as fallback.
Decimal18 toDecimal18(std::uint64_t significand, int binaryExponent);

// Adds one unit in the last place of `digits`, a decimal of `places` digits
// times 10^exponent: a carry out of the first digit (all nines) leaves 1
// followed by zeros and raises the exponent by one.
//   999 * 10^2, 3 places -> 100 * 10^3
constexpr void incrementDecimal(std::uint64_t& digits, int& exponent, std::size_t places) noexcept
{
    if (++digits == kPow10[places]) {
        digits = kPow10[places - 1];
        ++exponent;
    }
}

} // namespace x3cos::detail
