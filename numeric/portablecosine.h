// SPDX-License-Identifier: MIT
#pragma once

#include "softextended.h"

#include <array>
#include <cstdint>

namespace x3cos {

// cos x in the extended format from integer arithmetic alone, for
// processors without the x87 unit's cosine: the argument reduced by
// pi/2 with 2/pi to 1536 bits (Payne and Hanek's method, exact enough for
// every double), then the Taylor series of cos or sin of the reduced
// argument in 128-bit fixed point. Its error before the final rounding
// is below 2^-115 of the result, so the result is faithful (one of the two
// extended values around cos x) and nearly always the nearest one.
SoftExtended portableCosine(double x) noexcept;

namespace detail {

// 2/pi = 0.b1 b2 b3 ... in binary: kTwoOverPi[i] holds b(64i + 1) .. b(64i + 64).
extern const std::array<std::uint64_t, 24> kTwoOverPi;

// |x| = (k + r') * pi/2 with |r'| <= 1/2, k = quadrant (mod 4); the reduced
// argument r = r' * pi/2 as (-1)^negative * mantissa * 2^exponent, the
// mantissa's top bit set (mantissa 0 for x = 0).
struct ReducedArgument {
    int quadrant = 0;
    bool negative = false;
    UInt128 mantissa = 0;
    std::int64_t exponent = 0;
};

ReducedArgument reduceByHalfPi(double x) noexcept;

} // namespace detail

} // namespace x3cos
