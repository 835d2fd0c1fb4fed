// SPDX-License-Identifier: MIT
// Fuzzes writing a number: after the separator (the input's first code
// point) come the 8 bytes of a double and the 10 bytes of an 80-bit extended
// value, any bit patterns (zero-filled when the input is short). Each is
// written and checked against a 15-digit formatter written here on its own
// from the value's exact decimal expansion (MPFR), against the MPFR writing
// oracle of the tests, and, for a finite normal value, read back: the text
// must give the value again to within the 15-digit rounding.

#include "fuzzinput.h"
#include "numbertext_oracle.h"

#include "exception.h"
#include "numbertext.h"

#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using x3cos::fuzz::escaped;

struct Bits {
    std::uint64_t significand = 0; // explicit integer bit on top
    std::uint16_t signExponent = 0;
};

enum class Kind : std::uint8_t { Zero, Finite, Infinite, NotANumber };

struct Classified {
    Kind kind = Kind::Zero;
    bool negative = false;
    long binaryExponent = 0; // value = significand * 2^binaryExponent
};

// The extended format: exponent all ones is an infinity when the 63
// fraction bits are zero, a NaN otherwise; a clear integer bit makes zero
// and the subnormals when the exponent is zero (written "0"), and an
// unnormal otherwise, which the FPU refuses (written "NAN"); a set integer
// bit with a zero exponent is a pseudo-denormal, worth 2^-16382 * 1.f.
Classified classify(const Bits& b)
{
    Classified c;
    c.negative = (b.signExponent >> 15) != 0;
    const int biased = b.signExponent & 0x7FFF;
    const bool integerBit = (b.significand >> 63) != 0;
    if (biased == 0x7FFF) {
        c.kind = (b.significand << 1) == 0 ? Kind::Infinite : Kind::NotANumber;
    } else if (!integerBit) {
        c.kind = biased == 0 ? Kind::Zero : Kind::NotANumber;
    } else {
        c.kind = Kind::Finite;
        c.binaryExponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    }
    return c;
}

// The exact decimal digits of significand * 2^e: the value is 0.D * 10^point.
struct Expansion {
    std::string digits;
    long point = 0;
};

Expansion expand(std::uint64_t significand, long e)
{
    // significand * 2^e in 64 bits is exact, and so are its decimal digits
    // once MPFR is asked for at least as many as it has: below 20 + 0.302 e
    // for e >= 0, below 20 + 0.7 |e| (those of significand * 5^-e) for e < 0.
    mpfr_t x;
    mpfr_init2(x, 64);
    mpfr_set_ui_2exp(x, static_cast<unsigned long>(significand), e, MPFR_RNDN);
    const auto digits = static_cast<std::size_t>(22 + (e >= 0 ? (e * 31) / 100 : (-e * 70) / 100));
    mpfr_exp_t point = 0;
    char* s = mpfr_get_str(nullptr, &point, 10, digits, x, MPFR_RNDN);
    Expansion out;
    out.digits = s;
    mpfr_free_str(s);
    mpfr_clear(x);
    out.digits.erase(out.digits.find_last_not_of('0') + 1);
    out.point = static_cast<long>(point);
    return out;
}

// Adds one to the last digit of a digit string; true when it carried out
// of the first digit (the string is then "1000...").
bool increment(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return true;
}

// The program's 15 digits: the exact value rounded to 18 significant digits
// (to nearest, ties to even), then to 15 by the 16th digit (5 or more: up).
// `lead` is set to the power of ten of the first digit written.
std::string format(const Expansion& exact, bool negative, const std::string& separator, long& lead)
{
    std::string d = exact.digits;
    long point = exact.point;
    if (d.size() > 18) {
        const std::string_view after = std::string_view(d).substr(18);
        bool up = after[0] > '5';
        if (after[0] == '5') {
            const bool beyondHalf = after.find_first_not_of('0', 1) != std::string_view::npos;
            up = beyondHalf || ((d[17] - '0') % 2 == 1);
        }
        d.resize(18);
        if (up && increment(d))
            ++point;
    }
    d.resize(18, '0');
    const bool up15 = d[15] >= '5';
    d.resize(15);
    if (up15 && increment(d))
        ++point;
    d.erase(d.find_last_not_of('0') + 1);

    // d1.d2d3... * 10^x; plain from 10^-4 up to below 10^15, else with E.
    const long x = point - 1;
    lead = x;
    std::string out = negative ? "-" : "";
    if (x < -4 || x > 14) {
        out += d.substr(0, 1);
        if (d.size() > 1)
            out += separator + d.substr(1);
        out += "E" + std::to_string(x);
        return out;
    }
    // Place the digits on a field of zeros from 10^14 down to 10^-19 and
    // cut it at both ends.
    std::string field(34, '0');
    const long firstPosition = 14 - x; // field index of d1
    field.replace(static_cast<std::size_t>(firstPosition), d.size(), d);
    const long intEnd = 15; // the point sits after field index 14
    const long start = std::min(firstPosition, intEnd - 1);
    const long end = std::max(firstPosition + static_cast<long>(d.size()), intEnd);
    std::string whole = field.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(intEnd - start));
    const std::string fraction = field.substr(static_cast<std::size_t>(intEnd), static_cast<std::size_t>(end - intEnd));
    out += whole;
    if (!fraction.empty())
        out += separator + fraction;
    return out;
}

std::string expectedText(const Bits& b, const std::string& separator, long& lead)
{
    const Classified c = classify(b);
    switch (c.kind) {
    case Kind::Zero:
        return "0";
    case Kind::Infinite:
        return c.negative ? "-INF" : "INF";
    case Kind::NotANumber:
        return "NAN";
    case Kind::Finite:
        break;
    }
    return format(expand(b.significand, c.binaryExponent), c.negative, separator, lead);
}

std::string bitsText(const Bits& b)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04x:%016llx", b.signExponent, static_cast<unsigned long long>(b.significand));
    return buf;
}

[[noreturn]] void fail(const char* what, char32_t separator, const Bits& b, const std::string& detail)
{
    std::fprintf(stderr, "write: %s\n  separator U+%04X, value %s\n  %s\n", what, static_cast<unsigned>(separator),
                 bitsText(b).c_str(), detail.c_str());
    std::abort();
}

std::string replaceDots(const std::string& s, const std::string& separator)
{
    std::string out;
    for (const char c : s)
        out += c == '.' ? separator : std::string(1, c);
    return out;
}

// |read - value| <= 0.5006 * 10^(x - 14) where the text is d1.d2... * 10^x:
// half a unit of the 15th digit, a little for the 18-digit step before it
// (at most half a unit of the 18th) and for the extended rounding of the
// read (below 2^-64 relative).
bool readsBack(long double value, long double read, long x)
{
    mpfr_t diff, bound;
    mpfr_init2(diff, 256);
    mpfr_init2(bound, 64);
    mpfr_set_ld(diff, read, MPFR_RNDN);
    mpfr_t v;
    mpfr_init2(v, 64);
    mpfr_set_ld(v, value, MPFR_RNDN);
    mpfr_sub(diff, diff, v, MPFR_RNDN);
    mpfr_abs(diff, diff, MPFR_RNDN);
    mpfr_set_ui(bound, 10, MPFR_RNDN);
    mpfr_pow_si(bound, bound, x - 14, MPFR_RNDU);
    mpfr_mul_d(bound, bound, 0.5006, MPFR_RNDU);
    const bool ok = mpfr_cmp(diff, bound) <= 0;
    mpfr_clears(diff, bound, v, static_cast<mpfr_ptr>(nullptr));
    return ok;
}

void check(const Bits& b, char32_t separatorCode, const std::string& separator)
{
    const x3cos::Extended extended = x3cos::Extended::fromBits(b.signExponent, b.significand);
    const long double value = x3cos::test::longDoubleOf(extended);
    const x3cos::NumberText numberText(separatorCode);
    const std::string written = numberText.write(extended);
    long lead = 0;
    const std::string expected = expectedText(b, separator, lead);
    if (written != expected)
        fail("wrong text", separatorCode, b, "got '" + escaped(written) + "', expected '" + escaped(expected) + "'");

    const Classified c = classify(b);
    const int biased = b.signExponent & 0x7FFF;
    if (c.kind != Kind::Finite || biased == 0)
        return; // not a finite normal value
    // A value a double holds: written from the double's own bits, the same.
    const auto asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value && numberText.write(asDouble) != written)
        fail("write(double) differs", separatorCode, b, "got '" + escaped(numberText.write(asDouble)) + "'");
    const std::string mpfrText = replaceDots(x3cos::test::oracleWrite(value), separator);
    if (written != mpfrText)
        fail("differs from the MPFR oracle", separatorCode, b, "got '" + escaped(written) + "', MPFR '" + mpfrText + "'");

    // A digit as separator cannot be told from the digits, nor an 'E' from
    // the exponent's: "1E15" reads as 1.15 then (a table row in
    // tests/unit/numbertext_separator_test.cpp).
    if ((separatorCode >= U'0' && separatorCode <= U'9') || separatorCode == U'E')
        return;
    long double read = 0;
    try {
        read = x3cos::test::longDoubleOf(numberText.read(written));
    } catch (const x3cos::Exception& error) {
        fail("does not read back", separatorCode, b, "'" + escaped(written) + "': " + error.what());
    }
    if (!readsBack(value, read, lead))
        fail("reads back too far off", separatorCode, b,
             "'" + escaped(written) + "' read as " + x3cos::test::hexOf(read));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const x3cos::fuzz::Split input = x3cos::fuzz::splitInput(data, size);
    unsigned char bytes[18] = {};
    std::memcpy(bytes, input.rest.data(), std::min(input.rest.size(), sizeof bytes));
    const std::string separator = x3cos::fuzz::separatorUtf8(input.separator);

    // The double, exactly as an extended value.
    double d = 0;
    std::memcpy(&d, bytes, sizeof d);
    const x3cos::Extended widened(d);
    Bits fromDouble;
    fromDouble.significand = widened.significand();
    fromDouble.signExponent = widened.signExponent();
    check(fromDouble, input.separator, separator);

    Bits extended;
    std::memcpy(&extended.significand, bytes + 8, 8);
    std::memcpy(&extended.signExponent, bytes + 16, 2);
    check(extended, input.separator, separator);
    return 0;
}
