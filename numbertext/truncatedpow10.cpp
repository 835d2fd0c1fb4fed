// SPDX-License-Identifier: MIT
#include "truncatedpow10.h"

#include "digitrun.h"

#include <iterator>

namespace x3cos::detail {

namespace {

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
    const UInt128 big = (UInt128{row.hi} << 64) | row.lo;
    if (b == 0) {
        out = {big, row.exponent};
        return true;
    }
    const std::size_t b1 = b < kPow10.size() ? b : kPow10.size() - 1;
    const UInt128 small = UInt128{kPow10[b1]} * kPow10[b - b1];
    const int sh = countlZero128(small);
    const UInt256 z = multiplyWide(big, small << sh);
    const int drop = 128 - countlZero128(z.hi); // 127 or 128: both factors have their top bit set
    out = {bits128From(z, drop), row.exponent - sh + drop};
    return true;
}

} // namespace

constexpr std::array<TruncatedPow10, kNearCount> kNearPow10 = [] {
    std::array<TruncatedPow10, kNearCount> t{};
    for (int n = kNearFirst; n <= kNearLast; ++n)
        composePow10(n, t[static_cast<std::size_t>(n - kNearFirst)]);
    return t;
}();

[[gnu::noinline]] bool composedPow10(std::int64_t n, TruncatedPow10& out) noexcept
{
    return composePow10(n, out);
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

} // namespace x3cos::detail
