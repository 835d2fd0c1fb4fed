// SPDX-License-Identifier: MIT
#include "decimaltoextended.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace x3cos::detail {

namespace {

using U128 = UInt128;

// Extended format: a finite nonzero value is H * 2^e with a 64-bit H.
// Normal numbers: 2^63 <= H < 2^64, kMinExponent <= e <= kMaxExponent.
// Subnormals: H < 2^63 and e = kMinExponent (2^-16445 is the smallest).
constexpr int kMinExponent = -16445;
constexpr int kMaxExponent = 16320;
constexpr int kExponentBias = 16383;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// ---------------------------------------------------------------------------
// Packing

Extended pack(std::uint64_t h, std::int64_t e, bool negative) noexcept
{
    ExtendedBits bits;
    const std::uint16_t sign = negative ? 0x8000u : 0u;
    if (h == 0) {
        bits.signExponent = sign;
    } else if (h < kTopBit) { // subnormal, e == kMinExponent
        bits.significand = h;
        bits.signExponent = sign;
    } else {
        bits.significand = h;
        bits.signExponent = static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(e + 63 + kExponentBias));
    }
    return fromBits(bits);
}

// Adds one unit in the last place of h * 2^e. h can be all ones, and then
// the carry goes out of its 64 bits into the exponent.
void addOneUnit(std::uint64_t& h, std::int64_t& e) noexcept
{
    if (h == ~std::uint64_t{0}) {
        h = kTopBit;
        ++e;
    } else {
        ++h;
    }
}

// h * 2^e, rounded already, or overflow beyond the largest finite value.
void packInto(std::uint64_t h, std::int64_t e, bool negative, ReadResult& out) noexcept
{
    out.overflow = h != 0 && e > kMaxExponent;
    out.value = out.overflow ? Extended() : pack(h, e, negative);
}

// Rounds (h + f) * 2^e to the extended format, h with its top bit set, where
// the fraction f < 1 is described by its first bit (roundBit) and whether
// anything below that bit is nonzero (sticky).
ReadResult finish(std::uint64_t h, bool roundBit, bool sticky, std::int64_t e, bool negative) noexcept
{
    if (e < kMinExponent) {
        const std::int64_t r = kMinExponent - e;
        if (r > 64) {
            sticky = true;
            roundBit = false;
            h = 0;
        } else if (r == 64) {
            sticky = sticky || roundBit || (h & (kTopBit - 1)) != 0;
            roundBit = (h & kTopBit) != 0;
            h = 0;
        } else {
            const auto shift = static_cast<unsigned>(r);
            const std::uint64_t below = (std::uint64_t{1} << (shift - 1)) - 1;
            sticky = sticky || roundBit || (h & below) != 0;
            roundBit = ((h >> (shift - 1)) & 1) != 0;
            h >>= shift;
        }
        e = kMinExponent;
    }
    if (roundBit && (sticky || (h & 1) != 0))
        addOneUnit(h, e);
    ReadResult r; // packInto fills it
    packInto(h, e, negative, r);
    return r;
}

// ---------------------------------------------------------------------------
// A small unsigned big integer, 32-bit limbs, least significant first, no
// zero limbs at the top.

class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t v = 0)
    {
        while (v != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }

    bool isZero() const noexcept { return m_limbs.empty(); }

    void mulAdd(std::uint32_t mul, std::uint32_t add)
    {
        std::uint64_t carry = add;
        for (auto& limb : m_limbs) {
            const std::uint64_t t = std::uint64_t{limb} * mul + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
        trim();
    }

    // Multiplies by 5^n, 5^13 (the largest power of five below 2^32) at a time.
    void mulPow5(std::uint64_t n)
    {
        m_limbs.reserve(m_limbs.size() + static_cast<std::size_t>(n * 7 / 96 + 2));
        for (std::uint64_t k = n / 13; k != 0; --k)
            mulAdd(pow5(13), 0);
        const auto rest = static_cast<unsigned>(n % 13);
        if (rest != 0)
            mulAdd(pow5(rest), 0);
    }

    void shiftLeft(std::uint64_t bits)
    {
        if (isZero() || bits == 0)
            return;
        const auto limbShift = static_cast<std::size_t>(bits / 32);
        const auto bitShift = static_cast<unsigned>(bits % 32);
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

    // Divides in place by d != 0, returns the remainder.
    std::uint32_t divSmall(std::uint32_t d)
    {
        std::uint64_t rem = 0;
        for (std::size_t i = m_limbs.size(); i-- > 0;) {
            const std::uint64_t cur = (rem << 32) | m_limbs[i];
            m_limbs[i] = static_cast<std::uint32_t>(cur / d);
            rem = cur % d;
        }
        trim();
        return static_cast<std::uint32_t>(rem);
    }

    std::uint64_t bitLength() const noexcept
    {
        if (isZero())
            return 0;
        return 32 * static_cast<std::uint64_t>(m_limbs.size() - 1)
            + static_cast<std::uint64_t>(std::bit_width(m_limbs.back()));
    }

    bool bit(std::uint64_t i) const noexcept
    {
        const auto limb = static_cast<std::size_t>(i / 32);
        return limb < m_limbs.size() && ((m_limbs[limb] >> (i % 32)) & 1u) != 0;
    }

    // Whether any of the bits 0 .. i-1 is set.
    bool anyBitBelow(std::uint64_t i) const noexcept
    {
        const auto limb = static_cast<std::size_t>(i / 32);
        for (std::size_t k = 0; k < std::min(limb, m_limbs.size()); ++k)
            if (m_limbs[k] != 0)
                return true;
        if (limb < m_limbs.size() && i % 32 != 0)
            return (m_limbs[limb] & ((std::uint32_t{1} << (i % 32)) - 1)) != 0;
        return false;
    }

    // The 64 bits starting at bit `pos`.
    std::uint64_t bitsAt(std::uint64_t pos) const noexcept
    {
        std::uint64_t r = 0;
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

    // Quotient of u / v (v != 0); sets remainderNonZero. Knuth's algorithm D.
    static BigUnsigned divide(const BigUnsigned& u, const BigUnsigned& v, bool& remainderNonZero)
    {
        BigUnsigned q;
        const std::size_t n = v.m_limbs.size();
        const std::size_t m = u.m_limbs.size();
        if (m < n) {
            remainderNonZero = !u.isZero();
            return q;
        }
        if (n == 1) {
            q = u;
            remainderNonZero = q.divSmall(v.m_limbs[0]) != 0;
            return q;
        }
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
                un[j + n] = static_cast<std::uint32_t>(un[j + n] + c);
            }
            q.m_limbs[j] = static_cast<std::uint32_t>(qhat);
        }
        remainderNonZero = std::any_of(un.begin(), un.begin() + static_cast<std::ptrdiff_t>(n),
                                       [](std::uint32_t x) { return x != 0; });
        q.trim();
        return q;
    }

    // Decimal digits, most significant first; "" for zero. Quadratic, meant
    // for the exact fallback only.
    std::string toDecimal() const
    {
        BigUnsigned t = *this;
        std::vector<std::uint32_t> chunks;
        while (!t.isZero())
            chunks.push_back(t.divSmall(1000000000u));
        std::string s;
        for (std::size_t i = chunks.size(); i-- > 0;) {
            char buf[9];
            std::uint32_t c = chunks[i];
            for (int k = 8; k >= 0; --k) {
                buf[k] = static_cast<char>('0' + c % 10);
                c /= 10;
            }
            s.append(buf, 9);
        }
        const auto first = s.find_first_not_of('0');
        return first == std::string::npos ? std::string() : s.substr(first);
    }

private:
    static std::uint32_t pow5(unsigned k) noexcept { return static_cast<std::uint32_t>(kPow10[k] >> k); }
    static std::uint32_t shl(std::uint32_t x, unsigned s) noexcept { return x << s; }
    static std::uint32_t shrComplement(std::uint32_t x, unsigned s) noexcept
    {
        return s == 0 ? 0u : x >> (32 - s);
    }
    void trim() noexcept
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

// ---------------------------------------------------------------------------
// 128-bit truncated powers of ten and the 256-bit products of the fast paths

// A 256-bit product, four 64-bit limbs, least significant first.
struct U256 {
    std::uint64_t l[4];
};

constexpr U256 mul128x128(U128 a, U128 b) noexcept
{
    const UInt256 p = multiplyWide(a, b);
    return {{static_cast<std::uint64_t>(p.lo), static_cast<std::uint64_t>(p.lo >> 64), static_cast<std::uint64_t>(p.hi),
             static_cast<std::uint64_t>(p.hi >> 64)}};
}

constexpr int bitLength(const U256& z) noexcept
{
    for (int i = 3; i >= 0; --i)
        if (z.l[i] != 0)
            return 64 * i + static_cast<int>(std::bit_width(z.l[i]));
    return 0;
}

// The 64 bits of z starting at bit pos (0 <= pos < 256).
constexpr std::uint64_t bitsAt(const U256& z, int pos) noexcept
{
    const int limb = pos / 64;
    const int off = pos % 64;
    std::uint64_t r = z.l[limb] >> off;
    if (off != 0 && limb < 3)
        r |= z.l[limb + 1] << (64 - off);
    return r;
}

// The 128 bits of z starting at bit pos (0 <= pos <= 128).
constexpr U128 bits128At(const U256& z, int pos) noexcept
{
    return (U128{bitsAt(z, pos + 64)} << 64) | bitsAt(z, pos);
}

constexpr int countlZero128(U128 x) noexcept
{
    const auto hi = static_cast<std::uint64_t>(x >> 64);
    if (hi != 0)
        return std::countl_zero(hi);
    return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// 10^n = (m + f) * 2^e with 2^127 <= m < 2^128 and 0 <= f < 3: m is low by
// less than three units in its last place.
struct TruncatedPow10 {
    U128 m;
    int e;
};

// The table: 10^(32a) rounded down to 128 bits (low by less than one unit),
// a = kRowFirst .. kRowLast.
struct Pow10Row {
    std::uint64_t hi;
    std::uint64_t lo;
    int exponent;
};

constexpr int kRowFirst = -157;
constexpr int kRowLast = 155;
constexpr Pow10Row kPow10Rows[] = {
#include "pow10table.inc"
};
static_assert(std::size(kPow10Rows) == kRowLast - kRowFirst + 1);

// 10^n = 10^(32a) * 10^b, 0 <= b < 32, from a table row and the exact 10^b
// (below 2^107, normalized to 128 bits). The row is low by less than one
// unit; the product keeps its top 128 bits and loses less than one more;
// the row's error times 10^b / 2^128 < 2 adds less than two: in all below
// three units.
constexpr bool composePow10(std::int64_t n, TruncatedPow10& out) noexcept
{
    const std::int64_t a = (n >= 0 ? n : n - 31) / 32;
    if (a < kRowFirst || a > kRowLast)
        return false;
    const auto b = static_cast<std::size_t>(n - 32 * a);
    const Pow10Row& row = kPow10Rows[a - kRowFirst];
    const U128 big = (U128{row.hi} << 64) | row.lo;
    if (b == 0) {
        out = {big, row.exponent};
        return true;
    }
    const std::size_t b1 = b < kPow10.size() ? b : kPow10.size() - 1;
    const U128 small = U128{kPow10[b1]} * kPow10[b - b1];
    const int sh = countlZero128(small);
    const U256 z = mul128x128(big, small << sh);
    const int drop = bitLength(z) - 128; // 127 or 128
    out = {bits128At(z, drop), row.exponent - sh + drop};
    return true;
}

// The powers for the exponents of everyday numbers (those a double holds,
// with up to 19 digits, and a margin), composed once at compile time.
constexpr int kNearFirst = -360;
constexpr int kNearLast = 330;
constexpr auto kNearPow10 = [] {
    std::array<TruncatedPow10, kNearLast - kNearFirst + 1> t{};
    for (int n = kNearFirst; n <= kNearLast; ++n)
        composePow10(n, t[static_cast<std::size_t>(n - kNearFirst)]);
    return t;
}();

// The rarer powers, composed when asked for (out of line: the lookup below
// stays small and is inlined).
[[gnu::noinline]] bool composedPow10(std::int64_t n, TruncatedPow10& out) noexcept
{
    return composePow10(n, out);
}

// Every power the fast paths use: the common ones looked up, the others
// composed.
[[gnu::always_inline]] inline bool truncatedPow10(std::int64_t n, TruncatedPow10& out) noexcept
{
    if (n >= kNearFirst && n <= kNearLast) {
        out = kNearPow10[static_cast<std::size_t>(n - kNearFirst)];
        return true;
    }
    return composedPow10(n, out);
}

// The fast paths multiply a normalized multiplier x (top bit set, 64 or 128
// bits, exact) by a truncated power: z = x * m, shifted to 256 bits, stands
// for the exact x * 10^n * 2^-e = z + x * f with 0 <= x * f < 3 * 2^128. So
// z is low by less than 3 * 2^128: its low half is lost in the error, and
// only top = z >> 128 counts. The exact value rounded at bit `shift` of top
// (4 <= shift <= 127) can be told from top unless top lies within 3 units
// below the halfway point or on it (roundingOf below).

constexpr U128 topHalf(const U256& z) noexcept
{
    return (U128{z.l[3]} << 64) | z.l[2];
}

enum class Rounding : std::uint8_t { Down, Up, Undecided };

// Where top (low by less than 3 units, plus what z's low half held) lies
// against the halfway point of its lowest `shift` bits, 4 <= shift <= 127.
// Undecided when the true value might be on the halfway point or across it.
Rounding roundingOf(U128 top, int shift) noexcept
{
    const U128 low = top & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    if (low > half)
        return Rounding::Up;
    if (low + 4 > half)
        return Rounding::Undecided;
    return Rounding::Down;
}

} // namespace

// ---------------------------------------------------------------------------

// Every midpoint between adjacent extended values (and the overflow threshold)
// is (2a + 1) * 2^(e - 1) with a < 2^64 and e >= -16445. For e >= 1 it is an
// integer below 2^16385, with at most 4933 digits. For e <= 0 it is
// (2a + 1) * 5^(1 - e) / 10^(1 - e), and the odd integer (2a + 1) * 5^(1 - e)
// < 2^65 * 5^16446 has at most 11515 digits. So a decimal value with more
// significant digits than that can be cut after its first K >= 11515 digits:
// all of it lies strictly between the cut value and the cut value plus one
// unit in the K-th digit, an interval in which no midpoint can lie (any
// number of at most K digits in that decade is a multiple of that unit), so
// the cut value plus any nonzero tail - say one more digit '1' - rounds the
// same. kMaxSignificantDigits (12000) is K with a margin; the oracle test
// reads the 11515-digit midpoint (2^65 - 1) * 2^-16446 with long tails.

ReadResult decimalToExtendedExact(const DigitRun& digits, std::int64_t exponent, bool negative)
{
    const std::size_t first = digits.firstNonZero();
    if (first == digits.size())
        return {negative ? -Extended() : Extended(), false};
    const std::size_t last = digits.lastNonZero();
    const std::size_t count = last - first + 1;
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);

    // The value lies in [10^top, 10^(top + 1)): 10^4933 is beyond the
    // extended range, 10^-4951 below half its smallest subnormal (2^-16446).
    // The fast paths need no such guard: their table ends before either.
    const std::int64_t top = exponent + static_cast<std::int64_t>(count) - 1;
    if (top >= 4933)
        return {Extended(), true};
    if (top <= -4952)
        return {negative ? -Extended() : Extended(), false};

    const std::size_t kept = std::min(count, kMaxSignificantDigits);
    exponent += static_cast<std::int64_t>(count - kept);
    BigUnsigned n;
    const std::size_t headLength = kept % 9 == 0 ? 9 : kept % 9;
    for (std::size_t pos = 0, len = headLength; pos < kept; pos += len, len = 9)
        n.mulAdd(static_cast<std::uint32_t>(kPow10[len]), digits.value<std::uint32_t>(first + pos, len));
    if (kept < count) { // a nonzero tail: one sticky digit stands for it
        n.mulAdd(10, 1);
        --exponent;
    }

    if (exponent >= 0) {
        // value = n * 5^k * 2^k
        n.mulPow5(static_cast<std::uint64_t>(exponent));
        const std::uint64_t len = n.bitLength();
        if (len <= 64) {
            const std::uint64_t h = n.bitsAt(0) << (64 - len);
            return finish(h, false, false, exponent - static_cast<std::int64_t>(64 - len), negative);
        }
        return finish(n.bitsAt(len - 64), n.bit(len - 65), n.anyBitBelow(len - 65),
                      exponent + static_cast<std::int64_t>(len) - 64, negative);
    }

    // value = n / (5^q * 2^q) = floor(n * 2^s / 5^q) * 2^(-s - q) plus a
    // fraction; s makes the quotient 66 or 67 bits long.
    const std::int64_t q = -exponent;
    BigUnsigned p(1);
    p.mulPow5(static_cast<std::uint64_t>(q));
    const std::int64_t s = 66 + static_cast<std::int64_t>(p.bitLength()) - static_cast<std::int64_t>(n.bitLength());
    if (s > 0)
        n.shiftLeft(static_cast<std::uint64_t>(s));
    else
        p.shiftLeft(static_cast<std::uint64_t>(-s));
    bool remainderNonZero = false;
    const BigUnsigned quotient = BigUnsigned::divide(n, p, remainderNonZero);
    const std::uint64_t len = quotient.bitLength(); // 66 or 67
    return finish(quotient.bitsAt(len - 64), quotient.bit(len - 65),
                  remainderNonZero || quotient.anyBitBelow(len - 65),
                  -q - s + static_cast<std::int64_t>(len) - 64, negative);
}

namespace {

// w * 10^n from its truncated power, w != 0 of 64 or 128 bits: the product
// of w, normalized to 128 bits, with the power. For a 64-bit w the low half
// of the multiplier is zero and the compiler drops what it multiplies.
template <class Word>
bool roundProduct(Word w, const TruncatedPow10& p, bool negative, ReadResult& out) noexcept
{
    constexpr int kWordBits = 8 * sizeof(Word);
    const int lz = kWordBits == 64 ? std::countl_zero(static_cast<std::uint64_t>(w)) : countlZero128(w);
    // value = (z + f) * 2^g with 0 <= f < 3 * 2^128
    const U128 top = topHalf(mul128x128(U128{static_cast<Word>(w << lz)} << (128 - kWordBits), p.m));
    // Both factors have their top bit set: top has 127 or 128 bits, of
    // which the first 64 are kept.
    int shift = (top >> 127) != 0 ? 64 : 63;
    std::int64_t e = std::int64_t{p.e} - lz - (128 - kWordBits) + 128 + shift;
    if (e < kMinExponent) { // subnormal: keep fewer bits
        if (kMinExponent - e > 127 - shift)
            return false;
        shift += static_cast<int>(kMinExponent - e);
        e = kMinExponent;
    }
    const Rounding r = roundingOf(top, shift);
    if (r == Rounding::Undecided)
        return false;
    auto h = static_cast<std::uint64_t>(top >> shift);
    if (r == Rounding::Up)
        addOneUnit(h, e);
    packInto(h, e, negative, out);
    return true;
}

} // namespace

bool decimalToExtendedFast(UInt128 w, std::int64_t exponent, bool negative, ReadResult& out) noexcept
{
    if (w == 0)
        return false;
    TruncatedPow10 p;
    if (!truncatedPow10(exponent, p))
        return false;
    if ((w >> 64) == 0)
        return roundProduct(static_cast<std::uint64_t>(w), p, negative, out);
    return roundProduct(w, p, negative, out);
}

NormalParts decimalToNormalFast(std::uint64_t w, std::int64_t k) noexcept
{
    if (w == 0 || k < kNearFirst || k > kNearLast)
        return {0, 0};
    const TruncatedPow10& p = kNearPow10[static_cast<std::size_t>(k - kNearFirst)];
    const int lz = std::countl_zero(w);
    const std::uint64_t x = w << lz;
    // top = (x * m) >> 64, as roundProduct has it for a 64-bit word
    const U128 high = U128{x} * static_cast<std::uint64_t>(p.m >> 64);
    const U128 low = U128{x} * static_cast<std::uint64_t>(p.m);
    const U128 top = high + (low >> 64);
    const int shift = (top >> 127) != 0 ? 64 : 63;
    std::int64_t e = std::int64_t{p.e} - lz + 64 + shift;
    // Within the near powers the value lies between 10^-360 and 2^64 * 10^330,
    // far inside the normal range; the checks only keep that visible.
    if (e < kMinExponent)
        return {0, 0};
    const Rounding r = roundingOf(top, shift);
    if (r == Rounding::Undecided)
        return {0, 0};
    auto h = static_cast<std::uint64_t>(top >> shift);
    if (r == Rounding::Up)
        addOneUnit(h, e);
    if (e > kMaxExponent)
        return {0, 0};
    return {h, e};
}

bool power10(std::int64_t n, std::uint64_t& hi, std::uint64_t& lo, int& e) noexcept
{
    TruncatedPow10 p;
    if (!truncatedPow10(n, p))
        return false;
    hi = static_cast<std::uint64_t>(p.m >> 64);
    lo = static_cast<std::uint64_t>(p.m);
    e = p.e;
    return true;
}

// ---------------------------------------------------------------------------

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
    Decimal18 d{digits.value<std::uint64_t>(0, std::min<std::size_t>(18, s.size())), static_cast<int>(s.size()) + e10};
    if (s.size() <= 18) {
        d.digits *= kPow10[18 - s.size()];
        return d;
    }
    const char next = s[18];
    const bool rest = s.find_first_not_of('0', 19) != std::string::npos;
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
    std::int64_t t = guess + 1 - 18; // value / 10^t should have 18 digits
    for (int attempt = 0; attempt < 3; ++attempt) {
        TruncatedPow10 p;
        if (!truncatedPow10(-t, p))
            return false;
        // value / 10^t = (top + f) * 2^-shift, 0 <= f < 3 (plus z's low half)
        const U128 top = topHalf(mul128x128(U128{significand} << 64, p.m));
        const int shift = 64 - (binaryExponent + p.e) - 128;
        if (shift < 4 || shift > 127)
            return false;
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

std::size_t DigitRun::firstNonZero() const noexcept
{
    const auto h = m_head.find_first_not_of('0');
    if (h != std::string_view::npos)
        return h;
    const auto t = m_tail.find_first_not_of('0');
    return t == std::string_view::npos ? size() : m_head.size() + t;
}

std::size_t DigitRun::lastNonZero() const noexcept
{
    const auto t = m_tail.find_last_not_of('0');
    if (t != std::string_view::npos)
        return m_head.size() + t;
    return m_head.find_last_not_of('0');
}

} // namespace x3cos::detail
