// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The arithmetic behind NumberText: exact conversions between decimal digits
// and the 80-bit extended format. Each conversion has a fast path and an
// exact big-integer path; both are reachable here so that the tests can check
// them one against the other and against an independent oracle. Nothing here
// touches the process locale or any other global state.
namespace x3cos::detail {

// The parts of an 80-bit extended value: the 64-bit significand with its
// explicit integer bit, and the sign bit above the 15-bit biased exponent.
struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
};

inline ExtendedBits bitsOf(Extended value) noexcept
{
    return {value.significand(), value.signExponent()};
}
inline Extended fromBits(ExtendedBits bits) noexcept
{
    return Extended::fromBits(bits.signExponent, bits.significand);
}

// Whether two values have the same 80 bits (so -0 differs from 0).
inline bool sameBits(Extended a, Extended b) noexcept
{
    const ExtendedBits x = bitsOf(a);
    const ExtendedBits y = bitsOf(b);
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

// 10^0 .. 10^(N-1) in a type that holds them all exactly.
template <class T, std::size_t N>
constexpr std::array<T, N> exactPowersOfTen() noexcept
{
    std::array<T, N> p{};
    p[0] = 1;
    for (std::size_t i = 1; i != N; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}

// 10^0 .. 10^19, the powers of ten a 64-bit integer holds.
inline constexpr auto kPow10 = exactPowersOfTen<std::uint64_t, 20>();

__extension__ typedef unsigned __int128 UInt128;

// A run of decimal digits ('0'..'9') that may stand in two pieces, as a
// mantissa's digits do on either side of the separator, read as one.
class DigitRun {
public:
    explicit DigitRun(std::string_view head, std::string_view tail = {}) noexcept : m_head(head), m_tail(tail) {}

    std::size_t size() const noexcept { return m_head.size() + m_tail.size(); }
    char operator[](std::size_t i) const noexcept
    {
        return i < m_head.size() ? m_head[i] : m_tail[i - m_head.size()];
    }

    // Index of the first nonzero digit; size() if there is none.
    std::size_t firstNonZero() const noexcept;
    // Index of the last nonzero digit; there must be one.
    std::size_t lastNonZero() const noexcept;

    // The digits [from, from + count) as an integer of type T, which must
    // hold it (count <= 19 for 64 bits, <= 38 for 128).
    template <class T>
    T value(std::size_t from, std::size_t count) const noexcept
    {
        T w = 0;
        for (std::size_t i = from; i < from + count; ++i)
            w = w * 10 + static_cast<unsigned>((*this)[i] - '0');
        return w;
    }

private:
    std::string_view m_head;
    std::string_view m_tail;
};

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

// 10^n as (hi * 2^64 + lo + f) * 2^e with 2^127 <= hi * 2^64 + lo < 2^128 and
// 0 <= f < 3, for the n the fast paths use (about -5000 .. 5000; false
// outside the table).
bool power10(std::int64_t n, std::uint64_t& hi, std::uint64_t& lo, int& e) noexcept;

// A positive value rounded to 18 significant decimal digits:
// 0.d1 d2 ... d18 * 10^exponent, with 10^17 <= digits < 10^18.
struct Decimal18 {
    std::uint64_t digits = 0;
    int exponent = 0;
};

// significand * 2^binaryExponent rounded to 18 digits, nearest-even.
// The significand must have its top bit set.
Decimal18 toDecimal18Exact(std::uint64_t significand, int binaryExponent);
// Same, from a 128-bit power of ten; false when that cannot decide.
bool toDecimal18Fast(std::uint64_t significand, int binaryExponent, Decimal18& out) noexcept;
// The fast path with the exact one as fallback.
Decimal18 toDecimal18(std::uint64_t significand, int binaryExponent);

// Adds one unit in the last place of `digits`, a decimal of `places` digits
// times 10^exponent: a carry out of the first digit (all nines) leaves 1
// followed by zeros and raises the exponent by one.
constexpr void incrementDecimal(std::uint64_t& digits, int& exponent, std::size_t places) noexcept
{
    if (++digits == kPow10[places]) {
        digits = kPow10[places - 1];
        ++exponent;
    }
}

} // namespace x3cos::detail
