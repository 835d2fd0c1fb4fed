// SPDX-License-Identifier: MIT
#pragma once

#include "digitrun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x3cos::detail {

// A small unsigned big integer for the exact conversions: 32-bit limbs,
// least significant first, no zero limbs at the top. Only what they need.
//   BigUnsigned(3), mulPow5(2), shiftLeft(2)  -> 300 (75 * 4)
//   300: bitLength() 9, bit(2) true, anyBitBelow(2) false, bitsAt(2) 75
//   divide(300, 7) -> 42, remainder nonzero;  toDecimal() -> "300"
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t v = 0);

    bool isZero() const noexcept { return m_limbs.empty(); }

    // *this = *this * mul + add.
    void mulAdd(std::uint32_t mul, std::uint32_t add);
    // Multiplies by 5^n, 5^13 (the largest power of five below 2^32) at a time.
    void mulPow5(std::uint64_t n);
    // Multiplies by 2^bits.
    void shiftLeft(std::uint64_t bits);
    // Divides in place by d != 0, returns the remainder.
    std::uint32_t divSmall(std::uint32_t d);

    // The number of bits up to the highest one set; 0 for zero.
    std::uint64_t bitLength() const noexcept;
    // Bit i (0 is the lowest).
    bool bit(std::uint64_t i) const noexcept;
    // Whether any of the bits 0 .. i-1 is set.
    bool anyBitBelow(std::uint64_t i) const noexcept;
    // The 64 bits starting at bit `pos`.
    std::uint64_t bitsAt(std::uint64_t pos) const noexcept;

    // Quotient of u / v (v != 0); sets remainderNonZero. Knuth's algorithm D.
    static BigUnsigned divide(const BigUnsigned& u, const BigUnsigned& v, bool& remainderNonZero);

    // Decimal digits, most significant first; "" for zero. Quadratic, meant
    // for the exact fallback only.
    std::string toDecimal() const;

private:
    static std::uint32_t pow5(unsigned k) noexcept { return static_cast<std::uint32_t>(kPow10[k] >> k); }
    static std::uint32_t shl(std::uint32_t x, unsigned s) noexcept { return x << s; }
    static std::uint32_t shrComplement(std::uint32_t x, unsigned s) noexcept
    {
        return s == 0 ? 0u : x >> (32 - s);
    }
    void trim() noexcept;

    std::vector<std::uint32_t> m_limbs;
};

} // namespace x3cos::detail
