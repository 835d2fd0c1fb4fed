// SPDX-License-Identifier: MIT
// Fuzzes reading a number: any bytes as the text, under any separator (the
// first code point of the input). Each reading is checked against a grammar
// written here on its own and the exact MPFR value: valid exactly when the
// grammar accepts the text and the value lies in the extended range, then bit
// for bit the value rounded once, and otherwise the exact message. A value
// read is stored as a double, checked against MPFR as well.

#include "fuzzinput.h"
#include "numbertext_oracle.h"

#include "exception.h"
#include "numbertext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using x3cos::fuzz::escaped;

// A text the grammar accepts: sign, mantissa digits with the separator
// taken out, and the power of ten that goes with them.
struct Parsed {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// spaces* [+-]? digits* (separator digits*)? ([Ee] [+-]? digits*)? spaces*
// Each part takes all it can (the separator before an exponent letter, the
// digits before a separator that happens to be a space), a mantissa needs a
// digit before the separator or the separator itself, and the exponent's
// digits, without their leading zeros, must make at most 4999.
std::optional<Parsed> parse(std::string_view rest, std::string_view separator)
{
    const auto take = [&rest](std::string_view s) {
        if (s.empty() || rest.substr(0, s.size()) != s)
            return false;
        rest.remove_prefix(s.size());
        return true;
    };
    const auto run = [&rest](bool (*accept)(char)) {
        std::size_t k = 0;
        while (k < rest.size() && accept(rest[k]))
            ++k;
        const std::string_view r = rest.substr(0, k);
        rest.remove_prefix(k);
        return r;
    };
    const auto space = [](char c) { return c == ' '; };

    Parsed p;
    run(space);
    if (take("-"))
        p.negative = true;
    else
        take("+");
    const std::string_view whole = run(isDigit);
    const bool point = take(separator);
    const std::string_view fraction = point ? run(isDigit) : std::string_view();
    if (whole.empty() && !point)
        return std::nullopt;
    long power = 0;
    if (take("E") || take("e")) {
        const bool down = take("-");
        if (!down)
            take("+");
        std::string_view digits = run(isDigit);
        while (!digits.empty() && digits.front() == '0')
            digits.remove_prefix(1);
        if (digits.size() > 4)
            return std::nullopt;
        for (const char c : digits)
            power = power * 10 + (c - '0');
        if (power > 4999)
            return std::nullopt;
        if (down)
            power = -power;
    }
    run(space);
    if (!rest.empty())
        return std::nullopt;
    p.digits = std::string(whole) + std::string(fraction);
    if (p.digits.empty())
        p.digits = "0";
    p.exponent = power - static_cast<long>(fraction.size());
    return p;
}

[[noreturn]] void fail(const char* what, char32_t separator, std::string_view text, const std::string& detail)
{
    std::fprintf(stderr, "read: %s\n  separator U+%04X, text '%s'\n  %s\n", what, static_cast<unsigned>(separator),
                 escaped(text).c_str(), detail.c_str());
    std::abort();
}

bool sameBytes(const void* a, const void* b, std::size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const x3cos::fuzz::Split input = x3cos::fuzz::splitInput(data, size);
    const std::string_view text = input.rest;
    const std::optional<Parsed> parsed = parse(text, x3cos::fuzz::separatorUtf8(input.separator));

    bool inRange = false;
    long double expected = 0;
    if (parsed) {
        auto ext = x3cos::test::MpfrFormat::extended();
        inRange = ext.fromDecimal((parsed->negative ? "-" : "") + parsed->digits + "e" + std::to_string(parsed->exponent));
        if (inRange)
            expected = ext.toLongDouble();
    }

    const x3cos::NumberText reader(input.separator);
    long double value = 0;
    try {
        value = x3cos::test::longDoubleOf(reader.read(text));
    } catch (const x3cos::EConvertError& error) {
        if (inRange)
            fail("refused a valid text", input.separator, text,
                 std::string("expected ") + x3cos::test::hexOf(expected) + ", message " + escaped(error.what()));
        // The whole message, a NUL in the text included (what() stops there).
        const std::string message = "'" + std::string(text) + "' is not a valid floating point value";
        if (error.message() != message || std::strcmp(error.what(), message.c_str()) != 0)
            fail("wrong message", input.separator, text, "got " + escaped(error.message()));
        // readDouble refuses it the same way, before any double range
        try {
            (void)reader.readDouble(text);
            fail("readDouble took a text read() refused", input.separator, text, "");
        } catch (const x3cos::EConvertError& again) {
            if (again.message() != message)
                fail("readDouble: wrong message", input.separator, text, "got " + escaped(again.message()));
        } catch (const x3cos::EOverflow&) {
            fail("readDouble: overflow in place of the conversion error", input.separator, text, "");
        }
        return 0;
    }
    if (!inRange)
        fail(parsed ? "read a value beyond the extended range" : "read an invalid text", input.separator, text,
             "got " + x3cos::test::hexOf(value));
    if (!sameBytes(&value, &expected, 10))
        fail("wrong value", input.separator, text,
             "got " + x3cos::test::hexOf(value) + ", MPFR " + x3cos::test::hexOf(expected));

    // Stored as a double: rounded once more, or "Floating point overflow";
    // by narrowToDouble() and by readDouble() in one call.
    auto dbl = x3cos::test::MpfrFormat::binary64();
    const bool fits = dbl.fromLongDouble(value);
    const double want = mpfr_get_d(dbl.get(), MPFR_RNDN);
    const auto check = [&](const char* how, auto store) {
        try {
            const double stored = store();
            if (!fits || !sameBytes(&stored, &want, sizeof stored))
                fail("wrong double", input.separator, text, std::string(how) + " " + x3cos::test::hexOf(value));
        } catch (const x3cos::EOverflow& error) {
            if (fits || std::strcmp(error.what(), "Floating point overflow") != 0)
                fail("wrong overflow", input.separator, text,
                     std::string(how) + " " + x3cos::test::hexOf(value) + " " + error.what());
        }
    };
    check("narrowToDouble", [&] { return x3cos::narrowToDouble(x3cos::test::extendedOf(value)); });
    check("readDouble", [&] { return reader.readDouble(text); });
    return 0;
}
