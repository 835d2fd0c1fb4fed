// SPDX-License-Identifier: MIT
#include "numbertext.h"

#include "decimalconversion.h"
#include "exception.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace x3cos {

namespace {

using detail::DigitRun;
using detail::kPow10;
using detail::ReadResult;
using detail::UInt128;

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

// Eight text bytes as one word, the first byte lowest.
std::uint64_t eightBytes(const char* p) noexcept
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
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
bool parse(std::string_view text, std::string_view separator, ParsedNumber& out) noexcept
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

// w * 10^k for w != 0, -27 <= k <= 27: w and 10^|k| are both exact in the
// extended format, so one multiplication or division rounds once, correctly.
Extended exactPowerProduct(std::uint64_t w, std::int64_t k, bool negative) noexcept
{
    Extended v = Extended::fromUnsigned(w);
    v = k >= 0 ? v * kPow10Extended[static_cast<std::size_t>(k)] : v / kPow10Extended[static_cast<std::size_t>(-k)];
    return negative ? -v : v;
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

// w * 10^k for w != 0 of `count` digits, w < 2^64. Where w and 10^|k| are
// both exact in the extended format, one multiplication or division rounds
// once, correctly. Otherwise the 128-bit power of ten. False when that
// cannot decide.
bool commonValue(std::uint64_t w, std::size_t count, std::int64_t k, bool negative, ReadResult& out) noexcept
{
    foldIntoSignificand(w, count, k);
    if (k >= -27 && k <= 27) {
        out.value = exactPowerProduct(w, k, negative);
        out.overflow = false;
        return true;
    }
    return detail::decimalToExtendedFast(w, k, negative, out);
}

bool sameResult(const ReadResult& a, const ReadResult& b) noexcept
{
    if (a.overflow || b.overflow)
        return a.overflow && b.overflow;
    return detail::sameBits(a.value, b.value);
}

// The value of a number with at least one nonzero digit, from 64-bit or
// 128-bit arithmetic; false when that cannot decide it.
bool fastValue(const ParsedNumber& number, ReadResult& out) noexcept
{
    // value = digits * 10^k
    const std::int64_t k = std::int64_t{number.exponent} - static_cast<std::int64_t>(number.fractionDigits.size());
    if (number.isCommon())
        return commonValue(number.significand, number.significantDigits, k, number.negative, out);

    // Many digits: without the trailing zeros they may still be few.
    const DigitRun digits(number.integerDigits, number.fractionDigits);
    const std::size_t first = digits.firstNonZero();
    const std::size_t last = digits.lastNonZero();
    const std::size_t count = last - first + 1;
    const std::int64_t e = k + static_cast<std::int64_t>(digits.size() - 1 - last);
    if (count <= 19)
        return commonValue(digits.value<std::uint64_t>(first, count), count, e, number.negative, out);
    if (count <= 38) // 10^38 < 2^128
        return detail::decimalToExtendedFast(digits.value<UInt128>(first, count), e, number.negative, out);
    // The value lies strictly between w * 10^f and (w + 1) * 10^f, w its
    // first 38 digits: the two round alike unless a halfway point lies between.
    const auto w = digits.value<UInt128>(first, 38);
    const std::int64_t f = e + static_cast<std::int64_t>(count) - 38;
    ReadResult upper;
    return detail::decimalToExtendedFast(w, f, number.negative, out)
        && detail::decimalToExtendedFast(w + 1, f, number.negative, upper) && sameResult(out, upper);
}

// The value of the number, rounded once: the fast computation, and where it
// cannot decide, the exact one.
void computeValue(const ParsedNumber& number, ReadResult& out)
{
    if (number.significantDigits == 0) {
        out = {number.negative ? -Extended() : Extended(), false};
        return;
    }
    if (fastValue(number, out))
        return;
    out = detail::decimalToExtendedExact(DigitRun(number.integerDigits, number.fractionDigits),
                                         std::int64_t{number.exponent}
                                             - static_cast<std::int64_t>(number.fractionDigits.size()),
                                         number.negative);
}

#if defined(X3COS_HAVE_X87) && !defined(X3COS_PORTABLE_EXTENDED)
// On the x87 unit the small powers' one operation is quicker than the
// 128-bit product.
constexpr bool kSmallPowersFirst = true;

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
    constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
    const long double v = static_cast<long double>(static_cast<std::int64_t>(h ^ topBit)) + 0x1p63L;
    if (e >= -1022 && e <= 1023)
        return Extended(v * powerOfTwo(e, negative));
    if (e >= -2044 && e <= 2046) {
        const std::int64_t half = e / 2;
        return Extended(v * powerOfTwo(half, negative) * powerOfTwo(e - half, false));
    }
    return detail::fromBits({h, static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | static_cast<unsigned>(e + 63 + 16383))});
}
#else
// In integer arithmetic the 128-bit product is the quicker one.
constexpr bool kSmallPowersFirst = false;

Extended fromNormalParts(bool negative, std::uint64_t h, std::int64_t e) noexcept
{
    return detail::fromBits({h, static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | static_cast<unsigned>(e + 63 + 16383))});
}
#endif

// Every text the common path leaves: zeros, many digits, and what the
// 64-bit arithmetic cannot decide.
[[gnu::noinline]] Extended readRest(std::string_view text, const ParsedNumber& number)
{
    ReadResult r; // computeValue fills it
    computeValue(number, r);
    if (r.overflow)
        throwNotANumber(text);
    return rebuilt(r.value);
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

// (Inlined into both of read()'s ways: X87Precision::run() would call it
// out of line.)
[[gnu::always_inline]] inline Extended readText(std::string_view text, char32_t separator)
{
    const Utf8Char separatorText(separator);
    ParsedNumber number;
    if (!parse(text, separatorText.view(), number))
        throwNotANumber(text);
    if (number.isCommon() && number.significantDigits != 0) {
        // value = w * 10^k; most texts end here, in 64-bit arithmetic
        std::uint64_t w = number.significand;
        std::int64_t k = std::int64_t{number.exponent} - static_cast<std::int64_t>(number.fractionDigits.size());
        foldIntoSignificand(w, number.significantDigits, k);
        if (kSmallPowersFirst && k >= -27 && k <= 27)
            return exactPowerProduct(w, k, number.negative);
        const detail::NormalParts parts = detail::decimalToNormalFast(w, k);
        if (parts.h != 0)
            return fromNormalParts(number.negative, parts.h, parts.e);
        if (!kSmallPowersFirst && k >= -27 && k <= 27)
            return exactPowerProduct(w, k, number.negative);
    }
    return readRest(text, number);
}

} // namespace

Extended NumberText::read(std::string_view text) const
{
    if (X87Precision::ready()) [[likely]]
        return readText(text, m_separator);
    return X87Precision::inSetting([&] { return readText(text, m_separator); });
}

// Infinities and NaNs never come from read(); they are written "INF", "-INF"
// and "NAN" (any bit pattern with all exponent bits set and a nonzero
// fraction, and the x87 unnormals, which the FPU rejects as operands, count
// as NaN).
std::string NumberText::write(Extended value) const
{
    const detail::ExtendedBits bits = detail::bitsOf(value);
    const bool negative = (bits.signExponent & 0x8000u) != 0;
    const int biased = bits.signExponent & 0x7FFF;
    const std::uint64_t sig = bits.significand;
    constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
    if (biased == 0x7FFF) {
        if ((sig << 1) == 0)
            return negative ? "-INF" : "INF";
        return "NAN";
    }
    if (biased == 0) {
        if (sig < topBit) // zero or subnormal: below the smallest normal
            return "0";
        return writeFinite(negative, sig, -16445); // pseudo-denormal, the value of a normal
    }
    if (sig < topBit)
        return "NAN";
    return writeFinite(negative, sig, biased - 16383 - 63);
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
