// SPDX-License-Identifier: MIT
#pragma once

#include "digitrun.h"
#include "extended.h"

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

} // namespace x3cos::detail
