// SPDX-License-Identifier: MIT
#include "portablecosine.h"

#include <bit>
#include <cmath>

namespace x3cos {

namespace detail {

const std::array<std::uint64_t, 24> kTwoOverPi = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
    0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484, 0xE99C7026B45F7E41, 0x3991D639835339F4,
    0x9C845F8BBDF9283B, 0x1FF897FFDE05980F, 0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D,
    0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D,
    0xA9E391615EE61B08, 0x6599855F14A06840, 0x8DFFD8804D732731, 0x06061556CA73A8C9,
};

} // namespace detail

namespace {

using U128 = UInt128;
using detail::kTwoOverPi;
using detail::ReducedArgument;

// pi/2 * 2^127, rounded to nearest.
constexpr U128 kHalfPi = (U128{0xC90FDAA22168C234u} << 64) | 0xC4C6628B80DC1CD1u;

// The largest double below pi/4; up to it the argument needs no reduction.
constexpr double kQuarterPi = 0.78539816339744828;

using U256 = UInt256;

// a * b / 2^127 for fixed-point values with 127 bits after the point, both
// at most 1 (2^127); truncated.
U128 multiplyFixed(U128 a, U128 b) noexcept
{
    return bits128From(multiplyWide(a, b), 127);
}

// The 64 bits of 2/pi from b(first) on (first >= 1).
std::uint64_t twoOverPiBits(std::int64_t first) noexcept
{
    const auto offset = static_cast<std::size_t>(first - 1);
    const std::size_t limb = offset / 64;
    const auto shift = static_cast<unsigned>(offset % 64);
    const std::uint64_t high = kTwoOverPi[limb];
    if (shift == 0)
        return high;
    return (high << shift) | (kTwoOverPi[limb + 1] >> (64 - shift));
}

// Taylor coefficients 2^127 / n! in 127-bit fixed point, n = first, first + 2, ...
template <int First>
constexpr std::array<U128, 17> taylorCoefficients()
{
    std::array<U128, 17> c{};
    U128 v = U128{1} << 127;
    for (int k = 2; k <= First; ++k)
        v /= static_cast<unsigned>(k);
    for (std::size_t i = 0; i != c.size(); ++i) {
        c[i] = v;
        const auto n = static_cast<unsigned>(First + 2 * static_cast<int>(i));
        v /= n + 1;
        v /= n + 2;
    }
    return c;
}

// 1/(2n)! and 1/(2n + 1)!, n = 0 .. 16: the 17th terms of the two series
// (with |r| <= pi/4) are below 2^-128.
constexpr std::array<U128, 17> kCosTerms = taylorCoefficients<0>();
constexpr std::array<U128, 17> kSinTerms = taylorCoefficients<1>();

// sum over n of (-1)^n terms[n] t^n, by Horner's rule; every partial sum
// lies between 0 and terms[n] (the terms fall faster than t^n grows).
U128 alternatingSeries(const std::array<U128, 17>& terms, U128 t) noexcept
{
    U128 acc = terms.back();
    for (std::size_t n = terms.size() - 1; n-- > 0;)
        acc = terms[n] - multiplyFixed(t, acc);
    return acc;
}

} // namespace

namespace detail {

ReducedArgument reduceByHalfPi(double x) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63); // |x|
    const auto biased = static_cast<std::int64_t>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    ReducedArgument r;
    if (std::bit_cast<double>(bits) <= kQuarterPi) {
        r.negative = std::signbit(x);
        if (bits == 0)
            return r;
        const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
        const int lz = countlZero128(m);
        r.mantissa = U128{m} << lz;
        r.exponent = (biased == 0 ? 1 : biased) - 1075 - lz;
        return r;
    }

    // |x| = m * 2^e, and |x| * 2/pi mod 4 from the bits of 2/pi that count:
    // b(i) contributes m * 2^(e - i), a multiple of 4 when e - i >= 2. The
    // 256 bits from b(first) on, times m, leave out less than 2^(55 - 256)
    // (times 2^(e - first + 1), at most 4) of the sum.
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const std::int64_t e = biased - 1075;
    const std::int64_t first = e >= 2 ? e - 1 : 1;
    std::array<std::uint64_t, 4> window{}; // most significant first
    for (std::size_t i = 0; i != window.size(); ++i)
        window[i] = twoOverPiBits(first + 64 * static_cast<std::int64_t>(i));
    // product = m * window, 5 limbs, least significant first
    std::array<std::uint64_t, 5> product{};
    U128 carry = 0;
    for (std::size_t i = 0; i != 4; ++i) {
        const U128 p = U128{m} * window[3 - i] + carry;
        product[i] = static_cast<std::uint64_t>(p);
        carry = p >> 64;
    }
    product[4] = static_cast<std::uint64_t>(carry);
    // |x| * 2/pi = product * 2^-point, point from 254 to 309
    const std::int64_t point = first + 255 - e;
    const auto bitsAt = [&product](std::int64_t pos) {
        const auto limb = static_cast<std::size_t>(pos / 64);
        const auto shift = static_cast<unsigned>(pos % 64);
        std::uint64_t v = product[limb] >> shift;
        if (shift != 0 && limb + 1 < product.size())
            v |= product[limb + 1] << (64 - shift);
        return v;
    };
    r.quadrant = static_cast<int>(bitsAt(point) & 3);
    // the fraction: 192 bits after the point, f2 the most significant
    std::uint64_t f2 = bitsAt(point - 64);
    std::uint64_t f1 = bitsAt(point - 128);
    std::uint64_t f0 = bitsAt(point - 192);
    if ((f2 >> 63) != 0) { // above one half: 1 - fraction, from the next quadrant
        r.negative = true;
        r.quadrant = (r.quadrant + 1) & 3;
        const U128 low = ~((U128{f1} << 64) | f0) + 1;
        f2 = ~f2 + (low == 0 ? 1 : 0);
        f1 = static_cast<std::uint64_t>(low >> 64);
        f0 = static_cast<std::uint64_t>(low);
    }
    // The top 128 bits of the fraction; a double comes no closer than about
    // 2^-62 to a multiple of pi/2, so at least 127 of them are exact.
    U128 top = (U128{f2} << 64) | f1;
    std::uint64_t rest = f0;
    std::int64_t scale = -128; // fraction = (top + rest * 2^-64) * 2^scale
    while ((top >> 64) == 0 && (top != 0 || rest != 0)) {
        top = (top << 64) | rest;
        rest = 0;
        scale -= 64;
    }
    if (top == 0)
        return r;
    const int lz = countlZero128(top);
    if (lz != 0) {
        top = (top << lz) | (rest >> (64 - lz));
        scale -= lz;
    }
    // r = fraction * pi/2
    const U256 p = multiplyWide(top, kHalfPi);
    const bool full = (p.hi >> 127) != 0;
    r.mantissa = full ? p.hi : (p.hi << 1) | (p.lo >> 127);
    r.exponent = scale - 127 + (full ? 128 : 127);
    return r;
}

} // namespace detail

SoftExtended portableCosine(double x) noexcept
{
    if (!std::isfinite(x)) // the x87 unit's default NaN
        return SoftExtended::fromBits(ExtendedFormat::kSignBit | ExtendedFormat::kExponentMask, ExtendedFormat::kQuietNaN);
    const ReducedArgument r = detail::reduceByHalfPi(x);
    // t = r^2 in 127-bit fixed point (below 0.62)
    U128 t = 0;
    if (r.mantissa != 0) {
        const U256 square = multiplyWide(r.mantissa, r.mantissa);
        const std::int64_t shift = -(2 * r.exponent + 255); // at least 1: |r| < 1
        t = shift >= 128 ? 0 : square.hi >> shift;
    }
    const bool useSin = (r.quadrant & 1) != 0;
    // cos: quadrants 0..3 give cos r, -sin r, -cos r, sin r
    const bool negative = (r.quadrant == 1 || r.quadrant == 2) != (useSin && r.negative);
    if (!useSin)
        return SoftExtended::fromScaled(negative, alternatingSeries(kCosTerms, t), -127);
    if (r.mantissa == 0)
        return SoftExtended();
    // sin r = r * (1 - r^2/3! + ...)
    const U256 p = multiplyWide(r.mantissa, alternatingSeries(kSinTerms, t));
    return SoftExtended::fromScaled(negative, p.hi, r.exponent - 127 + 128, p.lo != 0);
}

} // namespace x3cos
