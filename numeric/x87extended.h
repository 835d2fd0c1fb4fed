// SPDX-License-Identifier: MIT
#pragma once

#include "extendedformat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The x87 unit's own 80-bit extended format, where long double is it.
#ifdef X3COS_HAVE_X87

namespace x3cos {

// The extended format on the x87 unit: long double, one instruction per
// operation, rounded to nearest-even with the unit's precision at 64 bits
// (which the entry points of the work make sure of, whatever the thread's
// setting: X87Precision). The same members as SoftExtended.
class X87Extended {
public:
    // X87Extended() is +0; a default-initialized variable is left unset.
    // cppcheck-suppress uninitMemberVar
    constexpr X87Extended() noexcept = default;
    explicit constexpr X87Extended(double value) noexcept : m_value(value) {}
    static constexpr X87Extended fromUnsigned(std::uint64_t value) noexcept { return X87Extended(static_cast<long double>(value)); }
    explicit constexpr X87Extended(long double value) noexcept : m_value(value) {}

    static X87Extended fromBits(std::uint16_t signExponent, std::uint64_t significand) noexcept
    {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &signExponent, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        return X87Extended(v);
    }
    std::uint16_t signExponent() const noexcept
    {
        std::uint16_t se;
        std::memcpy(&se, reinterpret_cast<const unsigned char*>(&m_value) + 8, 2);
        return se;
    }
    std::uint64_t significand() const noexcept
    {
        std::uint64_t sig;
        std::memcpy(&sig, &m_value, 8);
        return sig;
    }

    constexpr long double value() const noexcept { return m_value; }

    bool signbit() const noexcept { return std::signbit(m_value); }
    bool isNaN() const noexcept { return std::isnan(m_value); }
    constexpr bool isZero() const noexcept { return m_value == 0; }

    friend constexpr X87Extended operator+(X87Extended a, X87Extended b) noexcept { return X87Extended(a.m_value + b.m_value); }
    friend constexpr X87Extended operator-(X87Extended a, X87Extended b) noexcept { return X87Extended(a.m_value - b.m_value); }
    friend constexpr X87Extended operator*(X87Extended a, X87Extended b) noexcept { return X87Extended(a.m_value * b.m_value); }
    friend constexpr X87Extended operator/(X87Extended a, X87Extended b) noexcept { return X87Extended(a.m_value / b.m_value); }
    constexpr X87Extended operator-() const noexcept { return X87Extended(-m_value); }
    constexpr X87Extended half() const noexcept { return X87Extended(m_value / 2); }

    friend constexpr bool operator==(X87Extended a, X87Extended b) noexcept { return a.m_value == b.m_value; }
    friend constexpr bool operator<(X87Extended a, X87Extended b) noexcept { return a.m_value < b.m_value; }
    friend constexpr bool operator<=(X87Extended a, X87Extended b) noexcept { return a.m_value <= b.m_value; }
    friend constexpr bool operator>(X87Extended a, X87Extended b) noexcept { return a.m_value > b.m_value; }
    friend constexpr bool operator>=(X87Extended a, X87Extended b) noexcept { return a.m_value >= b.m_value; }

    constexpr double toDouble() const noexcept { return static_cast<double>(m_value); }

private:
    long double m_value;
};

} // namespace x3cos

#endif
