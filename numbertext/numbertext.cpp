// SPDX-License-Identifier: MIT
#include "numbertext.h"

#include "decimal18.h"
#include "decimaltoextended.h"
#include "exception.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace x3cos {

namespace {

using detail::DigitRun;
using detail::kPow10;
using detail::ReadResult;

// The separator as UTF-8. A value that is no Unicode scalar value (a
// surrogate or beyond U+10FFFF) stands for U+FFFD, so that written texts stay
// valid UTF-8.
class Utf8Char {
public:
    explicit Utf8Char(char32_t c) noexcept
    {
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }

    std::string_view view() const noexcept { return {m_bytes.data(), m_size}; }

private:
    void put(char32_t byte) noexcept { m_bytes[m_size++] = static_cast<char>(static_cast<unsigned char>(byte)); }

    std::array<char, 4> m_bytes{};
    std::size_t m_size = 0;
};

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void throwNotANumber(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(message);
}

// ---------------------------------------------------------------------------
// Reading

// A text taken apart by the grammar, before any arithmetic: the sign, the
// mantissa's digits before and after the separator, the exponent as written
// (-4999 .. 4999). On the way the parser counts the significant digits (from
// the first nonzero one on) and, while they fit, takes them as an integer.
struct ParsedNumber {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    int exponent = 0;
    std::size_t significantDigits = 0;
    std::uint64_t significand = 0; // the significant digits, if at most 19

    // The common text: at most 19 significant digits, a 64-bit significand.
    bool isCommon() const noexcept { return significantDigits <= 19; }
};

// Whether p starts with the separator s; s is one to four bytes, mostly one.
bool startsWith(const char* p, const char* end, std::string_view s) noexcept
{
    if (s.size() == 1)
        return p != end && *p == s[0];
    return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// v with its bytes in the other order (compilers make one instruction of it).
constexpr std::uint64_t byteSwapped(std::uint64_t v) noexcept
{
    v = ((v & 0x00FF00FF00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFu);
    v = ((v & 0x0000FFFF0000FFFFu) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFu);
    return (v << 32) | (v >> 32);
}
static_assert(byteSwapped(0x0102030405060708u) == 0x0807060504030201u);

// Eight text bytes as one word, the first byte lowest.
std::uint64_t eightBytes(const char* p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = byteSwapped(v);
    return v;
}

// The number eight digits stand for: pairs of digits, then fours, then the
// eight, each step in every lane at once.
std::uint32_t eightDigitValue(std::uint64_t v) noexcept
{
    v -= 0x3030303030303030u;
    v = v * 10 + (v >> 8); // bytes 0, 2, 4, 6: 10 d0 + d1, ...
    v &= 0x00FF00FF00FF00FFu;
    v = v * 100 + (v >> 16); // 16-bit lanes 0 and 2: 100 p0 + p1, ...
    v &= 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(v * 10000 + (v >> 32));
}

// The bytes of v that are no digit, each as its top bit: after the digits'
// 0x30 is taken off, a byte is a digit when it is below 10 (adding 0x76 to
// its low seven bits leaves the top bit clear) and its top bit was clear.
std::uint64_t nonDigitBytes(std::uint64_t v) noexcept
{
    const std::uint64_t y = v ^ 0x3030303030303030u;
    const std::uint64_t z = (y & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u;
    return (y | z) & 0x8080808080808080u;
}

// The first n < 8 bytes of v, digits, as the number they stand for: moved
// to the word's top (in two shifts, n may be 0), '0's below them.
std::uint64_t leadingDigitValue(std::uint64_t v, unsigned n) noexcept
{
    return eightDigitValue(((v << 1) << (63 - 8 * n)) | (0x3030303030303030u >> (8 * n)));
}

// Takes digits while there are: w = w * 10 + digit for each, eight at a
// time while eight are left in the text, and the last, shorter run of such
// a word in one step too; near the end of the text one digit at a time.
[[gnu::always_inline]] inline const char* takeDigits(const char* p, const char* const end, std::uint64_t& w) noexcept
{
    while (end - p >= 8) {
        const std::uint64_t v = eightBytes(p);
        const std::uint64_t nonDigits = nonDigitBytes(v);
        if (nonDigits == 0) {
            w = w * 100000000 + eightDigitValue(v);
            p += 8;
            continue;
        }
        const auto n = static_cast<unsigned>(std::countr_zero(nonDigits)) / 8; // 0 .. 7
        w = w * kPow10[n] + leadingDigitValue(v, n);
        return p + n;
    }
    for (; p != end && isDigit(*p); ++p)
        w = w * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// Takes the text apart in one pass; false when it is no number. In this
// order: spaces; at most one sign; digits, then optionally the separator and
// more digits (a digit or the separator must stand there); optionally E or e,
// at most one sign and digits, taken while the exponent is below 500 (so at
// most 4999; a digit left over makes the text invalid); spaces; the end.
[[gnu::always_inline]] inline bool parse(std::string_view text, std::string_view separator, ParsedNumber& out) noexcept
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    if (p != end && (*p == '+' || *p == '-')) {
        out.negative = *p == '-';
        ++p;
    }

    std::uint64_t w = 0;
    const char* const integerStart = p;
    while (p != end && *p == '0')
        ++p;
    const char* significantStart = p;
    p = takeDigits(p, end, w);
    std::size_t significant = static_cast<std::size_t>(p - significantStart);
    out.integerDigits = std::string_view(integerStart, static_cast<std::size_t>(p - integerStart));
    bool hasSeparator = false;
    if (startsWith(p, end, separator)) {
        hasSeparator = true;
        p += separator.size();
        const char* const fractionStart = p;
        if (significant == 0) {
            while (p != end && *p == '0')
                ++p;
        }
        significantStart = p;
        p = takeDigits(p, end, w);
        significant += static_cast<std::size_t>(p - significantStart);
        out.fractionDigits = std::string_view(fractionStart, static_cast<std::size_t>(p - fractionStart));
    }
    if (out.integerDigits.empty() && !hasSeparator)
        return false;
    out.significantDigits = significant;
    out.significand = w; // of no use beyond 19 digits

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        int exponent = 0;
        while (p != end && isDigit(*p) && exponent < 500)
            exponent = exponent * 10 + (*p++ - '0');
        if (p != end && isDigit(*p))
            return false;
        out.exponent = negativeExponent ? -exponent : exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    return p == end;
}

// Powers of ten that the extended format holds exactly: 5^27 < 2^64.
const std::array<Extended, 28> kPow10Extended = X87Precision::run([] {
    std::array<Extended, 28> p{};
    p[0] = Extended(1.0);
    for (std::size_t i = 1; i != p.size(); ++i)
        p[i] = p[i - 1] * Extended(10.0);
    return p;
});

// Whether 10^|k| is one of them.
constexpr bool isExactPower(std::int64_t k) noexcept
{
    return k >= -27 && k <= 27;
}

// w * 10^k for w != 0 and an exact power: w and 10^|k| are both exact in
// the extended format, so one multiplication or division rounds once,
// correctly.
Extended exactPowerProduct(std::uint64_t w, std::int64_t k, bool negative) noexcept
{
    Extended v = Extended::fromUnsigned(w);
    v = k >= 0 ? v * kPow10Extended[static_cast<std::size_t>(k)] : v / kPow10Extended[static_cast<std::size_t>(-k)];
    return negative ? -v : v;
}

// The quick way for readDouble(): w * 10^k for w > 0 and -18 <= k <= 19 (w <=
// 2^53 where k < 0), as the extended format rounds it and then the double,
// in the double unit and integers; false where it does not decide. Both
// roundings together give the once-rounded double except where the exact
// value lies within half a unit of the extended format's last place of a
// halfway point between two doubles (but off it): then the extended value is
// that halfway point and the second rounding goes to even.
//   - k >= 0: w * 10^k, if it fits 64 bits, is exact in the extended format;
//     it is rounded to the double in integers.
//   - k < 0: q = w / 10^j (j = -k) from one double division of two exact
//     doubles, q = m * 2^-s (2^52 <= m < 2^53). The remainder R = w * 2^s -
//     m * 10^j is exact in wrapping 64-bit arithmetic, |R| being below 10^j
//     <= 10^18 (half of it where the division rounded to nearest, as it
//     does), and R / 10^j is how far, in units of m's last place, the exact
//     quotient lies from q. The extended format's last place is 2^-11 of
//     that, so where |R| / 10^j < 1/2 - 2^-12 both roundings give q (and
//     where R = 0 the quotient is q); otherwise this declines. The test
//     holds for a division rounded any way within one unit, so the double
//     unit's rounding setting does not matter. Nor does a power of two q =
//     2^n, whose place below is half as wide: no quotient lies within that
//     place below it (2^n * 2^-53) without being it: w and P = 2^n * 10^j
//     differ by more than P * 2^-53, by 1 or more where P is an integer up
//     to 2^53, by more than that where P is one beyond it (w <= 2^53, and P,
//     a multiple of 5, is not 2^53 + 1), and by 2^-t or more where P is
//     5^j / 2^t, 5^j being below 2^53.
struct DoubleRoundedPowerTable {
    std::array<double, 19> pow10{};          // 10^j, exact
    std::array<std::uint64_t, 19> nearHalf{}; // floor(10^j * (1/2 - 2^-12))
    std::array<std::uint64_t, 20> maxFactor{}; // the largest w with w * 10^k < 2^64
};
constexpr DoubleRoundedPowerTable kDoubleRounded = [] {
    DoubleRoundedPowerTable t;
    double p = 1;
    for (std::size_t j = 0; j != t.pow10.size(); ++j) {
        t.pow10[j] = p;
        p *= 10;
        const std::uint64_t q = kPow10[j] / 4096;
        const std::uint64_t r = kPow10[j] % 4096;
        t.nearHalf[j] = q * 2047 + r * 2047 / 4096;
    }
    for (std::size_t k = 0; k != t.maxFactor.size(); ++k)
        t.maxFactor[k] = ~std::uint64_t{0} / kPow10[k];
    return t;
}();

// Whether the double unit computes in doubles (no wider evaluation).
constexpr bool kDoubleArithmetic = FLT_EVAL_METHOD == 0;

[[gnu::always_inline]] inline bool doubleRoundedPowerProduct(std::uint64_t w, std::int64_t k, bool negative,
                                                             double& out) noexcept
{
    constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53;
    if (!kDoubleArithmetic)
        return false;
    if (k >= 0) {
        if (k > 19 || w > kDoubleRounded.maxFactor[static_cast<std::size_t>(k)])
            return false;
        const std::uint64_t v = w * kPow10[static_cast<std::size_t>(k)];
        const int shift = std::countl_zero(v);
        out = ExtendedFormat::toDouble(negative, v << shift, -shift);
        return true;
    }
    if (k < -18 || w > kMaxExact)
        return false;
    const auto j = static_cast<std::size_t>(-k);
    const double q = static_cast<double>(static_cast<std::int64_t>(w)) / kDoubleRounded.pow10[j];
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(q);
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t fraction = bits & kFractionMask;
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const auto s = static_cast<unsigned>(1075 - static_cast<int>(bits >> 52)); // q < 2^50: s > 3
    const std::uint64_t scaled = s < 64 ? w << s : 0;
    const auto remainder = static_cast<std::int64_t>(scaled - m * kPow10[j]);
    const std::uint64_t distance = remainder < 0 ? 0 - static_cast<std::uint64_t>(remainder)
                                                 : static_cast<std::uint64_t>(remainder);
    if (distance >= kDoubleRounded.nearHalf[j])
        return false;
    out = std::bit_cast<double>(bits | (std::uint64_t{negative} << 63)); // no branch on the sign
    return true;
}

// Moves what of 10^k (k > 27) still fits into w, a number of `count`
// digits, so that the rest is an exact power: w * 10^k stays the same.
void foldIntoSignificand(std::uint64_t& w, std::size_t count, std::int64_t& k) noexcept
{
    if (k > 27 && k - 27 + static_cast<std::int64_t>(count) <= 19) {
        w *= kPow10[static_cast<std::size_t>(k - 27)];
        k = 27;
    }
}

#ifdef X3COS_EXTENDED_ON_X87
// On the x87 unit the exact powers' one operation is quicker than the
// 128-bit product.
constexpr bool kExactPowersFirst = true;

// A power of two, 2^-1022 .. 2^1023, negated if asked, as a double.
double powerOfTwo(std::int64_t e, bool negative) noexcept
{
    const std::uint64_t bits = (std::uint64_t{negative} << 63) | (static_cast<std::uint64_t>(e + 1023) << 52);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// h * 2^e, h's top bit set, negated if asked, from operands that reach the
// x87 unit the way they were stored: an integer and doubles. (An 80-bit
// value put together in memory from integer stores makes its load wait
// until the stores are done.) h - 2^63 fits a signed 64-bit integer and
// adding 2^63 back is exact; the scaling by powers of two is exact too, the
// result being normal.
Extended fromNormalParts(bool negative, std::uint64_t h, std::int64_t e) noexcept
{
    constexpr std::uint64_t topBit = ExtendedFormat::kTopBit;
    const long double v = static_cast<long double>(static_cast<std::int64_t>(h ^ topBit)) + static_cast<long double>(topBit);
    if (e >= -1022 && e <= 1023)
        return Extended(v * powerOfTwo(e, negative));
    if (e >= -2044 && e <= 2046) {
        const std::int64_t half = e / 2;
        return Extended(v * powerOfTwo(half, negative) * powerOfTwo(e - half, false));
    }
    return detail::fromBits({h, ExtendedFormat::signExponentOf(negative, e)});
}
#else
// In integer arithmetic the 128-bit product is the quicker one.
constexpr bool kExactPowersFirst = false;

Extended fromNormalParts(bool negative, std::uint64_t h, std::int64_t e) noexcept
{
    return detail::fromBits({h, ExtendedFormat::signExponentOf(negative, e)});
}
#endif

bool sameResult(const ReadResult& a, const ReadResult& b) noexcept
{
    if (a.overflow || b.overflow)
        return a.overflow && b.overflow;
    return detail::sameBits(a.value, b.value);
}

std::int64_t powerOfTen(const ParsedNumber& number) noexcept
{
    return std::int64_t{number.exponent} - static_cast<std::int64_t>(number.fractionDigits.size());
}

// The 128-bit product with the power of ten, for a number with a nonzero
// digit. The common text's w at once; a longer one without its trailing
// zeros, which may leave few: up to 38 digits (10^38 < 2^128) at once, more
// through their first 38, w: the value lies strictly between w * 10^f and
// (w + 1) * 10^f, and the two round alike unless a halfway point lies
// between. False when it cannot decide.
[[gnu::noinline]] bool wideProductValue(const ParsedNumber& number, ReadResult& out) noexcept
{
    if (number.isCommon())
        return detail::decimalToExtendedFast(number.significand, powerOfTen(number), number.negative, out);
    const DigitRun digits(number.integerDigits, number.fractionDigits);
    const std::size_t first = digits.firstNonZero();
    const std::size_t last = digits.lastNonZero();
    const std::size_t count = last - first + 1;
    const std::int64_t k = powerOfTen(number) + static_cast<std::int64_t>(digits.size() - 1 - last);
    if (count <= 38)
        return detail::decimalToExtendedFast(digits.value<UInt128>(first, count), k, number.negative, out);
    const auto w = digits.value<UInt128>(first, 38);
    const std::int64_t f = k + static_cast<std::int64_t>(count) - 38;
    ReadResult upper;
    return detail::decimalToExtendedFast(w, f, number.negative, out)
        && detail::decimalToExtendedFast(w + 1, f, number.negative, upper) && sameResult(out, upper);
}

// For readDouble(): a number of more than 19 significant digits (a few
// with trailing zeros may fit 19 without them) from its first 19, w, in the
// double straight from the product. The value lies strictly between
// w * 10^f and (w + 1) * 10^f, the digits after the 19th not being all
// zeros, and the two roundings together never go down where the value goes
// up: where both ends give the same double, so does the value. False when
// they differ or either end is not decided.
[[gnu::noinline]] bool longTextDouble(const ParsedNumber& number, double& out) noexcept
{
    const DigitRun digits(number.integerDigits, number.fractionDigits);
    const std::size_t first = digits.firstNonZero();
    const std::size_t last = digits.lastNonZero();
    const std::size_t count = last - first + 1;
    const std::int64_t k = powerOfTen(number) + static_cast<std::int64_t>(digits.size() - 1 - last);
    if (count <= 19)
        return detail::decimalToDoubleFast(digits.value<std::uint64_t>(first, count), k, number.negative, out);
    const auto w = digits.value<std::uint64_t>(first, 19);
    const std::int64_t f = k + static_cast<std::int64_t>(count) - 19;
    double upper = 0;
    return detail::decimalToDoubleFast(w, f, number.negative, out)
        && detail::decimalToDoubleFast(w + 1, f, number.negative, upper)
        && std::bit_cast<std::uint64_t>(out) == std::bit_cast<std::uint64_t>(upper);
}

// The exact big-integer arithmetic, for every number.
[[gnu::noinline]] ReadResult exactValue(const ParsedNumber& number)
{
    return detail::decimalToExtendedExact(DigitRun(number.integerDigits, number.fractionDigits), powerOfTen(number),
                                          number.negative);
}

// Stages 3 to 6 of readText() below, out of line: the common text's code stays small.
[[gnu::noinline]] Extended laterStages(std::string_view text, const ParsedNumber& number)
{
    if (number.significantDigits == 0)
        return number.negative ? -Extended() : Extended();
    ReadResult r; // the stages below fill it
    if (!wideProductValue(number, r))
        r = exactValue(number);
    if (r.overflow)
        throwNotANumber(text);
    return rebuilt(r.value);
}

// What a reading gives, at the ends of the stages below: the extended value
// (read(), which runs with the x87 unit set up), or the double it is stored
// in (readDouble(), which sets the unit up only where a text needs it).
struct ToExtended {
    using Value = Extended;
    static constexpr bool doubleRoundedFirst() noexcept { return false; }
    static constexpr bool unitReady() noexcept { return true; }
    static Extended of(Extended v) noexcept { return v; }
    static Extended ofNormalParts(bool negative, std::uint64_t h, std::int64_t e) noexcept
    {
        return fromNormalParts(negative, h, e);
    }
    static Extended ofLaterStages(std::string_view text, const ParsedNumber& number)
    {
        return laterStages(text, number);
    }
};

struct ToDouble {
    using Value = double;
    // The exact powers' texts first in the double unit where that is sure to
    // give their double, then the others' double straight from the product
    // (no look at the x87 unit for either) ...
    static constexpr bool doubleRoundedFirst() noexcept { return true; }
    // ... stage 2a only where the unit computes as defined (one look at its
    // control word) ...
    static bool unitReady() noexcept { return X87Precision::ready(); }
    static double of(Extended v) noexcept { return v.toDouble(); }
    // ... stage 2b's value rounded in integer arithmetic (the same double:
    // 2b's value is the correctly rounded one, as 2a's is), so that the
    // common text needs no setting of the unit ...
    static double ofNormalParts(bool negative, std::uint64_t h, std::int64_t e) noexcept
    {
        return ExtendedFormat::toDouble(negative, h, e);
    }
    // ... the longer texts from their first 19 digits where that decides ...
    // and the rest with the unit set up.
    [[gnu::noinline]] static double ofLaterStages(std::string_view text, const ParsedNumber& number)
    {
        double d;
        if (!number.isCommon() && longTextDouble(number, d))
            return d;
        return X87Precision::run([text, &number] { return laterStages(text, number).toDouble(); });
    }
};

// Reading: every stage in order; the first that decides gives the value,
// rounded once from the exact value of the text.
//   1. The grammar, in one pass: a text that is no number throws.
//   2. The common text, at most 19 significant digits and not all zeros:
//      w * 10^k with w < 2^64, as much of 10^k moved into w as fits (most
//      texts end here, in 64-bit arithmetic):
//      0. for the double only: w * 10^k in 64 bits, or w / 10^j in one
//         double division whose remainder shows it is not near a halfway
//         point (doubleRoundedPowerProduct); else the double straight from
//         the 64 x 128-bit product of b (decimalToDoubleFast);
//      a. w and 10^|k| both exact in the extended format: one operation
//         (first on the x87 unit, where it is the quicker);
//      b. one 64 x 128-bit product with the power of ten (the step of Eisel
//         and Lemire), for a normal result;
//      c. as a, in integer arithmetic (where b is the quicker).
//   3. No nonzero digit: zero, with the text's sign.
//   4. The 128-bit product with the power of ten: what 2 leaves (subnormal
//      and overflowing results, and those b cannot decide), and the longer
//      texts (for the double first from their first 19 digits,
//      longTextDouble).
//   5. The exact big-integer arithmetic.
//   6. A value beyond the extended range throws, as a text that is no number.
// (Inlined into read() and readDouble(); GCC would otherwise not inline it
// now that read() can call itself again.)
template <class To>
[[gnu::always_inline]] inline typename To::Value readText(std::string_view text, char32_t separator)
{
    const Utf8Char separatorText(separator);
    ParsedNumber number;
    if (!parse(text, separatorText.view(), number))
        throwNotANumber(text);
    if (number.isCommon() && number.significantDigits != 0) {
        std::uint64_t w = number.significand;
        std::int64_t k = powerOfTen(number);
        foldIntoSignificand(w, number.significantDigits, k);
        if constexpr (To::doubleRoundedFirst()) {
            double d;
            if (doubleRoundedPowerProduct(w, k, number.negative, d)
                || detail::decimalToDoubleFast(w, k, number.negative, d))
                return d;
        }
        if (kExactPowersFirst && isExactPower(k) && To::unitReady())
            return To::of(exactPowerProduct(w, k, number.negative));
        const detail::NormalParts parts = detail::decimalToNormalFast(w, k);
        if (parts.h != 0)
            return To::ofNormalParts(number.negative, parts.h, parts.e);
        if (!kExactPowersFirst && isExactPower(k))
            return To::of(exactPowerProduct(w, k, number.negative));
    }
    return To::ofLaterStages(text, number);
}

// The common text's quick way to the double, for readDouble(): a shape of
// the grammar that most field texts have, taken apart in one pass that
// keeps nothing but the integer of its digits and its power of ten, and
// read in the double unit and integers as stage 2.0 of readText() reads it.
// The shape: an optional sign; digits, then optionally the separator and
// more digits (a digit or the separator must stand there); optionally E or
// e, an optional sign and at most three digits; the end of the text. With
// more than 19 digits (leading zeros counted) the parts go on to
// longTextDouble() as parse() would give them (readManyDigits). Every
// other text (spaces, a longer exponent, no number at all), and a value
// not decided here (subnormal and overflowing results, texts near a
// halfway point), goes to readText(), which throws for what is no number.
// A text taken here is taken by parse() the same way, part by part (the
// separator, when it is also a character of the grammar, where parse()
// takes it), so both give the same double; a separator that is a space,
// which parse() would take for a leading space, is left to readText().
struct SeparatorByte {
    char first;
    static constexpr std::size_t size() noexcept { return 1; }
    static constexpr bool restMatches(const char*, const char*) noexcept { return true; }
};
struct SeparatorBytes {
    std::string_view bytes; // two to four
    char first;
    std::size_t size() const noexcept { return bytes.size(); }
    // Whether the bytes after the first one follow p's first byte.
    bool restMatches(const char* p, const char* end) const noexcept
    {
        return static_cast<std::size_t>(end - p) >= bytes.size() && std::memcmp(p + 1, bytes.data() + 1, bytes.size() - 1) == 0;
    }
};

// Takes digits while there are: w = w * 10 + digit for each, eight at a
// time while eight digits follow in the text, then one at a time (each
// digit's branch the processor predicts, where a run's length worked out
// from a word would hold up what comes after the run).
[[gnu::always_inline]] inline const char* takeQuickDigits(const char* p, const char* const end, std::uint64_t& w) noexcept
{
    while (end - p >= 8 && nonDigitBytes(eightBytes(p)) == 0) {
        w = w * 100000000 + eightDigitValue(eightBytes(p));
        p += 8;
    }
    for (; p != end; ++p) {
        const std::uint32_t digit = std::uint32_t{static_cast<unsigned char>(*p)} - '0';
        if (digit > 9)
            break;
        w = w * 10 + digit;
    }
    return p;
}

// readDouble() through readText(): what the quick way leaves.
[[gnu::noinline]] double readDoubleInFull(std::string_view text, char32_t separator)
{
    const double d = readText<ToDouble>(text, separator);
    if (std::isinf(d))
        detail::throwNarrowingOverflow();
    return d;
}

// The quick way's text of more than 19 digits, taken apart already: from
// its first 19 significant digits as readText() reads it (longTextDouble,
// the same parts as parse() gives), without taking it apart again.
[[gnu::noinline]] double readManyDigits(std::string_view text, char32_t separator, bool negative,
                                        std::string_view integerDigits, std::string_view fractionDigits, int exponent)
{
    ParsedNumber number;
    number.negative = negative;
    number.integerDigits = integerDigits;
    number.fractionDigits = fractionDigits;
    number.exponent = exponent;
    const DigitRun digits(integerDigits, fractionDigits);
    if (digits.firstNonZero() == digits.size()) // no significant digit: zero
        return negative ? -0.0 : 0.0;
    number.significantDigits = digits.size() - digits.firstNonZero();
    double d;
    if (number.isCommon() || !longTextDouble(number, d) || std::isinf(d))
        return readDoubleInFull(text, separator);
    return d;
}

template <class Separator>
[[gnu::always_inline]] inline double quickDouble(std::string_view text, char32_t separatorCode, const Separator& separator)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p == end)
        return readDoubleInFull(text, separatorCode);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    std::uint64_t w = 0;
    const char* const integerStart = p;
    p = takeQuickDigits(p, end, w);
    const char* const integerEnd = p;
    auto digits = static_cast<std::size_t>(p - integerStart);
    const char* fractionStart = p;
    if (p != end && *p == separator.first && separator.restMatches(p, end)) {
        p += separator.size();
        fractionStart = p;
        p = takeQuickDigits(p, end, w);
        digits += static_cast<std::size_t>(p - fractionStart);
    } else if (digits == 0) {
        return readDoubleInFull(text, separatorCode);
    }
    const char* const fractionEnd = p;
    std::int64_t k = fractionStart - fractionEnd;
    std::int32_t e = 0;
    if (p != end && (*p | 0x20) == 'e') {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '-' || *p == '+')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char* const exponentStart = p;
        std::uint32_t written = 0; // (wraps past ten digits, refused then)
        for (; p != end; ++p) {
            const std::uint32_t digit = std::uint32_t{static_cast<unsigned char>(*p)} - '0';
            if (digit > 9)
                break;
            written = written * 10 + digit;
        }
        if (p - exponentStart > 3)
            return readDoubleInFull(text, separatorCode);
        e = negativeExponent ? -static_cast<std::int32_t>(written) : static_cast<std::int32_t>(written);
        k += e;
    }
    if (p != end)
        return readDoubleInFull(text, separatorCode);
    if (digits > 19)
        return readManyDigits(text, separatorCode, negative,
                              std::string_view(integerStart, static_cast<std::size_t>(integerEnd - integerStart)),
                              std::string_view(fractionStart, static_cast<std::size_t>(fractionEnd - fractionStart)), e);
    if (w == 0)
        return negative ? -0.0 : 0.0;
    double d;
    if (doubleRoundedPowerProduct(w, k, negative, d))
        return d;
    if (detail::decimalToDoubleFast(w, k, negative, d) && !std::isinf(d))
        return d;
    return readDoubleInFull(text, separatorCode);
}

// readDouble() with a separator of two to four bytes in UTF-8 (out of
// line: its bytes on the stack would cost the common call a stack guard).
[[gnu::noinline]] double readDoubleWide(std::string_view text, char32_t separator)
{
    const Utf8Char separatorText(separator);
    const std::string_view bytes = separatorText.view();
    return quickDouble(text, separator, SeparatorBytes{bytes, bytes[0]});
}

// ---------------------------------------------------------------------------
// Writing

// The digits of a written number: d1 d2 ... d(count), d1 and d(count) not
// zero, the value being 0.d1 d2 ... * 10^exponent.
struct WrittenDigits {
    std::array<char, 15> digit{};
    int count = 0;
    int exponent = 0;

    std::string_view run(int from, int to) const noexcept
    {
        return {digit.data() + from, static_cast<std::size_t>(to - from)};
    }
};

// "00" .. "99".
constexpr auto kDigitPairs = [] {
    std::array<char, 200> t{};
    for (std::size_t i = 0; i != 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// n < 100 as two digits, n < 10000 as four.
void putTwoDigits(char* p, std::uint32_t n) noexcept
{
    std::memcpy(p, kDigitPairs.data() + std::size_t{2} * n, 2);
}
void putFourDigits(char* p, std::uint32_t n) noexcept
{
    putTwoDigits(p, n / 100);
    putTwoDigits(p + 2, n % 100);
}

// 18 digits rounded to 15: up when the 16th digit is 5 or more (the 17th and
// 18th are not looked at); trailing zeros removed.
WrittenDigits toWrittenDigits(const detail::Decimal18& d18) noexcept
{
    WrittenDigits out;
    std::uint64_t d15 = d18.digits / 1000;
    out.exponent = d18.exponent;
    if ((d18.digits / 100) % 10 >= 5)
        detail::incrementDecimal(d15, out.exponent, 15);
    // Two digits at a time, in three independent pieces: 7 + 4 + 4 digits.
    const auto high = static_cast<std::uint32_t>(d15 / 100000000); // 10^6 <= high < 10^7
    const auto low = static_cast<std::uint32_t>(d15 % 100000000);
    char* const p = out.digit.data();
    const std::uint32_t rest = high % 1000000;
    p[0] = static_cast<char>('0' + high / 1000000);
    putTwoDigits(p + 1, rest / 10000);
    putTwoDigits(p + 3, rest / 100 % 100);
    putTwoDigits(p + 5, rest % 100);
    putFourDigits(p + 7, low / 10000);
    putFourDigits(p + 11, low % 10000);
    out.count = 15;
    while (out.digit[static_cast<std::size_t>(out.count - 1)] == '0')
        --out.count;
    return out;
}

// A written text, built in place. The longest: a sign, "0", a separator of
// four bytes, three zeros and 15 digits (24 bytes); or a sign, a digit, the
// separator, 14 digits, "E-" and four exponent digits (26 bytes).
class TextBuilder {
public:
    void put(char c) noexcept { m_text[m_size++] = c; }
    void put(std::string_view s) noexcept
    {
        std::memcpy(m_text.data() + m_size, s.data(), s.size());
        m_size += s.size();
    }
    void putZeros(int count) noexcept
    {
        const auto n = static_cast<std::size_t>(count);
        std::memset(m_text.data() + m_size, '0', n);
        m_size += n;
    }
    void putNumber(int n) noexcept
    {
        const auto res = std::to_chars(m_text.data() + m_size, m_text.data() + m_text.size(), n);
        m_size = static_cast<std::size_t>(res.ptr - m_text.data());
    }

    std::string text() const { return {m_text.data(), m_size}; }

private:
    std::array<char, 32> m_text{};
    std::size_t m_size = 0;
};

// Plain: 0.000ddd, ddd000 or ddd.ddd.
void layOutPlain(TextBuilder& out, const WrittenDigits& d, std::string_view separator) noexcept
{
    const int e = d.exponent;
    if (e <= 0) {
        out.put('0');
        out.put(separator);
        out.putZeros(-e);
        out.put(d.run(0, d.count));
    } else if (d.count <= e) {
        out.put(d.run(0, d.count));
        out.putZeros(e - d.count);
    } else {
        out.put(d.run(0, e));
        out.put(separator);
        out.put(d.run(e, d.count));
    }
}

// Scientific: d.dddE-x, the exponent without a plus sign or leading zeros.
void layOutScientific(TextBuilder& out, const WrittenDigits& d, std::string_view separator) noexcept
{
    out.put(d.digit[0]);
    if (d.count > 1) {
        out.put(separator);
        out.put(d.run(1, d.count));
    }
    out.put('E');
    const int x = d.exponent - 1;
    if (x < 0)
        out.put('-');
    out.putNumber(x < 0 ? -x : x);
}

} // namespace

Extended NumberText::read(std::string_view text) const
{
    // Once more with the x87 unit set up where the thread has another
    // setting: the stages stay written once, inlined here.
    if (!X87Precision::ready()) [[unlikely]]
        return X87Precision::inSetting([this, text] { return read(text); });
    return readText<ToExtended>(text, m_separator);
}

// (On a 64-byte boundary: where the linker puts it changes nothing in how
// its loops sit in the processor's fetch blocks.)
[[gnu::aligned(64)]] double NumberText::readDouble(std::string_view text) const
{
    if (m_separator >= 0x80)
        return readDoubleWide(text, m_separator);
    if (m_separator == U' ')
        return readDoubleInFull(text, m_separator);
    return quickDouble(text, m_separator, SeparatorByte{static_cast<char>(m_separator)});
}

// Infinities and NaNs never come from read(); they are written "INF", "-INF"
// and "NAN" (any bit pattern with all exponent bits set and a nonzero
// fraction, and the x87 unnormals, which the FPU rejects as operands, count
// as NaN).
std::string NumberText::write(Extended value) const
{
    const ExtendedBits bits = detail::bitsOf(value);
    using Format = ExtendedFormat;
    const bool negative = (bits.signExponent & Format::kSignBit) != 0;
    const int biased = bits.signExponent & Format::kExponentMask;
    const std::uint64_t sig = bits.significand;
    if (biased == Format::kExponentMask) {
        if ((sig << 1) == 0)
            return negative ? "-INF" : "INF";
        return "NAN";
    }
    if (biased == 0) {
        if (sig < Format::kTopBit) // zero or subnormal: below the smallest normal
            return "0";
        return writeFinite(negative, sig, Format::kMinExponent); // pseudo-denormal, the value of a normal
    }
    if (sig < Format::kTopBit)
        return "NAN";
    return writeFinite(negative, sig, static_cast<int>(Format::exponentOf(biased)));
}

// A double is exact in the extended format, always as a normal number: its
// significand moves to the top of 64 bits.
std::string NumberText::write(double value) const
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0)
            return negative ? "-INF" : "INF";
        return "NAN";
    }
    if (biased == 0) {
        if (fraction == 0)
            return "0";
        const int shift = std::countl_zero(fraction);
        return writeFinite(negative, fraction << shift, -1074 - shift);
    }
    return writeFinite(negative, (fraction | (std::uint64_t{1} << 52)) << 11, biased - 1086);
}

// significand * 2^binaryExponent, the significand's top bit set.
std::string NumberText::writeFinite(bool negative, std::uint64_t significand, int binaryExponent) const
{
    const WrittenDigits digits = toWrittenDigits(detail::toDecimal18(significand, binaryExponent));
    const Utf8Char separatorText(m_separator);
    TextBuilder out;
    if (negative)
        out.put('-');
    if (digits.exponent >= -3 && digits.exponent <= 15)
        layOutPlain(out, digits, separatorText.view());
    else
        layOutScientific(out, digits, separatorText.view());
    return out.text();
}

void detail::throwNarrowingOverflow()
{
    throw EOverflow();
}

} // namespace x3cos
