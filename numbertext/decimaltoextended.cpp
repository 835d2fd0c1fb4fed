// SPDX-License-Identifier: MIT
#include "decimaltoextended.h"

#include "bigunsigned.h"
#include "truncatedpow10.h"

#include <algorithm>
#include <bit>

namespace x3cos::detail {

namespace {

using U128 = UInt128;
using Format = ExtendedFormat;

// h * 2^e, rounded already, or overflow beyond the largest finite value.
void packInto(std::uint64_t h, std::int64_t e, bool negative, ReadResult& out) noexcept
{
    out.overflow = h != 0 && e > Format::kMaxExponent;
    out.value = out.overflow ? Extended() : fromBits(Format::pack(negative, h, e));
}

// Rounds (h + f) * 2^e to the extended format, h with its top bit set, where
// the fraction f < 1 is described by its first bit (roundBit) and whether
// anything below that bit is nonzero (sticky): the value rounds as
// (h * 2^64 + roundBit * 2^63 + sticky) * 2^(e - 64) does.
ReadResult finish(std::uint64_t h, bool roundBit, bool sticky, std::int64_t e, bool negative) noexcept
{
    const U128 z = (U128{h} << 64) | (roundBit ? Format::kTopBit : 0u) | (sticky ? 1u : 0u);
    const SoftExtended r = SoftExtended::fromScaled(negative, z, e - 64);
    if ((r.signExponent() & Format::kExponentMask) == Format::kExponentMask) // beyond the largest finite value
        return {Extended(), true};
    return {Extended::fromBits(r.signExponent(), r.significand()), false};
}

} // namespace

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
    const U128 top = multiplyWide(U128{static_cast<Word>(w << lz)} << (128 - kWordBits), p.m).hi;
    // Both factors have their top bit set: top has 127 or 128 bits, of
    // which the first 64 are kept.
    int shift = (top >> 127) != 0 ? 64 : 63;
    std::int64_t e = std::int64_t{p.e} - lz - (128 - kWordBits) + 128 + shift;
    if (e < Format::kMinExponent) { // subnormal: keep fewer bits
        if (Format::kMinExponent - e > 127 - shift)
            return false;
        shift += static_cast<int>(Format::kMinExponent - e);
        e = Format::kMinExponent;
    }
    const Rounding r = roundingOf(top, shift);
    if (r == Rounding::Undecided)
        return false;
    auto h = static_cast<std::uint64_t>(top >> shift);
    if (r == Rounding::Up)
        Format::addOneUnit(h, e);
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
    const auto i = static_cast<std::uint64_t>(k - kNearFirst);
    if (w == 0 || i >= kNearPow10.size())
        return {0, 0};
    const TruncatedPow10& p = kNearPow10[i];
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
    if (e < Format::kMinExponent)
        return {0, 0};
    const Rounding r = roundingOf(top, shift);
    if (r == Rounding::Undecided)
        return {0, 0};
    auto h = static_cast<std::uint64_t>(top >> shift);
    if (r == Rounding::Up)
        Format::addOneUnit(h, e);
    if (e > Format::kMaxExponent)
        return {0, 0};
    return {h, e};
}

} // namespace x3cos::detail
