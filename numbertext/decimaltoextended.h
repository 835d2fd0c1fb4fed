// SPDX-License-Identifier: MIT
#pragma once

#include "digitrun.h"
#include "extended.h"
#include "truncatedpow10.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Decimal to the 80-bit extended format, rounded once to nearest-even from
// the exact value: the steps from the powers of ten, which decline what
// they cannot decide, and the exact big-integer path. All are reachable
// here so that the tests can check them one against the other and against
// an independent oracle. Nothing here touches the process locale or any
// other global state.
//   decimalToNormalFast(5, -1)              -> h = 0x8000000000000000, e = -64 (0.5)
//   decimalToExtendedFast(1, 4933, ...)     -> overflow
//   decimalToExtendedExact("4", -4951, ...) -> 2^-16445, the smallest subnormal
//   decimalToDoubleFast(5, -1, false, d)    -> true, d = 0.5
namespace x3cos::detail {

// Result of reading: the correctly rounded value, or overflow when the value
// rounds beyond the largest finite extended number. No default values: the
// readers fill it in place (an x87 store of a default value followed at
// once by a load of the real one would stall on the store).
struct ReadResult {
    Extended value;
    bool overflow;
};

// Significant digits beyond this many can be replaced by a single nonzero
// digit without changing how a decimal value rounds (see the .cpp for why).
inline constexpr std::size_t kMaxSignificantDigits = 12000;

// The value digits * 10^exponent (sign applied), rounded once to nearest-even.
// Leading and trailing zeros are allowed, and any length: runs longer than
// kMaxSignificantDigits are cut, keeping a sticky digit. Exact for every
// input; slow for long digit runs or large exponents.
ReadResult decimalToExtendedExact(const DigitRun& digits, std::int64_t exponent, bool negative);
inline ReadResult decimalToExtendedExact(std::string_view digits, std::int64_t exponent, bool negative)
{
    return decimalToExtendedExact(DigitRun(digits), exponent, negative);
}

// The same for a mantissa w != 0 that fits 128 bits, from a 128-bit power of
// ten. Returns false when the rounding cannot be decided from the truncated
// power (or the exponent lies outside its table); then `out` is untouched.
bool decimalToExtendedFast(UInt128 w, std::int64_t exponent, bool negative, ReadResult& out) noexcept;

// A normal number of the extended format, h * 2^e with h's top bit set,
// rounded already; h = 0 when it is not known.
struct NormalParts {
    std::uint64_t h;
    std::int64_t e;
};

// w * 10^k for 0 < w < 2^64, rounded once to nearest-even, from one product
// of w with the truncated 128-bit power of ten: the step of Eisel and
// Lemire, with the extended format's 64-bit significand. Its answer is that
// of decimalToExtendedFast; it has h = 0 where that one would decline, where
// the result would be no normal number, and for k outside the powers of
// everyday numbers (-360 .. 330).
NormalParts decimalToNormalFast(std::uint64_t w, std::int64_t k) noexcept;

// w * 10^k for 0 < w < 2^64 rounded once to the extended format and that
// rounded to a double, both to nearest-even, straight from the product of
// decimalToNormalFast: the same two roundings, in integers, without the
// extended value in between; infinite where the value rounds beyond the
// largest double. False where the first rounding cannot be decided, where
// the 53 bits before their rounding would be no normal double's, and for k
// outside the everyday powers; then `out` is untouched. (Inline: the common
// text's reading to a double ends here.)
//   The product top = floor(x * m / 2^64) of x = w * 2^lz (top bit set)
//   and the power's m has 127 or 128 bits; moved up to 128 if need be, the
//   exact value is (top + f) * 2^g with 0 <= f < 8 (f < 4 before the move,
//   see roundingOf). The extended format keeps its upper 64 bits, hi: its
//   rounding goes up where lo, the lower 64, is above 2^63 and down where
//   lo + 8 <= 2^63 (the 8 values between are not decided). The double then
//   keeps hi's upper 53 bits, rounded on the 11 below plus the first
//   rounding's unit (0x800 there is a carry into the 53, which rounds up as
//   well).
[[gnu::always_inline]] inline bool decimalToDoubleFast(std::uint64_t w, std::int64_t k, bool negative,
                                                        double& out) noexcept
{
    const auto i = static_cast<std::uint64_t>(k - kNearFirst);
    if (w == 0 || i >= kNearPow10.size())
        return false;
    const TruncatedPow10& p = kNearPow10[i];
    const int lz = std::countl_zero(w);
    const std::uint64_t x = w << lz;
    const UInt128 high = UInt128{x} * static_cast<std::uint64_t>(p.m >> 64);
    const UInt128 low = UInt128{x} * static_cast<std::uint64_t>(p.m);
    UInt128 top = high + (low >> 64);
    const int moved = 1 - static_cast<int>(static_cast<std::uint64_t>(top >> 127));
    // top <<= moved, as top + top where moved: no shift by a count that the
    // data decides
    const std::uint64_t movedMask = std::uint64_t{0} - static_cast<std::uint64_t>(moved);
    top = top + (top & ((UInt128{movedMask} << 64) | UInt128{movedMask}));
    const auto hi = static_cast<std::uint64_t>(top >> 64);
    const auto lo = static_cast<std::uint64_t>(top);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (lo - (kHalf - 7) < 8) // kHalf - 7 <= lo <= kHalf
        return false;
    const std::uint64_t rest = (hi & 0x7FF) + (lo > kHalf ? 1u : 0u);
    std::uint64_t m = hi >> 11; // 2^52 <= m < 2^53
    // up where rest > 0x400, or rest = 0x400 and m is odd (now up to 2^53);
    // in one comparison, not a branch that the data decides
    m += rest + (m & 1) > 0x400 ? 1u : 0u;
    // the double is m * 2^(g + 75), g = p.e - lz + 64 - moved
    const std::int64_t exponent = std::int64_t{p.e} - lz + 139 - moved;
    const std::int64_t biased = exponent + 1075; // before a carry out of the 53 bits
    if (biased < 1 || biased > 2046)
        return false;
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    // m's bit 52 (or 53) adds the one (or two) that the biased exponent lacks:
    // a carry out of the largest binade gives the infinity's bits, as the
    // rounding to nearest does there
    out = std::bit_cast<double>(sign | ((static_cast<std::uint64_t>(exponent + 1074) << 52) + m));
    return true;
}

} // namespace x3cos::detail
