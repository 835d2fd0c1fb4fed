// SPDX-License-Identifier: MIT
// readDouble() on the shapes of text it reads the quick way (a sign, digits
// with or without the separator, a short exponent, nothing else) and on
// those just beside them, which the full reading takes: known values, the
// whole text consumed or refused, the sign of zero, four separators, and
// random texts of those shapes against MPFR.

#include "exception.h"
#include "numbertext.h"

#include "numbertext_oracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using x3cos::EConvertError;
using x3cos::EOverflow;
using x3cos::NumberText;
using x3cos::test::MpfrFormat;

enum class Outcome : std::uint8_t { Value, NotANumber, Overflow };

struct Row {
    std::string text; // with '.' standing for the separator
    Outcome outcome;
    double value;
};

std::string bitsOf(double d)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a [%016llx]", d, static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d)));
    return buf;
}

// The text with each '.' replaced by the separator's bytes.
std::string withSeparator(const std::string& text, const std::string& separator)
{
    std::string s;
    for (const char c : text) {
        if (c == '.')
            s += separator;
        else
            s += c;
    }
    return s;
}

// Reads `text` and checks the outcome: the double bit for bit (so -0
// differs from 0), or the exact error type (and the message of a text that
// is no number).
void expectReadDouble(const NumberText& nt, const std::string& text, Outcome outcome, double value)
{
    SCOPED_TRACE("text '" + text + "'");
    try {
        const double d = nt.readDouble(text);
        ASSERT_EQ(outcome, Outcome::Value) << "read as " << bitsOf(d);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(value))
            << "got " << bitsOf(d) << ", expected " << bitsOf(value);
    } catch (const EConvertError& e) {
        EXPECT_EQ(outcome, Outcome::NotANumber) << "threw EConvertError";
        EXPECT_EQ(e.message(), "'" + text + "' is not a valid floating point value");
    } catch (const EOverflow&) {
        EXPECT_EQ(outcome, Outcome::Overflow) << "threw EOverflow";
    }
}

const std::vector<Row>& rows()
{
    constexpr Outcome V = Outcome::Value;
    constexpr Outcome N = Outcome::NotANumber;
    constexpr Outcome O = Outcome::Overflow;
    static const std::vector<Row> table = {
        // digits, the separator, signs
        {"5", V, 5.0},
        {"-5", V, -5.0},
        {"+5", V, 5.0},
        {"5.", V, 5.0},
        {".5", V, 0.5},
        {"-.5", V, -0.5},
        {"+.25", V, 0.25},
        {"0.1", V, 0.1},
        {"-1.5", V, -1.5},
        {"20", V, 20.0},
        {"007.50", V, 7.5},
        // eight digits at a time and the ones after
        {"12345678", V, 12345678.0},
        {"123456789", V, 123456789.0},
        {"1234567.8", V, 1234567.8},
        {"12345678.12345678", V, 12345678.12345678},
        {"1234567890123456789", V, 1234567890123456789.0},
        {"123456789012345678.9", V, 123456789012345678.9},
        {".1234567890123456789", V, .1234567890123456789},
        {"9007199254740993", V, 9007199254740992.0}, // 2^53 + 1, a tie: to even
        {"18446744073709551615", V, 18446744073709551616.0}, // 20 digits: from the first 19
        {"123456789012345678901234567890", V, 123456789012345678901234567890.0},
        {"-1.23456789012345678901234567890e-5", V, -1.23456789012345678901234567890e-5},
        {"0.00000000000000000000000012345", V, 0.00000000000000000000000012345}, // 24 leading zeros
        {"1234567890.1234567890e+100", V, 1234567890.1234567890e+100},
        {"-0.000000000000000000000000", V, -0.0}, // 25 zeros
        {"0000000000000000000000000.5", V, 0.5},
        {"1.0000000000000000000000000", V, 1.0},
        {"123456789012345678901234567890e999", O, 0},
        {"123456789012345678901234567890x", N, 0},
        {"1e99999999999", N, 0},
        {"1e-99999999999", N, 0},
        // the sign of zero
        {"0", V, 0.0},
        {"-0", V, -0.0},
        {"+0", V, 0.0},
        {"-0.000", V, -0.0},
        {".", V, 0.0},
        {"-.", V, -0.0},
        {"+.", V, 0.0},
        {"-0e999", V, -0.0},
        {"0E-5", V, 0.0},
        {"-1e-400", V, -0.0}, // an extended value, zero as a double
        {"1e-999", V, 0.0},
        {"-.e5", V, -0.0},
        // exponents
        {"1.5e3", V, 1500.0},
        {"1.5E+3", V, 1500.0},
        {"-1.5e-3", V, -0.0015},
        {"25e-1", V, 2.5},
        {"1e0", V, 1.0},
        {"1e-0", V, 1.0},
        {"5E", V, 5.0},
        {"5e-", V, 5.0},
        {"5e+", V, 5.0},
        {".5e1", V, 5.0},
        {"1e22", V, 1e22},
        {"1e23", V, 1e23},
        {"1E308", V, 1e308},
        {"1.7976931348623157e308", V, 1.7976931348623157e308},
        {"2.2250738585072014E-308", V, 2.2250738585072014e-308}, // the smallest normal double
        {"4.9e-324", V, 0x1p-1074}, // subnormal: the full reading
        {"1E0010", V, 1e10}, // four exponent digits: the full reading
        {"1E00000000001", V, 10.0},
        {"1e-4999", V, 0.0},
        {"1.7976931348623158e308", V, 1.7976931348623157e308}, // below the halfway point to the next binade
        {"1.7976931348623159e308", O, 0}, // above it: rounds up out of the double range
        {"-1.7976931348623159E+308", O, 0},
        {"1e309", O, 0},
        {"-1.8e308", O, 0},
        {"1e999", O, 0},
        {"1e1234", O, 0}, // within the extended range, beyond the double's
        {"1e4999", N, 0}, // beyond the extended range
        {"1e5000", N, 0},
        {"0e5000", N, 0}, // no number, whatever its digits
        {"-0e4999", V, -0.0},
        {"0e0999", V, 0.0},
        // spaces: the full reading takes them at either end only
        {" 1.5", V, 1.5},
        {"1.5  ", V, 1.5},
        {"  -2.5e-1 ", V, -0.25},
        {"1 .5", N, 0},
        {"1. 5", N, 0},
        {"- 1", N, 0},
        {"1e 5", N, 0},
        {"1.5e- 3", N, 0},
        {"\t1", N, 0},
        {"1\t", N, 0},
        // the whole text or nothing
        {"", N, 0},
        {"-", N, 0},
        {"+", N, 0},
        {"e5", N, 0},
        {"-e5", N, 0},
        {"1.5x", N, 0},
        {"x1.5", N, 0},
        {"1.5e3x", N, 0},
        {"1.5e3.", N, 0},
        {"1..5", N, 0},
        {"1.5.", N, 0},
        {"1.2.3", N, 0},
        {"--1", N, 0},
        {"+-1", N, 0},
        {"1e+-3", N, 0},
        {"1e--3", N, 0},
        {"1ee3", N, 0},
        {"1e3e3", N, 0},
        {"1,000", N, 0},
        {std::string("1\0", 2), N, 0},
        {"12345678x", N, 0},
        {"1234567890123456789x", N, 0},
        {"0x10", N, 0},
        {"inf", N, 0},
        {"nan", N, 0},
    };
    return table;
}

// The table with the separators '.', ',', '?' and the middle dot (two bytes
// in UTF-8).
TEST(ReadDouble, TableOfTextsWithFourSeparators)
{
    for (const char32_t separator : {U'.', U',', U'?', U'\u00B7'}) {
        const NumberText nt(separator);
        const std::string separatorText = separator == U'\u00B7' ? "\xC2\xB7" : std::string(1, static_cast<char>(separator));
        SCOPED_TRACE("separator '" + separatorText + "'");
        for (const Row& row : rows()) {
            // "1,000" stays as it is: with ',' as separator it reads as 1
            if (row.text == "1,000") {
                expectReadDouble(nt, row.text, separator == U',' ? Outcome::Value : Outcome::NotANumber, 1.0);
                continue;
            }
            expectReadDouble(nt, withSeparator(row.text, separatorText), row.outcome, row.value);
        }
    }
}

// Another separator than the field's is no number; a separator of two bytes
// counts whole, not its first or its second byte.
TEST(ReadDouble, OnlyTheFieldsSeparator)
{
    expectReadDouble(NumberText(U','), "1.5", Outcome::NotANumber, 0);
    expectReadDouble(NumberText(U'.'), "1,5", Outcome::NotANumber, 0);
    expectReadDouble(NumberText(U'?'), "1.5", Outcome::NotANumber, 0);
    const NumberText middleDot(U'\u00B7');
    expectReadDouble(middleDot, "1.5", Outcome::NotANumber, 0);
    expectReadDouble(middleDot, "1\xC2\xB7" "5", Outcome::Value, 1.5);
    expectReadDouble(middleDot, "1\xC2", Outcome::NotANumber, 0);
    expectReadDouble(middleDot, "1\xC2" "5", Outcome::NotANumber, 0);
    expectReadDouble(middleDot, "1\xB7" "5", Outcome::NotANumber, 0);
    expectReadDouble(middleDot, "1\xC2\xB8" "5", Outcome::NotANumber, 0);
    expectReadDouble(middleDot, "\xC2\xB7", Outcome::Value, 0.0);
    expectReadDouble(middleDot, "-\xC2\xB7" "e3", Outcome::Value, -0.0);
    // three and four bytes
    expectReadDouble(NumberText(U'\u20AC'), "2\xE2\x82\xAC" "5e1", Outcome::Value, 25.0);
    expectReadDouble(NumberText(U'\u20AC'), "2\xE2\x82" "5e1", Outcome::NotANumber, 0);
    expectReadDouble(NumberText(U'\U0001F600'), "-2\xF0\x9F\x98\x80" "75", Outcome::Value, -2.75);
    expectReadDouble(NumberText(U'\U0001F600'), "-2\xF0\x9F\x98" "75", Outcome::NotANumber, 0);
}

// Separators that are characters of the grammar, read as parse() takes them
// (the sign first, the separator before the exponent letter, leading spaces
// before a space separator).
TEST(ReadDouble, SyntaxCharactersAsSeparators)
{
    expectReadDouble(NumberText(U'E'), "1E15", Outcome::Value, 1.15);
    expectReadDouble(NumberText(U'E'), "1E5E-7", Outcome::Value, 1.5e-7);
    expectReadDouble(NumberText(U'E'), "-EE5", Outcome::Value, -0.0);
    expectReadDouble(NumberText(U'e'), "2E5", Outcome::Value, 2e5);
    expectReadDouble(NumberText(U'-'), "-1-5", Outcome::Value, -1.5);
    expectReadDouble(NumberText(U'-'), "--", Outcome::Value, -0.0);
    expectReadDouble(NumberText(U'+'), "++2", Outcome::Value, 0.2);
    expectReadDouble(NumberText(U'5'), "155", Outcome::Value, 155.0);
    expectReadDouble(NumberText(U' '), " 5", Outcome::Value, 5.0);
    expectReadDouble(NumberText(U' '), "- 5", Outcome::Value, -0.5);
    expectReadDouble(NumberText(U' '), "1 5", Outcome::Value, 1.5);
    expectReadDouble(NumberText(U'\0'), std::string("1\0" "5", 3), Outcome::Value, 1.5);
    expectReadDouble(NumberText(U'\0'), std::string("1\0", 2), Outcome::Value, 1.0);
}

// Random texts of the quick way's shapes and just beyond them (20 to 22
// digits, four exponent digits, leading zeros, spaces), with each of the
// four separators, against MPFR: the text rounded to the extended format,
// then to a double.
TEST(ReadDouble, RandomShortTextsAgainstMpfr)
{
    std::mt19937_64 rng(0x5EEDF00D);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto randomDigits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + uniform(0, 9));
        return s;
    };
    int failures = 0;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const int sign = uniform(0, 3);
        std::string integer = randomDigits(uniform(0, 12));
        std::string fraction = randomDigits(uniform(0, 12));
        if (uniform(0, 9) == 0)
            integer = std::string(static_cast<std::size_t>(uniform(1, 8)), '0') + integer;
        const bool separator = uniform(0, 4) != 0 || integer.empty();
        if (!separator)
            fraction.clear();
        const int exponentStyle = uniform(0, 5); // 0, 1: none
        const int exponentDigits = uniform(0, 4);
        std::string exponent = randomDigits(exponentDigits);
        if (exponentDigits == 4)
            exponent[0] = static_cast<char>('0' + uniform(0, 1)); // below 5000: the grammar takes it
        const int exponentSign = uniform(0, 2);
        std::string text = sign == 1 ? "-" : sign == 2 ? "+" : "";
        text += integer;
        if (separator)
            text += '.';
        text += fraction;
        if (exponentStyle >= 2) {
            text += exponentStyle % 2 == 0 ? 'e' : 'E';
            text += exponentSign == 1 ? "-" : exponentSign == 2 ? "+" : "";
            text += exponent;
        }
        if (uniform(0, 19) == 0) {
            text.insert(0, 1, ' ');
            if (uniform(0, 1) == 0)
                text += "  ";
        }

        // the oracle: "[-]digits e exponent"
        const bool negative = sign == 1;
        std::string decimal;
        if (negative)
            decimal += '-';
        decimal += integer;
        decimal += fraction;
        if (decimal.empty() || decimal == "-")
            decimal += '0';
        long e = exponentStyle >= 2 && !exponent.empty() ? std::stol(exponent) : 0;
        if (exponentSign == 1)
            e = -e;
        decimal += 'e';
        decimal += std::to_string(e - static_cast<long>(fraction.size()));
        Outcome outcome = Outcome::Value;
        double expected = 0;
        {
            auto extended = MpfrFormat::extended();
            if (!extended.fromDecimal(decimal)) {
                outcome = Outcome::NotANumber;
            } else {
                const long double value = extended.toLongDouble();
                auto binary64 = MpfrFormat::binary64();
                if (!binary64.fromLongDouble(value))
                    outcome = Outcome::Overflow;
                else
                    expected = static_cast<double>(binary64.toLongDouble());
            }
        }
        for (const char32_t sep : {U'.', U',', U'?', U'\u00B7'}) {
            const std::string separatorText = sep == U'\u00B7' ? "\xC2\xB7" : std::string(1, static_cast<char>(sep));
            const std::string t = withSeparator(text, separatorText);
            Outcome got = Outcome::Value;
            double d = 0;
            try {
                d = NumberText(sep).readDouble(t);
            } catch (const EConvertError&) {
                got = Outcome::NotANumber;
            } catch (const EOverflow&) {
                got = Outcome::Overflow;
            }
            ++checked;
            if ((got != outcome || (got == Outcome::Value && std::bit_cast<std::uint64_t>(d) != std::bit_cast<std::uint64_t>(expected)))
                && ++failures <= 10) {
                ADD_FAILURE() << "readDouble('" << t << "'): got "
                              << (got == Outcome::Value ? bitsOf(d) : got == Outcome::Overflow ? "EOverflow" : "EConvertError")
                              << ", MPFR " << (outcome == Outcome::Value ? bitsOf(expected) : outcome == Outcome::Overflow ? "EOverflow" : "EConvertError");
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << checked;
}

} // namespace
