// SPDX-License-Identifier: MIT
#include "numbertext.h"

#include "decimalconversion.h"
#include "exception.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace x3cos {

namespace {

using detail::kPow10U64;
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

// Powers of ten that a long double holds exactly: 5^27 < 2^64. The fast
// path multiplies or divides by one of them, which the x87 unit rounds
// correctly in its default state (round to nearest, 64-bit precision), the
// state every process starts in; nothing here changes it.
constexpr std::array<long double, 28> kExactPow10 = [] {
    std::array<long double, 28> p{};
    p[0] = 1.0L;
    for (std::size_t i = 1; i != p.size(); ++i)
        p[i] = p[i - 1] * 10.0L;
    return p;
}();

// The mantissa's digits as they stand in the text: the run before the
// separator and the run after it, read as one digit string.
class DigitRuns {
public:
    DigitRuns(std::string_view head, std::string_view tail) noexcept : m_head(head), m_tail(tail) {}

    std::size_t size() const noexcept { return m_head.size() + m_tail.size(); }
    char operator[](std::size_t i) const noexcept
    {
        return i < m_head.size() ? m_head[i] : m_tail[i - m_head.size()];
    }

    std::uint64_t value(std::size_t from, std::size_t count) const noexcept
    {
        std::uint64_t w = 0;
        for (std::size_t i = from; i < from + count; ++i)
            w = w * 10 + static_cast<std::uint64_t>((*this)[i] - '0');
        return w;
    }

    detail::UInt128 value128(std::size_t from, std::size_t count) const noexcept
    {
        detail::UInt128 w = 0;
        for (std::size_t i = from; i < from + count; ++i)
            w = w * 10 + static_cast<unsigned>((*this)[i] - '0');
        return w;
    }

    // Index of the first nonzero digit, size() if there is none.
    std::size_t firstNonZero() const noexcept
    {
        const auto h = m_head.find_first_not_of('0');
        if (h != std::string_view::npos)
            return h;
        const auto t = m_tail.find_first_not_of('0');
        return t == std::string_view::npos ? size() : m_head.size() + t;
    }

    // Index of the last nonzero digit; there must be one.
    std::size_t lastNonZero() const noexcept
    {
        const auto t = m_tail.find_last_not_of('0');
        if (t != std::string_view::npos)
            return m_head.size() + t;
        return m_head.find_last_not_of('0');
    }

private:
    std::string_view m_head;
    std::string_view m_tail;
};

bool sameResult(const ReadResult& a, const ReadResult& b) noexcept
{
    if (a.overflow || b.overflow)
        return a.overflow && b.overflow;
    const auto x = detail::bitsOf(a.value);
    const auto y = detail::bitsOf(b.value);
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

// digits[first ..] with `count` significant digits, times 10^exponent.
ReadResult toExtended(const DigitRuns& digits, std::size_t first, std::size_t count, std::int64_t exponent,
                      bool negative)
{
    // value in [10^top, 10^(top + 1)): 10^4933 is beyond the extended range,
    // 10^-4951 below half its smallest subnormal (2^-16446).
    const std::int64_t top = exponent + static_cast<std::int64_t>(count) - 1;
    if (top >= 4933)
        return {0.0L, true};
    if (top <= -4952)
        return {negative ? -0.0L : 0.0L, false};

    ReadResult r;
    if (count <= 19) {
        std::uint64_t w = digits.value(first, count);
        std::int64_t k = exponent;
        if (k > 27 && k - 27 + static_cast<std::int64_t>(count) <= 19) {
            w *= kPow10U64[static_cast<std::size_t>(k - 27)];
            k = 27;
        }
        if (k >= -27 && k <= 27) {
            // w and 10^|k| are exact; one x87 operation rounds once.
            long double v = static_cast<long double>(w);
            v = k >= 0 ? v * kExactPow10[static_cast<std::size_t>(k)] : v / kExactPow10[static_cast<std::size_t>(-k)];
            return {negative ? -v : v, false};
        }
        if (detail::decimalToExtendedFast(w, k, negative, r))
            return r;
    } else if (count <= 38) { // 10^38 < 2^128
        if (detail::decimalToExtendedFast(digits.value128(first, count), exponent, negative, r))
            return r;
    } else {
        // The value lies strictly between w * 10^k and (w + 1) * 10^k, 38
        // digits: the two round alike unless a halfway point lies between.
        const detail::UInt128 w = digits.value128(first, 38);
        const std::int64_t k = exponent + static_cast<std::int64_t>(count) - 38;
        ReadResult upper;
        if (detail::decimalToExtendedFast(w, k, negative, r) && detail::decimalToExtendedFast(w + 1, k, negative, upper)
            && sameResult(r, upper))
            return r;
    }

    std::string text;
    const std::size_t kept = std::min(count, detail::kMaxSignificantDigits);
    text.reserve(kept + 1);
    for (std::size_t i = first; i < first + kept; ++i)
        text += digits[i];
    std::int64_t e = exponent + static_cast<std::int64_t>(count - kept);
    if (kept < count) { // a nonzero tail: keep it as one sticky digit
        text += '1';
        --e;
    }
    return detail::decimalToExtendedExact(text, e, negative);
}

// Reads the common text in one pass: a one-byte separator and at most 19
// significant digits. The text is taken apart exactly as read() below does
// it, in the same order, and its value is the same correctly rounded one.
// False when the text needs read() itself: more digits, a value beyond the
// fast paths, or no number at all (read() then throws).
bool readShort(std::string_view text, char separator, long double& value) noexcept
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // w: the digits from the first nonzero one on, `significant` of them
    // (w is of no use once there are more than 19); `fraction`: how many
    // digits stood after the separator.
    std::uint64_t w = 0;
    std::ptrdiff_t significant = 0;
    std::ptrdiff_t fraction = 0;
    const char* const headStart = p;
    while (p != end && *p == '0')
        ++p;
    const char* digitsStart = p;
    for (; p != end && isDigit(*p); ++p)
        w = w * 10 + static_cast<unsigned>(*p - '0');
    significant = p - digitsStart;
    const bool hasHead = p != headStart;
    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        ++p;
        const char* const tailStart = p;
        if (significant == 0) {
            while (p != end && *p == '0')
                ++p;
        }
        digitsStart = p;
        for (; p != end && isDigit(*p); ++p)
            w = w * 10 + static_cast<unsigned>(*p - '0');
        significant += p - digitsStart;
        fraction = p - tailStart;
    }
    if (significant > 19)
        return false;
    if (!hasHead && !hasSeparator)
        return false;

    int exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        while (p != end && isDigit(*p) && exponent < 500)
            exponent = exponent * 10 + (*p++ - '0');
        if (p != end && isDigit(*p))
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        return false;

    if (w == 0) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    // value = w * 10^k
    std::int64_t k = std::int64_t{exponent} - fraction;
    if (k > 27 && k - 27 + significant <= 19) {
        w *= kPow10U64[static_cast<std::size_t>(k - 27)];
        k = 27;
    }
    if (k >= -27 && k <= 27) {
        // w and 10^|k| are exact; one x87 operation rounds once.
        long double v = static_cast<long double>(w);
        v = k >= 0 ? v * kExactPow10[static_cast<std::size_t>(k)] : v / kExactPow10[static_cast<std::size_t>(-k)];
        value = negative ? -v : v;
        return true;
    }
    ReadResult r;
    if (!detail::decimalToExtendedFast(w, k, negative, r) || r.overflow)
        return false;
    value = r.value;
    return true;
}

} // namespace

long double NumberText::read(std::string_view text) const
{
    if (m_separator < 0x80) {
        long double value;
        if (readShort(text, static_cast<char>(m_separator), value))
            return value;
    }

    const Utf8Char separatorText(m_separator);
    const std::string_view sep = separatorText.view();
    const std::size_t n = text.size();
    std::size_t p = 0;

    while (p < n && text[p] == ' ')
        ++p;
    bool negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    const std::size_t headStart = p;
    while (p < n && isDigit(text[p]))
        ++p;
    const std::string_view head = text.substr(headStart, p - headStart);
    std::string_view tail;
    bool hasSeparator = false;
    if (text.substr(p, sep.size()) == sep) {
        hasSeparator = true;
        p += sep.size();
        const std::size_t tailStart = p;
        while (p < n && isDigit(text[p]))
            ++p;
        tail = text.substr(tailStart, p - tailStart);
    }
    if (head.empty() && !hasSeparator)
        throwNotANumber(text);

    std::int64_t exponent = 0;
    if (p < n && (text[p] == 'E' || text[p] == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p < n && (text[p] == '+' || text[p] == '-')) {
            negativeExponent = text[p] == '-';
            ++p;
        }
        // Digits are taken while the exponent is below 500; a digit left
        // after that makes the text invalid ("1E5000"), so at most 4999.
        int e = 0;
        while (p < n && isDigit(text[p]) && e < 500)
            e = e * 10 + (text[p++] - '0');
        if (p < n && isDigit(text[p]))
            throwNotANumber(text);
        exponent = negativeExponent ? -e : e;
    }
    while (p < n && text[p] == ' ')
        ++p;
    if (p != n)
        throwNotANumber(text);

    const DigitRuns digits(head, tail);
    const std::size_t first = digits.firstNonZero();
    if (first == digits.size())
        return negative ? -0.0L : 0.0L;
    const std::size_t last = digits.lastNonZero();
    // value = digits[first .. last] * 10^e
    const std::int64_t e = exponent - static_cast<std::int64_t>(tail.size())
        + static_cast<std::int64_t>(digits.size() - 1 - last);
    const ReadResult r = toExtended(digits, first, last - first + 1, e, negative);
    if (r.overflow)
        throwNotANumber(text);
    return r.value;
}

// Infinities and NaNs never come from read(); they are written "INF", "-INF"
// and "NAN" (any bit pattern with all exponent bits set and a nonzero
// fraction, and the x87 unnormals, which the FPU rejects as operands, count
// as NaN).
std::string NumberText::write(long double value) const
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
    int binaryExponent = 0;
    if (biased == 0) {
        if (sig < topBit) // zero or subnormal: below the smallest normal
            return "0";
        binaryExponent = -16445; // pseudo-denormal, the value of a normal
    } else {
        if (sig < topBit)
            return "NAN";
        binaryExponent = biased - 16383 - 63;
    }

    // 18 digits, then 15: up when the 16th digit is 5 or more.
    const detail::Decimal18 d18 = detail::toDecimal18(sig, binaryExponent);
    std::uint64_t d15 = d18.digits / 1000;
    int e = d18.exponent; // value = 0.d1 d2 ... * 10^e
    if ((d18.digits / 100) % 10 >= 5 && ++d15 == kPow10U64[15]) {
        d15 = kPow10U64[14];
        ++e;
    }
    std::array<char, 15> digit{};
    for (std::size_t i = digit.size(); i-- > 0; d15 /= 10)
        digit[i] = static_cast<char>('0' + d15 % 10);
    int count = 15;
    while (digit[static_cast<std::size_t>(count - 1)] == '0')
        --count;
    const auto digitsFrom = [&](int from, int to) {
        return std::string_view(digit.data() + from, static_cast<std::size_t>(to - from));
    };

    const Utf8Char separatorText(m_separator);
    std::string out;
    out.reserve(32);
    if (negative)
        out += '-';
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out += '0';
            out += separatorText.view();
            out.append(static_cast<std::size_t>(-e), '0');
            out += digitsFrom(0, count);
        } else if (count <= e) {
            out += digitsFrom(0, count);
            out.append(static_cast<std::size_t>(e - count), '0');
        } else {
            out += digitsFrom(0, e);
            out += separatorText.view();
            out += digitsFrom(e, count);
        }
    } else {
        out += digit[0];
        if (count > 1) {
            out += separatorText.view();
            out += digitsFrom(1, count);
        }
        out += 'E';
        const int x = e - 1;
        if (x < 0)
            out += '-';
        char buf[8];
        const auto res = std::to_chars(buf, buf + sizeof buf, x < 0 ? -x : x);
        out.append(buf, res.ptr);
    }
    return out;
}

double storeDouble(long double value)
{
    // One rounding to nearest-even; beyond DBL_MAX + half an ulp (or at it:
    // ties to even go up there) the result is infinite.
    const double d = static_cast<double>(value);
    if (std::isinf(d))
        throw EOverflow();
    return d;
}

} // namespace x3cos
