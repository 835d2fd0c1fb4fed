// SPDX-License-Identifier: MIT
#include "bigunsigned.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace x3cos::detail {

// Stores a number as 32-bit limbs and does exact arithmetic on them in place, while division and
// decimal output work on separate buffers or a copy. Zero is the empty vector, and the top limb of
// any other number is nonzero; the zero test, the bit length and the division's choice of leading
// limbs all rest on that. Operations that can leave zeros at the top therefore end in trim().
// Multiplying by powers of five is repeated mulAdd, and both decimal output and division by a
// single limb go through divSmall.
BigUnsigned::BigUnsigned(std::uint64_t v)
{
    while (v != 0) {
        m_limbs.push_back(static_cast<std::uint32_t>(v));
        v >>= 32;
    }
}

void BigUnsigned::mulAdd(std::uint32_t mul, std::uint32_t add)
{
    std::uint64_t carry = add;
    for (auto& limb : m_limbs) {
        // The largest case, (2^32 - 1)^2 + (2^32 - 1), is still below 2^64, so the sum cannot
        // overflow.
        const std::uint64_t t = std::uint64_t{limb} * mul + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    // On zero the loop does nothing and a nonzero add becomes the first limb here.
    if (carry != 0)
        m_limbs.push_back(static_cast<std::uint32_t>(carry));
    // Needed for mul == 0, which turns the existing limbs into zeros.
    trim();
}

void BigUnsigned::mulPow5(std::uint64_t n)
{
    // A power 5^n takes about 0.0726 n limbs; 7/96 is just above that, so the multiplications
    // below do not reallocate.
    m_limbs.reserve(m_limbs.size() + static_cast<std::size_t>(n * 7 / 96 + 2));
    // For n = 30 this multiplies twice by 5^13, and the rest is 5^4.
    for (std::uint64_t k = n / 13; k != 0; --k)
        mulAdd(pow5(13), 0);
    const auto rest = static_cast<unsigned>(n % 13);
    if (rest != 0)
        mulAdd(pow5(rest), 0);
}

void BigUnsigned::shiftLeft(std::uint64_t bits)
{
    // Zero must stay empty: the insert below would give it zero limbs.
    if (isZero() || bits == 0)
        return;
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const auto bitShift = static_cast<unsigned>(bits % 32);
    // A whole-limb shift skips this, as shifting a 32-bit limb right by 32 is undefined. Shifting
    // 0x80000001 by 33 gives the limbs 2, 1 here and 0, 2, 1 after the insert.
    if (bitShift != 0) {
        std::uint32_t carry = 0;
        for (auto& limb : m_limbs) {
            const std::uint32_t next = limb >> (32 - bitShift);
            limb = (limb << bitShift) | carry;
            carry = next;
        }
        if (carry != 0)
            m_limbs.push_back(carry);
    }
    m_limbs.insert(m_limbs.begin(), limbShift, 0u);
}

std::uint32_t BigUnsigned::divSmall(std::uint32_t d)
{
    std::uint64_t rem = 0;
    // From the top limb down, as in long division. The remainder carried in is below d, so each
    // quotient digit fits 32 bits.
    for (std::size_t i = m_limbs.size(); i-- > 0;) {
        const std::uint64_t cur = (rem << 32) | m_limbs[i];
        m_limbs[i] = static_cast<std::uint32_t>(cur / d);
        rem = cur % d;
    }
    trim();
    return static_cast<std::uint32_t>(rem);
}

std::uint64_t BigUnsigned::bitLength() const noexcept
{
    if (isZero())
        return 0;
    return 32 * static_cast<std::uint64_t>(m_limbs.size() - 1)
        + static_cast<std::uint64_t>(std::bit_width(m_limbs.back()));
}

bool BigUnsigned::bit(std::uint64_t i) const noexcept
{
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < m_limbs.size() && ((m_limbs[limb] >> (i % 32)) & 1u) != 0;
}

bool BigUnsigned::anyBitBelow(std::uint64_t i) const noexcept
{
    const auto limb = static_cast<std::size_t>(i / 32);
    // Limbs past the top count as zero, so i may lie beyond the number's length.
    for (std::size_t k = 0; k < std::min(limb, m_limbs.size()); ++k)
        if (m_limbs[k] != 0)
            return true;
    if (limb < m_limbs.size() && i % 32 != 0)
        return (m_limbs[limb] & ((std::uint32_t{1} << (i % 32)) - 1)) != 0;
    return false;
}

std::uint64_t BigUnsigned::bitsAt(std::uint64_t pos) const noexcept
{
    std::uint64_t r = 0;
    // Each half is put together from up to two neighbouring limbs; positions above the top limb
    // read as zero.
    for (unsigned k = 0; k < 64; k += 32) {
        const std::uint64_t p = pos + k;
        const auto limb = static_cast<std::size_t>(p / 32);
        const auto off = static_cast<unsigned>(p % 32);
        std::uint64_t chunk = 0;
        if (limb < m_limbs.size())
            chunk = m_limbs[limb] >> off;
        if (off != 0 && limb + 1 < m_limbs.size())
            chunk |= std::uint64_t{m_limbs[limb + 1]} << (32 - off);
        r |= (chunk & 0xFFFFFFFFu) << k;
    }
    return r;
}

BigUnsigned BigUnsigned::divide(const BigUnsigned& u, const BigUnsigned& v, bool& remainderNonZero)
{
    BigUnsigned q;
    const std::size_t n = v.m_limbs.size();
    const std::size_t m = u.m_limbs.size();
    if (m < n) {
        remainderNonZero = !u.isZero();
        return q;
    }
    // The long division below reads the divisor's second limb, so a single limb is handled apart.
    if (n == 1) {
        q = u;
        remainderNonZero = q.divSmall(v.m_limbs[0]) != 0;
        return q;
    }
    // Shifting both numbers until the divisor's top bit is set keeps the quotient and makes the
    // estimates from its top limb close. The dividend gets an extra limb for the bits pushed out.
    const auto s = static_cast<unsigned>(std::countl_zero(v.m_limbs[n - 1]));
    std::vector<std::uint32_t> vn(n);
    std::vector<std::uint32_t> un(m + 1);
    for (std::size_t i = n - 1; i > 0; --i)
        vn[i] = shl(v.m_limbs[i], s) | shrComplement(v.m_limbs[i - 1], s);
    vn[0] = shl(v.m_limbs[0], s);
    un[m] = shrComplement(u.m_limbs[m - 1], s);
    for (std::size_t i = m - 1; i > 0; --i)
        un[i] = shl(u.m_limbs[i], s) | shrComplement(u.m_limbs[i - 1], s);
    un[0] = shl(u.m_limbs[0], s);

    q.m_limbs.assign(m - n + 1, 0u);
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    for (std::size_t j = m - n + 1; j-- > 0;) {
        const std::uint64_t num = (std::uint64_t{un[j + n]} << 32) | un[j + n - 1];
        std::uint64_t qhat = num / vn[n - 1];
        std::uint64_t rhat = num % vn[n - 1];
        // The second limb corrects the estimate, leaving it at most one too large. Once rhat
        // reaches 2^32 the test can no longer hold, and shifting rhat would overflow.
        while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat >= base)
                break;
        }
        // un[j .. j+n] -= qhat * vn
        std::uint64_t carry = 0;
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t p = qhat * vn[i] + carry;
            carry = p >> 32;
            const std::uint64_t sub = (p & 0xFFFFFFFFu) + borrow;
            borrow = un[i + j] < sub ? 1 : 0;
            un[i + j] = static_cast<std::uint32_t>(un[i + j] - sub);
        }
        const std::uint64_t sub = carry + borrow;
        const bool negative = un[j + n] < sub;
        un[j + n] = static_cast<std::uint32_t>(un[j + n] - sub);
        if (negative) { // qhat was one too large: add vn back
            --qhat;
            std::uint64_t c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t t = std::uint64_t{un[i + j]} + vn[i] + c;
                un[i + j] = static_cast<std::uint32_t>(t);
                c = t >> 32;
            }
            // The carry out of this limb is dropped; it cancels the borrow of the subtraction.
            un[j + n] = static_cast<std::uint32_t>(un[j + n] + c);
        }
        q.m_limbs[j] = static_cast<std::uint32_t>(qhat);
    }
    // The low n limbs now hold the remainder times 2^s, which is zero exactly when the remainder
    // is.
    remainderNonZero = std::any_of(un.begin(), un.begin() + static_cast<std::ptrdiff_t>(n),
                                   [](std::uint32_t x) { return x != 0; });
    q.trim();
    return q;
}

std::string BigUnsigned::toDecimal() const
{
    BigUnsigned t = *this;
    std::vector<std::uint32_t> chunks;
    // Cuts off nine digits at a time, lowest first: 1000000007 gives 7, then 1.
    while (!t.isZero())
        chunks.push_back(t.divSmall(1000000000u));
    std::string s;
    for (std::size_t i = chunks.size(); i-- > 0;) {
        char buf[9];
        std::uint32_t c = chunks[i];
        // Fills all nine places, since zeros inside the number count: 7 becomes 000000007. Only
        // the zeros at the very front are removed below.
        for (int k = 8; k >= 0; --k) {
            buf[k] = static_cast<char>('0' + c % 10);
            c /= 10;
        }
        s.append(buf, 9);
    }
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

void BigUnsigned::trim() noexcept
{
    while (!m_limbs.empty() && m_limbs.back() == 0)
        m_limbs.pop_back();
}

} // namespace x3cos::detail
