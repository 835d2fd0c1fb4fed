// SPDX-License-Identifier: MIT
#pragma once

#include "extendedformat.h"

#include <cstdint>

namespace x3cos {

// The 80-bit extended format (sign, 15-bit biased exponent, 64-bit
// significand with its integer bit) in integer arithmetic, for processors
// whose long double is something else. Every operation rounds to nearest,
// ties to even, as the x87 unit does with its precision set to 64 bits, and
// gives the same bits: gradual underflow into the format's own subnormals,
// overflow to infinity. The values are the canonical ones the x87 unit
// produces (no unnormals or pseudo-denormals). A NaN operand gives a NaN;
// which NaN is left open, as nothing here ever forms one from numbers.
class SoftExtended {
public:
    // SoftExtended() is +0; a default-initialized variable is left unset.
    // cppcheck-suppress uninitMemberVar
    constexpr SoftExtended() noexcept = default;
    explicit SoftExtended(double value) noexcept; // exact
    static SoftExtended fromUnsigned(std::uint64_t value) noexcept
    {
        return value == 0 ? SoftExtended() : fromScaled(false, value, 0);
    }

    // The layout of the x87 unit's 80-bit registers.
    static constexpr SoftExtended fromBits(std::uint16_t signExponent, std::uint64_t significand) noexcept
    {
        SoftExtended r{};
        r.m_signExponent = signExponent;
        r.m_significand = significand;
        return r;
    }
    constexpr std::uint16_t signExponent() const noexcept { return m_signExponent; }
    constexpr std::uint64_t significand() const noexcept { return m_significand; }

    // (z + s) * 2^exponent rounded once, for z != 0 and a sticky part
    // 0 < s < 1 when `inexact` is set (s = 0 otherwise).
    static SoftExtended fromScaled(bool negative, UInt128 z, std::int64_t exponent, bool inexact = false) noexcept;

    constexpr bool signbit() const noexcept { return (m_signExponent & ExtendedFormat::kSignBit) != 0; }
    constexpr bool isNaN() const noexcept
    {
        return (m_signExponent & ExtendedFormat::kExponentMask) == ExtendedFormat::kExponentMask && (m_significand << 1) != 0;
    }
    constexpr bool isZero() const noexcept { return (m_signExponent & ExtendedFormat::kExponentMask) == 0 && m_significand == 0; }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b) noexcept { return add(a, b, false); }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) noexcept { return add(a, b, true); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b) noexcept;
    friend SoftExtended operator/(SoftExtended a, SoftExtended b) noexcept;
    constexpr SoftExtended operator-() const noexcept
    {
        return fromBits(static_cast<std::uint16_t>(m_signExponent ^ ExtendedFormat::kSignBit), m_significand);
    }
    // x / 2, rounded (only a subnormal result is inexact).
    SoftExtended half() const noexcept;

    // Ordered comparisons are false with a NaN; -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b) noexcept;
    friend bool operator<(SoftExtended a, SoftExtended b) noexcept;
    friend bool operator<=(SoftExtended a, SoftExtended b) noexcept { return a < b || a == b; }
    friend bool operator>(SoftExtended a, SoftExtended b) noexcept { return b < a; }
    friend bool operator>=(SoftExtended a, SoftExtended b) noexcept { return b < a || a == b; }

    // Rounded to nearest-even; beyond the double range it is an infinity.
    double toDouble() const noexcept;

private:
    static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) noexcept;

    std::uint64_t m_significand;
    std::uint16_t m_signExponent;
};

} // namespace x3cos
