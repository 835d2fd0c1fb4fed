// SPDX-License-Identifier: MIT
#include "softextended.h"

#include <bit>
#include <utility>

namespace x3cos {

namespace {

using U128 = UInt128;

// The format's facts, as this file names them.
constexpr std::int64_t kMinExponent = ExtendedFormat::kMinExponent;
constexpr std::int64_t kMaxExponent = ExtendedFormat::kMaxExponent;
constexpr std::uint64_t kTopBit = ExtendedFormat::kTopBit;
constexpr std::uint16_t kSign = ExtendedFormat::kSignBit;
constexpr std::uint16_t kInfExponent = ExtendedFormat::kExponentMask;

// The x87 unit's default NaN, the one an invalid operation gives.
constexpr SoftExtended kIndefinite = SoftExtended::fromBits(kSign | kInfExponent, ExtendedFormat::kQuietNaN);

constexpr SoftExtended infinity(bool negative) noexcept
{
    return SoftExtended::fromBits(static_cast<std::uint16_t>((negative ? kSign : 0u) | kInfExponent), kTopBit);
}

constexpr SoftExtended zero(bool negative) noexcept
{
    return SoftExtended::fromBits(negative ? kSign : 0u, 0);
}

int biasedOf(SoftExtended x) noexcept
{
    return x.signExponent() & kInfExponent;
}

bool isInfinity(SoftExtended x) noexcept
{
    return biasedOf(x) == kInfExponent && (x.significand() << 1) == 0;
}

// A finite nonzero value as m * 2^e with m's top bit set.
struct Unpacked {
    std::uint64_t m;
    std::int64_t e;
};

Unpacked unpack(SoftExtended x) noexcept
{
    const int biased = biasedOf(x);
    std::uint64_t m = x.significand();
    if (biased == 0) {
        const int lz = std::countl_zero(m);
        return {m << lz, kMinExponent - lz};
    }
    return {m, ExtendedFormat::exponentOf(biased)};
}

// The quiet form of a NaN operand (the first, if both are).
SoftExtended quietNaN(SoftExtended a, SoftExtended b) noexcept
{
    const SoftExtended n = a.isNaN() ? a : b;
    return SoftExtended::fromBits(n.signExponent(), n.significand() | ExtendedFormat::kQuietNaN);
}

} // namespace

SoftExtended SoftExtended::fromScaled(bool negative, U128 z, std::int64_t exponent, bool inexact) noexcept
{
    const int lz = countlZero128(z);
    z <<= lz;
    // value = (z + s) * 2^(he - 64) with z's top bit set; its top 64 bits
    // become the significand h with h's unit at 2^he.
    std::int64_t he = exponent - lz + 64;
    bool sticky = inexact;
    if (he < kMinExponent) {
        const std::int64_t shift = kMinExponent - he;
        if (shift >= 128) {
            sticky = true;
            z = 0;
        } else {
            const auto s = static_cast<unsigned>(shift);
            sticky = sticky || (z & ((U128{1} << s) - 1)) != 0;
            z >>= s;
        }
        he = kMinExponent;
    }
    std::uint64_t h = static_cast<std::uint64_t>(z >> 64);
    const auto low = static_cast<std::uint64_t>(z);
    const bool roundBit = (low & kTopBit) != 0;
    const bool rest = (low << 1) != 0 || sticky;
    if (roundBit && (rest || (h & 1) != 0))
        ExtendedFormat::addOneUnit(h, he);
    if (h != 0 && he > kMaxExponent)
        return infinity(negative);
    const ExtendedBits bits = ExtendedFormat::pack(negative, h, he);
    return fromBits(bits.signExponent, bits.significand);
}

SoftExtended::SoftExtended(double value) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint16_t sign = negative ? kSign : 0u;
    m_significand = 0;
    if (biased == 0x7FF) {
        // An infinity, or a NaN made quiet as the x87 unit loads it.
        m_signExponent = sign | kInfExponent;
        m_significand = kTopBit | (fraction << 11) | (fraction != 0 ? std::uint64_t{1} << 62 : 0);
        return;
    }
    if (biased == 0 && fraction == 0) {
        m_signExponent = sign;
        return;
    }
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const std::int64_t e = (biased == 0 ? 1 : biased) - 1075;
    *this = fromScaled(negative, m, e); // exact: 53 bits fit, the range too
}

SoftExtended SoftExtended::add(SoftExtended a, SoftExtended b, bool subtract) noexcept
{
    if (a.isNaN() || b.isNaN())
        return quietNaN(a, b);
    const bool sa = a.signbit();
    const bool sb = b.signbit() != subtract;
    if (isInfinity(a)) {
        if (isInfinity(b) && sa != sb)
            return kIndefinite;
        return infinity(sa);
    }
    if (isInfinity(b))
        return infinity(sb);
    if (b.isZero()) {
        if (a.isZero()) // -0 only from -0 + -0
            return zero(sa && sb);
        return a;
    }
    if (a.isZero())
        return fromBits(static_cast<std::uint16_t>((b.signExponent() & kInfExponent) | (sb ? kSign : 0u)), b.significand());

    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    bool sign = sa;
    bool otherSign = sb;
    if (x.e < y.e || (x.e == y.e && x.m < y.m)) {
        std::swap(x, y);
        std::swap(sign, otherSign);
    }
    // Both with 62 bits below their units and room above for a carry; the
    // smaller one shifted into place, the bits shifted out kept as a
    // sticky bit at the bottom (more than one bit below the rounding
    // point, so it rounds as the exact value does).
    const U128 big = U128{x.m} << 62;
    U128 small = U128{y.m} << 62;
    const std::int64_t d = x.e - y.e;
    if (d >= 128) {
        small = 1;
    } else if (d > 0) {
        const auto s = static_cast<unsigned>(d);
        const bool lost = (small & ((U128{1} << s) - 1)) != 0;
        small = (small >> s) | (lost ? 1u : 0u);
    }
    const U128 z = sign == otherSign ? big + small : big - small;
    if (z == 0)
        return zero(false);
    return fromScaled(sign, z, x.e - 62);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept
{
    if (a.isNaN() || b.isNaN())
        return quietNaN(a, b);
    const bool sign = a.signbit() != b.signbit();
    if (isInfinity(a) || isInfinity(b)) {
        if (a.isZero() || b.isZero())
            return kIndefinite;
        return infinity(sign);
    }
    if (a.isZero() || b.isZero())
        return zero(sign);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    return SoftExtended::fromScaled(sign, U128{x.m} * y.m, x.e + y.e);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept
{
    if (a.isNaN() || b.isNaN())
        return quietNaN(a, b);
    const bool sign = a.signbit() != b.signbit();
    if (isInfinity(a))
        return isInfinity(b) ? kIndefinite : infinity(sign);
    if (isInfinity(b))
        return zero(sign);
    if (b.isZero())
        return a.isZero() ? kIndefinite : infinity(sign);
    if (a.isZero())
        return zero(sign);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    // x.m * 2^63 / y.m lies between 2^62 and 2^64; its remainder gives 64
    // more bits, and the last remainder whether anything is left.
    const U128 n = U128{x.m} << 63;
    const U128 q1 = n / y.m;
    const U128 r1 = n % y.m;
    const U128 n2 = r1 << 64;
    const U128 q2 = n2 / y.m;
    const bool rest = n2 % y.m != 0;
    return SoftExtended::fromScaled(sign, (q1 << 64) | q2, x.e - y.e - 127, rest);
}

SoftExtended SoftExtended::half() const noexcept
{
    if (biasedOf(*this) == kInfExponent) {
        if (isNaN())
            return quietNaN(*this, *this);
        return *this;
    }
    if (isZero())
        return *this;
    const Unpacked x = unpack(*this);
    return fromScaled(signbit(), x.m, x.e - 1);
}

bool operator==(SoftExtended a, SoftExtended b) noexcept
{
    if (a.isNaN() || b.isNaN())
        return false;
    if (a.isZero() && b.isZero())
        return true;
    return a.signExponent() == b.signExponent() && a.significand() == b.significand();
}

bool operator<(SoftExtended a, SoftExtended b) noexcept
{
    if (a.isNaN() || b.isNaN())
        return false;
    if (a.isZero() && b.isZero())
        return false;
    // Canonical values order as their magnitude bits do.
    const auto magnitude = [](SoftExtended x) {
        return (U128{static_cast<std::uint16_t>(x.signExponent() & kInfExponent)} << 64) | x.significand();
    };
    if (a.signbit() != b.signbit())
        return a.signbit();
    return a.signbit() ? magnitude(b) < magnitude(a) : magnitude(a) < magnitude(b);
}

double SoftExtended::toDouble() const noexcept
{
    const std::uint64_t sign = signbit() ? std::uint64_t{1} << 63 : 0;
    if (biasedOf(*this) == kInfExponent) {
        if (!isNaN())
            return std::bit_cast<double>(sign | 0x7FF0000000000000u);
        return std::bit_cast<double>(sign | 0x7FF8000000000000u | ((m_significand >> 11) & ((std::uint64_t{1} << 52) - 1)));
    }
    if (isZero())
        return std::bit_cast<double>(sign);
    const Unpacked x = unpack(*this);
    return ExtendedFormat::toDouble(signbit(), x.m, x.e);
}

} // namespace x3cos
