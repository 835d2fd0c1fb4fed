// SPDX-License-Identifier: MIT
#pragma once

#include "extendedformat.h"

#include <array>
#include <cstdint>

// The powers of ten of the fast conversions, 128 bits each, a little low:
// composed from the table pow10table.inc (made by pow10table.py) of
// 10^(32a) and the exact powers 10^0 .. 10^31.
namespace x3cos::detail {

// 10^n = (m + f) * 2^e with 2^127 <= m < 2^128 and 0 <= f < 3: m is low by
// less than three units in its last place.
//   10^0  -> m = 0x80000000000000000000000000000000, e = -127 (f = 0)
//   10^1  -> m = 0xA0000000000000000000000000000000, e = -124 (f = 0)
//   10^-1 -> m = 0xCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC, e = -131
struct TruncatedPow10 {
    UInt128 m;
    int e;
};

// The powers for the exponents of everyday numbers (those a double holds,
// with up to 19 digits, and a margin), composed once at compile time.
inline constexpr int kNearFirst = -360;
inline constexpr int kNearLast = 330;
inline constexpr std::size_t kNearCount = kNearLast - kNearFirst + 1;
extern const std::array<TruncatedPow10, kNearCount> kNearPow10;

// The rarer powers, about -5000 .. 5000, composed when asked for; false
// outside the table.
bool composedPow10(std::int64_t n, TruncatedPow10& out) noexcept;

// Every power the fast paths use: the common ones looked up, the others
// composed (out of line, so that this stays small and is inlined).
[[gnu::always_inline]] inline bool truncatedPow10(std::int64_t n, TruncatedPow10& out) noexcept
{
    // one unsigned comparison for both ends of the table
    const auto i = static_cast<std::uint64_t>(n - kNearFirst);
    if (i < kNearPow10.size()) {
        out = kNearPow10[i];
        return true;
    }
    return composedPow10(n, out);
}

// The same as two 64-bit halves, hi * 2^64 + lo = m, for the tests.
bool power10(std::int64_t n, std::uint64_t& hi, std::uint64_t& lo, int& e) noexcept;

// The fast paths multiply a normalized multiplier x (top bit set, 64 or 128
// bits, exact) by a truncated power: z = x * m, 256 bits, stands for the
// exact x * 10^n * 2^-e = z + x * f with 0 <= x * f < 3 * 2^128. So z is low
// by less than 3 * 2^128: its low half is lost in the error, and only
// top = z >> 128 counts. The exact value rounded at bit `shift` of top
// (4 <= shift <= 127) can be told from top unless top lies within 3 units
// below the halfway point or on it.

enum class Rounding : std::uint8_t { Down, Up, Undecided };

// Where top (low by less than 3 units, plus what z's low half held) lies
// against the halfway point of its lowest `shift` bits, 4 <= shift <= 127.
// Undecided when the true value might be on the halfway point or across it.
//   shift 4, the halfway point 8: lowest bits 9 .. 15 -> Up, 5 .. 8 -> Undecided,
//   0 .. 4 -> Down
inline Rounding roundingOf(UInt128 top, int shift) noexcept
{
    const UInt128 low = top & ((UInt128{1} << shift) - 1);
    const UInt128 half = UInt128{1} << (shift - 1);
    if (low > half)
        return Rounding::Up;
    if (low + 4 > half)
        return Rounding::Undecided;
    return Rounding::Down;
}

} // namespace x3cos::detail
