// SPDX-License-Identifier: MIT
#include "decimal18.h"

#include "bigunsigned.h"
#include "truncatedpow10.h"

#include <algorithm>
#include <string>

namespace x3cos::detail {

// Turns a binary significand and exponent into 18 decimal digits, rounded to nearest with ties to
// even. The fast path estimates the power of ten, multiplies by its truncated value and gives up
// when the error could change the rounding. The exact path then writes out the whole number in
// decimal and rounds its digit string.
Decimal18 toDecimal18Exact(std::uint64_t significand, int binaryExponent)
{
    BigUnsigned y(significand);
    int e10 = 0;
    if (binaryExponent >= 0) {
        y.shiftLeft(static_cast<std::uint64_t>(binaryExponent));
    } else {
        y.mulPow5(static_cast<std::uint64_t>(-binaryExponent)); // value = y * 10^e
        e10 = binaryExponent;
    }
    const std::string s = y.toDecimal();
    const DigitRun digits(s);
    // For 1.0, 2^63 * 5^63 is 10^63 with 64 digits, so the exponent is 64 - 63 = 1.
    Decimal18 d{digits.value<std::uint64_t>(0, std::min<std::size_t>(18, s.size())), static_cast<int>(s.size()) + e10};
    if (s.size() <= 18) {
        d.digits *= kPow10[18 - s.size()];
        return d;
    }
    const char next = s[18];
    const bool rest = s.find_first_not_of('0', 19) != std::string::npos;
    // An exact tie rounds up only when the last kept digit is odd.
    if (next > '5' || (next == '5' && (rest || (d.digits & 1) != 0)))
        incrementDecimal(d.digits, d.exponent, 18);
    return d;
}

bool toDecimal18Fast(std::uint64_t significand, int binaryExponent, Decimal18& out) noexcept
{
    // value in [2^b, 2^(b + 1)); floor(b * log10 2) from a 32-bit fixed-point
    // log10 2. A wrong guess only costs another try below.
    const std::int64_t b = std::int64_t{binaryExponent} + 63;
    const std::int64_t guess = (b * 1292913986LL) >> 32;
    // For 1.0, b and guess are 0 and t is -17. For 15, b = 3 also guesses 0, giving 15 * 10^17,
    // which is too large, so t goes up by one.
    std::int64_t t = guess + 1 - 18; // value / 10^t should have 18 digits
    for (int attempt = 0; attempt < 3; ++attempt) {
        TruncatedPow10 p;
        if (!truncatedPow10(-t, p))
            return false;
        // value / 10^t = (top + f) * 2^-shift, 0 <= f < 3 (plus z's low half)
        const UInt128 top = multiplyWide(UInt128{significand} << 64, p.m).hi;
        const int shift = 64 - (binaryExponent + p.e) - 128;
        if (shift < 4 || shift > 127)
            return false;
        // The integer part would not fit the 64-bit i below, so it has too many digits already.
        if (128 - countlZero128(top) - shift > 64) {
            ++t;
            continue;
        }
        const auto i = static_cast<std::uint64_t>(top >> shift);
        if (i >= kPow10[18]) {
            ++t;
            continue;
        }
        if (i < kPow10[17]) {
            --t;
            continue;
        }
        const Rounding r = roundingOf(top, shift);
        if (r == Rounding::Undecided)
            return false;
        // The digits count units of 10^t; reading them as 0.d1 d2 ... moves the point 18 places.
        Decimal18 d{i, static_cast<int>(t) + 18};
        if (r == Rounding::Up)
            incrementDecimal(d.digits, d.exponent, 18);
        out = d;
        return true;
    }
    return false;
}

Decimal18 toDecimal18(std::uint64_t significand, int binaryExponent)
{
    Decimal18 d;
    if (toDecimal18Fast(significand, binaryExponent, d))
        return d;
    return toDecimal18Exact(significand, binaryExponent);
}

} // namespace x3cos::detail
