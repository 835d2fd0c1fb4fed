// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>

// The facts of the 80-bit extended format and the 128-bit integers its
// arithmetic is done in, stated once for numeric/ and the number text.

// Whether long double is the x87 unit's own 80-bit format.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define X3COS_HAVE_X87 1
#endif

// Whether the results are computed on the x87 unit: where it exists, unless
// the build option X3COS_PORTABLE_EXTENDED asks for integer arithmetic.
#if defined(X3COS_HAVE_X87) && !defined(X3COS_PORTABLE_EXTENDED)
#define X3COS_EXTENDED_ON_X87 1
#endif

namespace x3cos {

// ---------------------------------------------------------------------------
// 128-bit unsigned integers: the compiler's own where it has one; with the
// build option X3COS_NO_INT128 (compilers without it, such as MSVC) a type
// of two 64-bit halves with the same results.

#ifndef X3COS_NO_INT128
__extension__ typedef unsigned __int128 UInt128;
#else
class UInt128 {
public:
    constexpr UInt128() noexcept = default;
    // cppcheck-suppress noExplicitConstructor ; it stands for a built-in integer
    constexpr UInt128(std::uint64_t value) noexcept : m_lo(value) {} // NOLINT(google-explicit-constructor)

    explicit constexpr operator std::uint64_t() const noexcept { return m_lo; }

    friend constexpr bool operator==(UInt128 a, UInt128 b) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b) noexcept
    {
        return a.m_hi != b.m_hi ? a.m_hi <=> b.m_hi : a.m_lo <=> b.m_lo;
    }

    friend constexpr UInt128 operator~(UInt128 a) noexcept { return halves(~a.m_hi, ~a.m_lo); }
    friend constexpr UInt128 operator&(UInt128 a, UInt128 b) noexcept { return halves(a.m_hi & b.m_hi, a.m_lo & b.m_lo); }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) noexcept { return halves(a.m_hi | b.m_hi, a.m_lo | b.m_lo); }
    friend constexpr UInt128 operator^(UInt128 a, UInt128 b) noexcept { return halves(a.m_hi ^ b.m_hi, a.m_lo ^ b.m_lo); }
    friend constexpr UInt128 operator+(UInt128 a, UInt128 b) noexcept
    {
        const std::uint64_t lo = a.m_lo + b.m_lo;
        return halves(a.m_hi + b.m_hi + (lo < a.m_lo ? 1u : 0u), lo);
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b) noexcept
    {
        return halves(a.m_hi - b.m_hi - (a.m_lo < b.m_lo ? 1u : 0u), a.m_lo - b.m_lo);
    }
    friend constexpr UInt128 operator*(UInt128 a, UInt128 b) noexcept
    {
        const UInt128 low = product(a.m_lo, b.m_lo);
        return halves(low.m_hi + a.m_hi * b.m_lo + a.m_lo * b.m_hi, low.m_lo);
    }
    // Bit by bit, the highest first: slow, but only divisions of the
    // software format and the making of constants come here.
    friend constexpr UInt128 operator/(UInt128 a, UInt128 b) noexcept
    {
        UInt128 q, r;
        divide(a, b, q, r);
        return q;
    }
    friend constexpr UInt128 operator%(UInt128 a, UInt128 b) noexcept
    {
        UInt128 q, r;
        divide(a, b, q, r);
        return r;
    }

    // Shifts by 0 .. 127 bits, as with the built-in type.
    template <std::integral N>
    friend constexpr UInt128 operator<<(UInt128 a, N count) noexcept
    {
        const auto n = static_cast<unsigned>(count);
        if (n == 0)
            return a;
        if (n >= 64)
            return halves(a.m_lo << (n - 64), 0);
        return halves((a.m_hi << n) | (a.m_lo >> (64 - n)), a.m_lo << n);
    }
    template <std::integral N>
    friend constexpr UInt128 operator>>(UInt128 a, N count) noexcept
    {
        const auto n = static_cast<unsigned>(count);
        if (n == 0)
            return a;
        if (n >= 64)
            return halves(0, a.m_hi >> (n - 64));
        return halves(a.m_hi >> n, (a.m_lo >> n) | (a.m_hi << (64 - n)));
    }

    template <std::integral N>
    constexpr UInt128& operator<<=(N count) noexcept { return *this = *this << count; }
    template <std::integral N>
    constexpr UInt128& operator>>=(N count) noexcept { return *this = *this >> count; }
    constexpr UInt128& operator/=(UInt128 b) noexcept { return *this = *this / b; }

private:
    static constexpr UInt128 halves(std::uint64_t hi, std::uint64_t lo) noexcept
    {
        UInt128 r;
        r.m_hi = hi;
        r.m_lo = lo;
        return r;
    }
    // The whole product of two 64-bit numbers, from four of 32 bits.
    static constexpr UInt128 product(std::uint64_t a, std::uint64_t b) noexcept
    {
        const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        return halves(p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu));
    }
    static constexpr void divide(UInt128 a, UInt128 b, UInt128& quotient, UInt128& remainder) noexcept
    {
        for (int i = 127; i >= 0; --i) {
            remainder = (remainder << 1) | ((a >> i) & UInt128{1});
            quotient = quotient << 1;
            if (remainder >= b) {
                remainder = remainder - b;
                quotient = quotient | UInt128{1};
            }
        }
    }

    std::uint64_t m_hi = 0;
    std::uint64_t m_lo = 0;
};
#endif

// The number of leading zero bits, 128 for zero.
constexpr int countlZero128(UInt128 x) noexcept
{
    const auto hi = static_cast<std::uint64_t>(x >> 64);
    if (hi != 0)
        return std::countl_zero(hi);
    return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// The whole product of two 128-bit numbers, as its upper and lower halves.
struct UInt256 {
    UInt128 hi;
    UInt128 lo;
};

constexpr UInt256 multiplyWide(UInt128 a, UInt128 b) noexcept
{
    const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
    const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
    const UInt128 p00 = UInt128{a0} * b0;
    const UInt128 p01 = UInt128{a0} * b1;
    const UInt128 p10 = UInt128{a1} * b0;
    const UInt128 p11 = UInt128{a1} * b1;
    const UInt128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    const UInt128 hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    return {hi, (mid << 64) | static_cast<std::uint64_t>(p00)};
}

// The 128 bits of z from bit `first` on, 0 <= first <= 128.
constexpr UInt128 bits128From(const UInt256& z, int first) noexcept
{
    if (first == 0)
        return z.lo;
    if (first == 128)
        return z.hi;
    return (z.hi << (128 - first)) | (z.lo >> first);
}

// ---------------------------------------------------------------------------
// The 80-bit extended format

// An extended value as the x87 unit holds it: the 64-bit significand with
// its explicit integer bit, and the sign bit above the 15-bit biased
// exponent.
struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
};

// A finite nonzero value is h * 2^e with a 64-bit h. Normal numbers:
// 2^63 <= h < 2^64 (kTopBit set) and kMinExponent <= e <= kMaxExponent, the
// biased exponent being e + 63 + kBias (1 .. 0x7FFE). Subnormals: h < 2^63,
// e = kMinExponent and a biased exponent of 0.
//   1.0                  -> biased 0x3FFF, h = 0x8000000000000000
//   the largest finite   -> biased 0x7FFE, h = 0xFFFFFFFFFFFFFFFF
//   2^-16445 (smallest)  -> biased 0,      h = 1
//   infinity             -> biased 0x7FFF, h = 0x8000000000000000
//   the default NaN      -> 0xFFFF with h = 0xC000000000000000 (kQuietNaN)
struct ExtendedFormat {
    static constexpr std::uint16_t kSignBit = 0x8000u;
    static constexpr std::uint16_t kExponentMask = 0x7FFFu; // all ones: infinities and NaNs
    static constexpr int kBias = 16383;
    static constexpr int kMinExponent = 1 - kBias - 63;             // -16445
    static constexpr int kMaxExponent = kExponentMask - 1 - kBias - 63; // 16320
    static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    // The significand of a quiet NaN's integer and quiet bits; with the sign
    // set and nothing else it is the NaN an invalid operation gives.
    static constexpr std::uint64_t kQuietNaN = 0xC000000000000000u;

    // The exponent e of h * 2^e for a biased exponent 1 .. 0x7FFE, and the
    // other way for kMinExponent <= e <= kMaxExponent.
    static constexpr std::int64_t exponentOf(std::int64_t biased) noexcept { return biased - kBias - 63; }
    static constexpr std::uint16_t signExponentOf(bool negative, std::int64_t e) noexcept
    {
        return static_cast<std::uint16_t>((negative ? kSignBit : 0u) | static_cast<unsigned>(e + 63 + kBias));
    }

    // h * 2^e, rounded already and not beyond the largest finite value: a
    // zero (h = 0), a subnormal (h < kTopBit, e = kMinExponent) or a normal
    // number.
    static constexpr ExtendedBits pack(bool negative, std::uint64_t h, std::int64_t e) noexcept
    {
        if (h < kTopBit) // zero or subnormal
            return {h, negative ? kSignBit : std::uint16_t{0}};
        return {h, signExponentOf(negative, e)};
    }

    // m * 2^e (m's top bit set, any e) rounded once to nearest-even to a
    // double, negated if asked: infinite beyond the double range, a signed
    // zero below half its smallest subnormal.
    //   toDouble(false, kTopBit, -64)                 -> 0.5
    //   toDouble(false, kTopBit | (1u << 10), -63)    -> 1 (a tie: to even)
    //   toDouble(true, kTopBit, 1024 - 63)            -> -inf
    static constexpr double toDouble(bool negative, std::uint64_t m, std::int64_t e) noexcept
    {
        const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
        // Doubles: h * 2^he with 2^52 <= h < 2^53 and -1074 <= he <= 971, or
        // subnormal: h < 2^52 and he = -1074.
        std::int64_t he = e + 11;
        std::uint64_t h = m >> 11;
        std::uint64_t rest = m << 53; // the 11 bits below h, at the top
        if (he < -1074) {
            const std::int64_t shift = -1074 - he;
            if (shift >= 64) { // below half the smallest subnormal: h < 2^53
                rest = 1;
                h = 0;
            } else {
                const auto s = static_cast<unsigned>(shift);
                const std::uint64_t out = h & ((std::uint64_t{1} << s) - 1);
                rest = (out << (64 - s)) | (rest >> s) | ((rest & ((std::uint64_t{1} << s) - 1)) != 0 ? 1u : 0u);
                h >>= s;
            }
            he = -1074;
        }
        constexpr std::uint64_t halfway = std::uint64_t{1} << 63;
        // up where rest > halfway, or rest = halfway and h is odd: one
        // comparison, and the carry out of the 53 bits without a branch
        h += rest > halfway - (h & 1) ? 1u : 0u;
        const std::uint64_t carry = h >> 53;
        h >>= carry;
        he += static_cast<std::int64_t>(carry);
        if (h == 0)
            return std::bit_cast<double>(sign);
        if (he > 971)
            return std::bit_cast<double>(sign | 0x7FF0000000000000u);
        if (h < std::uint64_t{1} << 52)
            return std::bit_cast<double>(sign | h);
        const auto biased = static_cast<std::uint64_t>(he + 52 + 1023);
        return std::bit_cast<double>(sign | (biased << 52) | (h & ((std::uint64_t{1} << 52) - 1)));
    }

    // Adds one unit in the last place of h * 2^e. h can be all ones, and
    // then the carry goes out of its 64 bits into the exponent.
    static constexpr void addOneUnit(std::uint64_t& h, std::int64_t& e) noexcept
    {
        if (h == ~std::uint64_t{0}) {
            h = kTopBit;
            ++e;
        } else {
            ++h;
        }
    }
};

} // namespace x3cos
