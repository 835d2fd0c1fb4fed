// SPDX-License-Identifier: MIT
// Checks reading, storing and writing against MPFR, which is set up as the
// x86 extended format (64-bit precision, exponents down to the subnormal
// 2^-16445) or as a double, and rounds exactly. Fixed seed, printed.

#include "decimal18.h"
#include "decimaltoextended.h"
#include "exception.h"
#include "numbertext.h"
#include "truncatedpow10.h"

#include "numbertext_oracle.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string_view>
#include <tuple>
#include <vector>
#include <string>

namespace {

using x3cos::EConvertError;
using x3cos::EOverflow;
using x3cos::NumberText;
using x3cos::test::hexOf;
using x3cos::test::MpfrFormat;
using x3cos::test::oracleWrite;
using x3cos::test::extendedOf;
using x3cos::test::longDoubleOf;

constexpr std::uint64_t kSeed = 0x5EED'C05'2024ULL;

// The text's value as MPFR reads it: the mantissa digits with the separator
// removed and the exponent moved accordingly.
struct Decimal {
    bool negative = false;
    std::string head; // digits before the separator
    std::string tail; // digits after it
    long exponent = 0;

    std::string text(char separator = '.') const
    {
        std::string s = negative ? "-" : "";
        s += head;
        s += separator;
        s += tail;
        s += 'e';
        s += std::to_string(exponent);
        return s;
    }
    std::string oracleText() const
    {
        std::string s = negative ? "-" : "";
        s += head.empty() && tail.empty() ? "0" : head + tail;
        s += 'e';
        s += std::to_string(exponent - static_cast<long>(tail.size()));
        return s;
    }
};

// Reads the text and compares with MPFR; counts mismatches into `failures`.
void checkRead(const NumberText& nt, MpfrFormat& ext, const std::string& text, const std::string& oracleText,
               int& failures)
{
    const bool inRange = ext.fromDecimal(oracleText);
    long double v = 0;
    bool threw = false;
    try {
        v = longDoubleOf(nt.read(text));
    } catch (const EConvertError&) {
        threw = true;
    }
    const bool ok = inRange ? (!threw && ext.equals(v)) : threw;
    if (!ok && ++failures <= 10) {
        ADD_FAILURE() << "read '" << (text.size() > 200 ? text.substr(0, 200) + "..." : text) << "': got "
                      << (threw ? std::string("EConvertError") : hexOf(v)) << ", MPFR "
                      << (inRange ? hexOf(ext.toLongDouble()) : std::string("overflow"));
    }
}

class Oracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::cout << "numbertext oracle seed: 0x" << std::hex << kSeed << std::dec << '\n'; }

    std::mt19937_64 m_rng{kSeed};
    NumberText m_nt;

    std::uint64_t uniform(std::uint64_t lo, std::uint64_t hi)
    {
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(m_rng);
    }
    long uniformSigned(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(m_rng); }

    // Random digits; now and then long runs of 0 or 9 around a 4/5, to
    // land near halfway points and carries.
    std::string digits(std::size_t n)
    {
        std::string s(n, '0');
        const auto style = uniform(0, 7);
        for (auto& c : s) {
            if (style == 0)
                c = uniform(0, 9) < 8 ? '9' : static_cast<char>('0' + uniform(0, 9));
            else if (style == 1)
                c = uniform(0, 9) < 8 ? '0' : static_cast<char>('0' + uniform(0, 9));
            else
                c = static_cast<char>('0' + uniform(0, 9));
        }
        return s;
    }

    Decimal randomDecimal(std::size_t maxDigits)
    {
        Decimal d;
        d.negative = uniform(0, 1) == 1;
        const auto n = static_cast<std::size_t>(uniform(1, maxDigits));
        const std::string all = digits(n);
        const auto split = static_cast<std::size_t>(uniform(0, n));
        d.head = all.substr(0, split);
        d.tail = all.substr(split);
        // The leading digit's decimal exponent spread over the whole range
        // and a little beyond it on both sides.
        const long lead = uniformSigned(-4975, 4945);
        d.exponent = lead - static_cast<long>(d.head.size()) + 1;
        d.exponent = std::clamp(d.exponent, -4999L, 4999L);
        return d;
    }
};

TEST_F(Oracle, MpfrIsSetUpAsTheExtendedFormat)
{
    auto ext = MpfrFormat::extended();
    ASSERT_TRUE(ext.fromDecimal("1e-5000"));
    EXPECT_TRUE(ext.equals(0.0L));
    // 2^-16445; just below and just above half of it
    ASSERT_TRUE(ext.fromLongDouble(x3cos::test::kExtendedTrueMin));
    EXPECT_TRUE(ext.equals(x3cos::test::kExtendedTrueMin));
    EXPECT_TRUE(ext.fromDecimal("1.8225997659412373012e-4951")); // 2^-16446 below
    EXPECT_TRUE(ext.equals(0.0L));
    EXPECT_TRUE(ext.fromDecimal("1.8225997659412373013e-4951")); // just above
    EXPECT_TRUE(ext.equals(x3cos::test::kExtendedTrueMin));
    ASSERT_TRUE(ext.fromLongDouble(x3cos::test::kExtendedMax));
    EXPECT_TRUE(ext.equals(x3cos::test::kExtendedMax));
    EXPECT_FALSE(ext.fromDecimal("1.2e4932"));
    ASSERT_TRUE(ext.fromDecimal("1.18e4932"));
    // subnormal values keep fewer bits
    ASSERT_TRUE(ext.fromDecimal("5e-4951"));
    EXPECT_TRUE(ext.equals(x3cos::test::kExtendedTrueMin));
}

// Random texts: short and long mantissas, exponents across the whole range.
TEST_F(Oracle, ReadRandomTexts)
{
    auto ext = MpfrFormat::extended();
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    for (; count < 1000000; ++count) {
        Decimal d = randomDecimal(count % 4 == 0 ? 40 : 19);
        if (count % 8 == 1) // near 1: the x87 fast path
            d.exponent = uniformSigned(-30, 30) - static_cast<long>(d.head.size());
        checkRead(m_nt, ext, d.text(), d.oracleText(), failures);
    }
    for (int i = 0; i < 300; ++i, ++count) {
        Decimal d = randomDecimal(i < 20 ? 13000 : 3000);
        checkRead(m_nt, ext, d.text(), d.oracleText(), failures);
    }
    EXPECT_EQ(failures, 0);
    std::cout << count << " texts in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

// Decimals on, just below and just above halfway points between adjacent
// extended values, anywhere in the range: the rounding that the fast path
// cannot decide and leaves to the exact one.
TEST_F(Oracle, ReadHalfwayPoints)
{
    std::vector<std::pair<std::string, std::string>> cases; // text, oracle text
    mpfr_t mid, part;
    mpfr_init2(mid, 66);
    mpfr_init2(part, 66);
    for (int i = 0; i < 3000; ++i) {
        // a random extended value h * 2^e, then (2h + 1) * 2^(e - 1)
        const long e = i < 2500 ? uniformSigned(-1100, 1000) : uniformSigned(-16445, 16320);
        std::uint64_t h = uniform(0, ~std::uint64_t{0}) | (e > -16445 ? std::uint64_t{1} << 63 : 0);
        if (i % 10 == 0)
            h |= 0x7FFF'FFFF'FFFF'FFFFULL; // all ones: the halfway point carries
        mpfr_set_uj_2exp(mid, h, e, MPFR_RNDN); // _uj: a long may be 32 bits
        mpfr_set_ui_2exp(part, 1, e - 1, MPFR_RNDN);
        mpfr_add(mid, mid, part, MPFR_RNDN); // exact in 66 bits
        // its exact decimal expansion (binary fractions end in finitely many digits)
        const double digitsNeeded = e < 0 ? 25 + 0.7 * static_cast<double>(-e) : 25 + 0.302 * static_cast<double>(e + 65);
        mpfr_exp_t dexp = 0;
        char* s = mpfr_get_str(nullptr, &dexp, 10, static_cast<std::size_t>(digitsNeeded), mid, MPFR_RNDN);
        std::string exact(s);
        mpfr_free_str(s);
        exact.erase(exact.find_last_not_of('0') + 1);
        const long exp10 = static_cast<long>(dexp) - static_cast<long>(exact.size());
        std::string below = exact;
        below.back() = static_cast<char>(below.back() - 1);
        below += "999";
        const std::string above = exact + "001";
        for (const auto& [digits, shift] : {std::pair{exact, 0L}, {below, 3L}, {above, 3L}}) {
            const long x = exp10 - shift;
            Decimal d;
            d.negative = i % 2 == 1;
            if (x >= -4999 && x <= 4999) {
                d.head = digits;
                d.exponent = x;
            } else { // as "0.ddd...e<x + n>" when the exponent would not fit the text
                d.tail = digits;
                d.exponent = x + static_cast<long>(digits.size());
            }
            cases.emplace_back(d.text(), d.oracleText());
        }
    }
    mpfr_clear(part);
    mpfr_clear(mid);
    auto ext = MpfrFormat::extended();
    int failures = 0;
    for (const auto& [text, oracleText] : cases)
        checkRead(m_nt, ext, text, oracleText, failures);
    EXPECT_EQ(failures, 0);
}

// The exact path on its own, against MPFR, for random short and long inputs.
TEST_F(Oracle, ExactReadingPath)
{
    auto ext = MpfrFormat::extended();
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        Decimal d = randomDecimal(i % 2 == 0 ? 19 : 60);
        if (i % 4 == 1)
            d.exponent = uniformSigned(-400, 400) - static_cast<long>(d.head.size());
        const bool inRange = ext.fromDecimal(d.oracleText());
        const auto r = x3cos::detail::decimalToExtendedExact(
            d.head + d.tail, d.exponent - static_cast<long>(d.tail.size()), d.negative);
        const bool ok = inRange ? !r.overflow && ext.equals(longDoubleOf(r.value)) : r.overflow;
        if (!ok && ++failures <= 10)
            ADD_FAILURE() << d.oracleText() << ": exact path " << (r.overflow ? "overflow" : hexOf(longDoubleOf(r.value)));
    }
    EXPECT_EQ(failures, 0);
}

// The limits of the double and extended formats, and the decimals on and
// around their rounding boundaries; narrowToDouble and readDouble against
// MPFR as a double.
TEST_F(Oracle, LimitsAndBoundaries)
{
    int failures = 0;
    std::vector<std::string> texts = {
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9406564584124654e-324",
        "4.9406564584124655e-324", "7.4109846876186981e-324", "7.4109846876186982e-324",
        "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
        "2.225073858507201136057409796709131975934819546351645648e-308",
        "1.18973149535723176502e4932", "1.18973149535723176505e4932", "1.18973149535723176506e4932",
        "1.189731495357231765085759326628007e4932", "1.189731495357231765085759326628008e4932",
        "3.36210314311209350626e-4932", "3.36210314311209350625e-4932",
        "3.64519953188247460253e-4951", "3.6451995318824746025e-4951", "1.82259976594123730126e-4951",
        "1.8225997659412373012e-4951", "1.8225997659412373013e-4951", "5.4677992978237119038e-4951",
        "5.4677992978237119039e-4951",
    };
    // exact halfway points as decimals, on, above and below: 2^-1075 and
    // 3 * 2^-1075 (double subnormals), 2^-16446 and 3 * 2^-16446 (extended
    // subnormals), (2^54 - 1) * 2^970 (DBL_MAX + half an ulp), (2^65 - 1) *
    // 2^-16446 (between the largest subnormal and the smallest normal
    // extended value: ties to even go up) and (2^65 - 1) * 2^16319 (beyond
    // LDBL_MAX)
    mpfr_t x;
    mpfr_init2(x, 66);
    using U64 = std::uint64_t; // not unsigned long, which may have 32 bits
    const U64 all65 = ~U64{0}; // 2^64 - 1: times 2 plus 1 below
    for (const auto& [mul, e2, twice] : {std::tuple{U64{1}, -1075L, false}, {U64{3}, -1075L, false},
                                         {U64{1}, -16446L, false}, {U64{3}, -16446L, false},
                                         {(U64{1} << 54) - 1, 970L, false}, {all65, -16446L, true},
                                         {all65, 16319L, true}}) {
        mpfr_set_uj_2exp(x, mul, e2, MPFR_RNDN);
        if (twice) { // (2 * mul + 1) * 2^e2
            mpfr_mul_2ui(x, x, 1, MPFR_RNDN);
            mpfr_t one;
            mpfr_init2(one, 8);
            mpfr_set_ui_2exp(one, 1, e2, MPFR_RNDN);
            mpfr_add(x, x, one, MPFR_RNDN);
            mpfr_clear(one);
        }
        mpfr_exp_t dexp = 0;
        char* s = mpfr_get_str(nullptr, &dexp, 10, 11600, x, MPFR_RNDN);
        std::string exact(s);
        mpfr_free_str(s);
        exact.erase(exact.find_last_not_of('0') + 1);
        const std::string e = "e" + std::to_string(static_cast<long>(dexp));
        std::string below = exact;
        below.back() = static_cast<char>(below.back() - 1);
        texts.push_back("0." + exact + e);
        texts.push_back("0." + exact + "0000000001" + e);
        texts.push_back("0." + below + "99999" + e);
        // pasted: 20000 more digits
        texts.push_back("0." + exact + std::string(20000, '0') + e);
        texts.push_back("0." + exact + std::string(20000, '0') + "1" + e);
        texts.push_back("0." + below + std::string(20000, '9') + e);
    }
    mpfr_clear(x);

    for (const auto& t : texts) {
        for (const bool negative : {false, true}) {
            const std::string text = (negative ? "-" : "") + t;
            {
                auto ext = MpfrFormat::extended();
                checkRead(m_nt, ext, text, text, failures);
            }
            long double v = 0;
            try {
                v = longDoubleOf(m_nt.read(text));
            } catch (const EConvertError&) {
                // beyond the extended range: readDouble refuses it the same way
                const char* got = "no error";
                try {
                    (void)m_nt.readDouble(text);
                } catch (const EConvertError&) {
                    got = nullptr;
                } catch (const EOverflow&) {
                    got = "EOverflow";
                }
                if (got != nullptr && ++failures <= 10)
                    ADD_FAILURE() << "readDouble(" << text.substr(0, 60) << "): " << got;
                continue;
            }
            auto dbl = MpfrFormat::binary64();
            const bool inRange = dbl.fromLongDouble(v);
            bool overflow = false;
            double d = 0;
            try {
                d = x3cos::narrowToDouble(extendedOf(v));
            } catch (const EOverflow& e) {
                overflow = true;
                EXPECT_STREQ(e.what(), "Floating point overflow");
            }
            const bool ok = inRange ? (!overflow && dbl.equals(d)) : overflow;
            if (!ok && ++failures <= 10)
                ADD_FAILURE() << "narrowToDouble(" << text.substr(0, 60) << ")";
            // The same in one call.
            bool directOverflow = false;
            double direct = 0;
            try {
                direct = m_nt.readDouble(text);
            } catch (const EOverflow&) {
                directOverflow = true;
            }
            const bool same = inRange ? (!directOverflow && dbl.equals(direct)) : directOverflow;
            if (!same && ++failures <= 10)
                ADD_FAILURE() << "readDouble(" << text.substr(0, 60) << ")";
        }
    }
    EXPECT_EQ(failures, 0);
}

// The truncated powers of ten: low by at least 0 and less than 3 units in
// their last place, for every exponent the table serves.
TEST_F(Oracle, PowersOfTenTable)
{
    mpfr_t exact, m, low;
    mpfr_init2(exact, 320);
    mpfr_init2(m, 128);
    mpfr_init2(low, 64);
    int served = 0;
    for (std::int64_t n = -5100; n <= 5100; ++n) {
        std::uint64_t hi = 0, lo = 0;
        int e = 0;
        if (!x3cos::detail::power10(n, hi, lo, e))
            continue;
        ++served;
        mpfr_set_ui(exact, 10, MPFR_RNDN);
        mpfr_pow_si(exact, exact, static_cast<long>(n), MPFR_RNDN);
        mpfr_mul_2si(exact, exact, -e, MPFR_RNDN);
        // hi * 2^64 + lo, exact in 128 bits (the _uj forms: a long may have 32)
        mpfr_set_uj_2exp(m, hi, 64, MPFR_RNDN);
        mpfr_set_uj(low, lo, MPFR_RNDN);
        mpfr_add(m, m, low, MPFR_RNDN);
        ASSERT_GE(hi, std::uint64_t{1} << 63) << n;
        mpfr_sub(exact, exact, m, MPFR_RNDN); // the part below the last place
        ASSERT_GT(mpfr_cmp_d(exact, -0x1p-100), 0) << n;
        ASSERT_LT(mpfr_cmp_ui(exact, 3), 0) << n;
    }
    mpfr_clear(low);
    mpfr_clear(m);
    mpfr_clear(exact);
    EXPECT_GE(served, 4970 + 4933 + 1); // every exponent reading and writing can ask for
    std::uint64_t hi = 0, lo = 0;
    int e = 0;
    EXPECT_TRUE(x3cos::detail::power10(-4970, hi, lo, e));
    EXPECT_TRUE(x3cos::detail::power10(4933, hi, lo, e));
}

// The table-based reading path either declines or rounds correctly; the x87
// one-operation path (|k| <= 27) is the reference here, and the exact
// halfway points w * 10^k (w odd, w * 5^k of 65 bits) must be declined or
// rounded to even.
TEST_F(Oracle, FastReadingPathDeclinesWhatItCannotDecide)
{
    auto ext = MpfrFormat::extended();
    int failures = 0;
    int declined = 0;
    for (int i = 0; i < 100000; ++i) {
        const int k = static_cast<int>(uniformSigned(-27, 27));
        std::uint64_t w = uniform(1, ~std::uint64_t{0} >> uniform(0, 63));
        if (i % 2 == 0 && k >= 1) { // a halfway point: odd w with w * 5^k in [2^64, 2^65)
            long double five = 1;
            for (int j = 0; j < k && j < 27; ++j)
                five *= 5;
            if (k <= 27 && five < 0x1p65L) {
                const long double lo = 0x1p64L / five;
                w = static_cast<std::uint64_t>(lo) + uniform(1, 1000);
                w |= 1;
            }
        }
        x3cos::detail::ReadResult r;
        if (!x3cos::detail::decimalToExtendedFast(w, k, false, r)) {
            ++declined;
            continue;
        }
        ext.fromDecimal(std::to_string(w) + "e" + std::to_string(k));
        if ((r.overflow || !ext.equals(longDoubleOf(r.value))) && ++failures <= 10)
            ADD_FAILURE() << w << "e" << k << ": got " << hexOf(longDoubleOf(r.value));
    }
    // 128-bit mantissas of up to 38 digits, exponents across the range
    for (int i = 0; i < 100000; ++i) {
        const std::string w = std::to_string(uniform(1, 9)) + digits(static_cast<std::size_t>(uniform(0, 37)));
        x3cos::UInt128 n = 0;
        for (const char c : w)
            n = n * 10 + static_cast<unsigned>(c - '0');
        const long k = uniformSigned(-4990, 4940);
        x3cos::detail::ReadResult r;
        if (!x3cos::detail::decimalToExtendedFast(n, k, i % 2 == 1, r)) {
            ++declined;
            continue;
        }
        const std::string text = (i % 2 == 1 ? "-" : "") + w + "e" + std::to_string(k);
        const bool inRange = ext.fromDecimal(text);
        const bool ok = inRange ? !r.overflow && ext.equals(longDoubleOf(r.value)) : r.overflow;
        if (!ok && ++failures <= 10)
            ADD_FAILURE() << text << ": got " << (r.overflow ? "overflow" : hexOf(longDoubleOf(r.value)));
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(declined, 0);
}

// The one-product step for 64-bit mantissas: where it answers, the MPFR
// value; it answers exactly where the 128-bit table path does (both read
// the same truncated power), and declines the exact halfway points w * 10^k
// it cannot tell from their neighbours.
TEST_F(Oracle, OneProductStepAgreesWithTheTablePath)
{
    auto ext = MpfrFormat::extended();
    int failures = 0;
    int declined = 0;
    for (int i = 0; i < 200000; ++i) {
        const long k = i % 3 == 0 ? uniformSigned(-30, 30) : uniformSigned(-365, 335);
        std::uint64_t w = uniform(1, ~std::uint64_t{0} >> uniform(0, 63));
        if (i % 4 == 1 && k >= 1 && k <= 27) { // near a halfway point: w * 5^k just above 2^64
            long double five = 1;
            for (long j = 0; j < k; ++j)
                five *= 5;
            if (five < 0x1p64L)
                w = (static_cast<std::uint64_t>(0x1p64L / five) + uniform(1, 1000)) | 1;
        }
        const x3cos::detail::NormalParts parts = x3cos::detail::decimalToNormalFast(w, k);
        x3cos::detail::ReadResult table;
        const bool tableDecided = x3cos::detail::decimalToExtendedFast(w, k, false, table);
        if (parts.h == 0) {
            ++declined;
            if (tableDecided && k >= -360 && k <= 330 && ++failures <= 10)
                ADD_FAILURE() << w << "e" << k << ": declined, the table path decides";
            continue;
        }
        if ((parts.h >> 63) == 0 && ++failures <= 10)
            ADD_FAILURE() << w << "e" << k << ": not normalized";
        const x3cos::Extended value = x3cos::detail::fromBits(
            {parts.h, static_cast<std::uint16_t>(parts.e + 63 + 16383)});
        ext.fromDecimal(std::to_string(w) + "e" + std::to_string(k));
        if (!ext.equals(longDoubleOf(value)) && ++failures <= 10)
            ADD_FAILURE() << w << "e" << k << ": got " << hexOf(longDoubleOf(value));
        if ((!tableDecided || !x3cos::detail::sameBits(table.value, value)) && ++failures <= 10)
            ADD_FAILURE() << w << "e" << k << ": the table path differs";
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(declined, 0);
}

// narrowToDouble of random extended values near the double range's edges.
// ---------------------------------------------------------------------------
// readDouble() against MPFR: the text rounded to the extended format, then
// that to a double (twice rounded, each time to nearest-even).

// A text of w with j digits after the separator: "ddd<sep>ddd", "0<sep>00ddd",
// or now and then "w e-j" or a leading sign and spaces.
std::string decimalText(std::uint64_t w, int j, std::string_view separator, bool negative, int style)
{
    std::string digits = std::to_string(w);
    std::string s = negative ? "-" : "";
    if (style % 5 == 4) {
        s += digits + "e-" + std::to_string(j);
    } else {
        if (digits.size() <= static_cast<std::size_t>(j))
            digits.insert(0, static_cast<std::size_t>(j) + 1 - digits.size(), '0');
        s += digits.substr(0, digits.size() - static_cast<std::size_t>(j));
        s += separator;
        s += digits.substr(digits.size() - static_cast<std::size_t>(j));
    }
    if (style % 7 == 6)
        s = "  " + s + " ";
    return s;
}

// The double readDouble() must give for w * 10^k, from MPFR; `once` the
// double rounded once from the exact value, where that differs.
double oracleDouble(std::uint64_t w, long k, bool negative, bool& roundedOnceDiffers)
{
    const std::string text = (negative ? "-" : "") + std::to_string(w) + "e" + std::to_string(k);
    long double extended = 0;
    {
        auto ext = MpfrFormat::extended();
        EXPECT_TRUE(ext.fromDecimal(text));
        extended = ext.toLongDouble();
    }
    auto dbl = MpfrFormat::binary64();
    EXPECT_TRUE(dbl.fromLongDouble(extended));
    const double twice = static_cast<double>(dbl.toLongDouble());
    EXPECT_TRUE(dbl.fromDecimal(text));
    roundedOnceDiffers = static_cast<double>(dbl.toLongDouble()) != twice;
    return twice;
}

// x^-1 modulo an odd m (m < 2^62).
std::uint64_t inverseModulo(std::uint64_t x, std::uint64_t m)
{
    std::int64_t r0 = static_cast<std::int64_t>(m), r1 = static_cast<std::int64_t>(x % m);
    std::int64_t t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int64_t q = r0 / r1;
        std::tie(r0, r1) = std::pair{r1, r0 - q * r1};
        std::tie(t0, t1) = std::pair{t1, t0 - q * t1};
    }
    return static_cast<std::uint64_t>(t0 < 0 ? t0 + static_cast<std::int64_t>(m) : t0);
}

struct ReadDoubleCase {
    std::uint64_t w;
    int j; // the value is w / 10^j
    bool negative;
    int style;
};

// w / 10^j (w <= 2^53, 1 <= j <= 18, and a few of 19 and 20) next to a
// halfway point between two doubles: on it, and off it by a few units of
// the double's last place times 2^-15 .. 2^-10 (so within half a unit of the
// extended format's last place, 2^-12, and just beyond), and now and then
// at the top of a binade, below a power of two. For the
// double of last place 2^-s, w * 2^s / 10^j = n + f with f the place in the
// unit; in lowest terms w * a / b, so w = t * a^-1 (mod b) for f = t / b.
std::vector<ReadDoubleCase> nearHalfwayCases(std::mt19937_64& rng)
{
    __extension__ typedef unsigned __int128 U128; // GCC and Clang
    const auto uniform = [&rng](std::uint64_t lo, std::uint64_t hi) {
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
    };
    constexpr std::uint64_t kTwo53 = std::uint64_t{1} << 53;
    std::vector<ReadDoubleCase> cases;
    for (int round = 0; round < 400; ++round) {
        for (int j = 1; j <= 20; ++j) {
            if (j > 18 && round % 8 != 0)
                continue;
            U128 tenJ = 1;
            for (int i = 0; i < j; ++i)
                tenJ *= 10;
            const int log2Ten = static_cast<int>(std::ceil(j * 3.3219280948873623));
            const int s = static_cast<int>(uniform(static_cast<std::uint64_t>(log2Ten - 1),
                                                   static_cast<std::uint64_t>(log2Ten + 51)));
            // w for doubles of last place 2^-s: 10^j 2^(52-s) <= w < 10^j 2^(53-s)
            const U128 lo = ((tenJ << 52) + (U128{1} << s) - 1) >> s;
            const U128 top = ((tenJ << 53) + (U128{1} << s) - 1) >> s; // the first w beyond
            const std::uint64_t hi = static_cast<std::uint64_t>(std::min<U128>(top - 1, kTwo53));
            if (lo > hi || lo == 0)
                continue;
            const int twos = std::min(s, j);
            const U128 a = U128{1} << (s - twos);
            const U128 b = tenJ >> twos; // odd unless a = 1
            if (b >> 62 != 0) // 10^19, 10^20 with few twos: a and b too wide here
                continue;
            const auto b64 = static_cast<std::uint64_t>(b);
            const std::uint64_t aInverse = b64 == 1 ? 0 : inverseModulo(static_cast<std::uint64_t>(a % b), b64);
            const int scale = static_cast<int>(uniform(10, 15));
            const auto offset = static_cast<std::int64_t>(b64 >> scale) * static_cast<std::int64_t>(uniform(0, 4))
                              + static_cast<std::int64_t>(uniform(0, 2)) - 1;
            for (const std::int64_t d : {std::int64_t{0}, offset, -offset}) {
                const std::int64_t t = static_cast<std::int64_t>(b64 / 2) + d;
                if (t < 0 || t >= static_cast<std::int64_t>(b64))
                    continue;
                const auto w0 = static_cast<std::uint64_t>(U128{static_cast<std::uint64_t>(t)} * aInverse % b64);
                if (w0 > hi)
                    continue;
                // w = w0 + c b in [lo, hi]; at the top of the range now and then
                const std::uint64_t cMin = lo > w0 ? static_cast<std::uint64_t>((lo - w0 + b - 1) / b) : 0;
                const std::uint64_t cMax = (hi - w0) / b64;
                if (cMin > cMax)
                    continue;
                const std::uint64_t c = round % 4 == 0 ? cMax : uniform(cMin, cMax);
                const ReadDoubleCase one{w0 + c * b64, j, round % 3 == 0, static_cast<int>(uniform(0, 34))};
                cases.push_back(one);
            }
        }
    }
    return cases;
}

// Every case read with the separators '.', ',', '?' and the middle dot
// (two bytes in UTF-8); counts the cases where rounding once would differ.
void checkReadDouble(const std::vector<ReadDoubleCase>& cases, int& failures, int& roundedOnceDiffers)
{
    std::vector<double> expected;
    for (const auto& c : cases) {
        bool differs = false;
        expected.push_back(oracleDouble(c.w, -c.j, c.negative, differs));
        roundedOnceDiffers += differs ? 1 : 0;
    }
    for (const char32_t separator : {U'.', U',', U'?', U'\u00B7'}) {
        const NumberText nt(separator);
        const std::string separatorText = separator == U'\u00B7' ? "\xC2\xB7" : std::string(1, static_cast<char>(separator));
        for (std::size_t i = 0; i != cases.size(); ++i) {
            const auto& c = cases[i];
            const std::string text = decimalText(c.w, c.j, separatorText, c.negative, c.style);
            double got = 0;
            bool threw = false;
            try {
                got = nt.readDouble(text);
            } catch (const std::exception&) {
                threw = true;
            }
            if ((threw || std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected[i]))
                && ++failures <= 10)
                ADD_FAILURE() << "readDouble('" << text << "'): got " << (threw ? "an exception" : hexOf(got))
                              << ", MPFR " << hexOf(expected[i]);
        }
    }
}

// Texts near the halfway points between doubles, where the extended value
// can be the halfway point itself and the double then goes to even, away
// from the double nearest to the text.
TEST_F(Oracle, ReadDoubleNearHalfwayPointsOfDoubles)
{
    const auto cases = nearHalfwayCases(m_rng);
    int failures = 0;
    int roundedOnceDiffers = 0;
    checkReadDouble(cases, failures, roundedOnceDiffers);
    EXPECT_EQ(failures, 0);
    // the cases reach the texts whose two roundings differ from one
    EXPECT_GE(roundedOnceDiffers, 100) << "of " << cases.size();
    std::cout << cases.size() << " texts near halfway points, " << roundedOnceDiffers
              << " of them rounded twice to another double than once\n";
}

// Texts of w * 10^k with w < 2^64 and small k, as products of 64 bits and
// beyond: integers next to the double's halfway points (2^53 + 1, ...),
// random ones of 1 to 20 digits, with and without exponents.
TEST_F(Oracle, ReadDoubleProductsAndShortTexts)
{
    int failures = 0;
    const NumberText nt;
    std::vector<std::pair<std::uint64_t, long>> values; // w, k
    for (const std::uint64_t w : {std::uint64_t{9007199254740993}, std::uint64_t{9007199254740995},
                                  std::uint64_t{18014398509481986}, std::uint64_t{18446744073709550592u},
                                  std::uint64_t{18446744073709551615u}, std::uint64_t{9223372036854775807}})
        for (const long k : {0L, 1L, -1L, 2L, -19L, -20L})
            values.emplace_back(w, k);
    for (int i = 0; i < 30000; ++i) {
        const auto count = static_cast<int>(uniform(1, 20));
        std::uint64_t w = 0;
        for (int d = 0; d < count; ++d)
            w = w * 10 + uniform(0, 9);
        if (w == 0)
            w = 1;
        // a tie of the double's rounding in 64 bits now and then: an odd
        // number of 54 bits times 2^t, written as w' * 10^k
        if (i % 5 == 0) {
            const auto k = static_cast<long>(uniform(0, 10));
            const std::uint64_t fives = static_cast<std::uint64_t>(std::pow(5.0, static_cast<double>(k)));
            std::uint64_t odd = (uniform(std::uint64_t{1} << 53, (std::uint64_t{1} << 54) - 1) / fives) | 1;
            while (odd % 5 == 0)
                odd += 2;
            const std::uint64_t product = odd * fives; // below 2^54
            if (product >> 53 == 1) {
                values.emplace_back(product << uniform(0, 10), 0L); // integers up to 2^64
                // odd * 2^(t - k) * 10^k = product * 2^t
                values.emplace_back(odd << (uniform(static_cast<std::uint64_t>(k), 10) - static_cast<std::uint64_t>(k)), k);
            }
            continue;
        }
        values.emplace_back(w, static_cast<long>(uniform(0, 50)) - 25);
    }
    for (const auto& [w, k] : values) {
        for (const bool negative : {false, true}) {
            bool differs = false;
            const double expected = oracleDouble(w, k, negative, differs);
            const std::string text = (negative ? "-" : "") + std::to_string(w) + "E" + std::to_string(k);
            double got = 0;
            try {
                got = nt.readDouble(text);
            } catch (const std::exception&) {
                got = std::numeric_limits<double>::quiet_NaN();
            }
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected) && ++failures <= 10)
                ADD_FAILURE() << "readDouble('" << text << "'): got " << hexOf(got) << ", MPFR " << hexOf(expected);
        }
    }
    EXPECT_EQ(failures, 0);
}

// The same texts near halfway points with the double unit (and the x87 unit)
// set to each rounding direction: readDouble() keeps to its definition.
TEST_F(Oracle, ReadDoubleWhateverTheRoundingDirection)
{
    const auto cases = nearHalfwayCases(m_rng);
    std::vector<double> expected;
    for (const auto& c : cases) {
        bool differs = false;
        expected.push_back(oracleDouble(c.w, -c.j, c.negative, differs));
    }
    const NumberText nt;
    for (const int direction : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::vector<double> got(cases.size());
        const int saved = std::fegetround();
        std::fesetround(direction);
        for (std::size_t i = 0; i != cases.size(); ++i)
            got[i] = nt.readDouble(decimalText(cases[i].w, cases[i].j, ".", cases[i].negative, cases[i].style));
        std::fesetround(saved);
        int failures = 0;
        for (std::size_t i = 0; i != cases.size(); ++i) {
            if (std::bit_cast<std::uint64_t>(got[i]) != std::bit_cast<std::uint64_t>(expected[i]) && ++failures <= 10)
                ADD_FAILURE() << "rounding " << direction << ": readDouble('"
                              << decimalText(cases[i].w, cases[i].j, ".", cases[i].negative, cases[i].style)
                              << "'): got " << hexOf(got[i]) << ", MPFR " << hexOf(expected[i]);
        }
        EXPECT_EQ(failures, 0) << "rounding " << direction;
    }
}

// w * 10^k rounded to the extended format and then to a double, from MPFR,
// and whether rounding once would give another double; infinite beyond the
// double range.
double twiceRounded(const std::string& digits, long k, bool negative, bool& roundedOnceDiffers)
{
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(k);
    long double extended = 0;
    {
        auto ext = MpfrFormat::extended();
        EXPECT_TRUE(ext.fromDecimal(text)) << text;
        extended = ext.toLongDouble();
    }
    auto dbl = MpfrFormat::binary64();
    const double twice = dbl.fromLongDouble(extended) ? static_cast<double>(dbl.toLongDouble())
                                                      : (negative ? -HUGE_VAL : HUGE_VAL);
    const double once = dbl.fromDecimal(text) ? static_cast<double>(dbl.toLongDouble())
                                              : (negative ? -HUGE_VAL : HUGE_VAL);
    roundedOnceDiffers = std::bit_cast<std::uint64_t>(once) != std::bit_cast<std::uint64_t>(twice);
    return twice;
}

double twiceRounded(std::uint64_t w, long k, bool negative, bool& roundedOnceDiffers)
{
    return twiceRounded(std::to_string(w), k, negative, roundedOnceDiffers);
}

struct ProductCase {
    std::uint64_t w;
    long k; // the value is w * 10^k
    bool negative;
};

// 16 to 19 significant digits next to the halfway points between doubles
// all over the double range (its ends too, where the next double is
// subnormal or infinite), and next to the two extended values half a unit
// of the extended format's last place either side of such a point (from
// which the first rounding goes to the point itself, their last bit being
// even): MPFR's decimals of those points rounded down, up and to nearest,
// so on both sides. Most have exponents far beyond the exact powers.
std::vector<ProductCase> nearHalfwayProducts(std::mt19937_64& rng)
{
    const auto uniform = [&rng](std::uint64_t lo, std::uint64_t hi) {
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
    };
    constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
    x3cos::test::Mpfr point(160);
    std::vector<ProductCase> cases;
    for (int round = 0; round < 6000; ++round) {
        // doubles m * 2^e, 2^52 <= m < 2^53; their halfway point (2m + 1) * 2^(e - 1)
        long e = static_cast<long>(uniform(0, 971 + 1074)) - 1074;
        if (round % 10 == 1)
            e = -1074 + static_cast<long>(uniform(0, 3)); // the smallest normal doubles
        else if (round % 10 == 2)
            e = 971 - static_cast<long>(uniform(0, 3)); // the largest
        std::uint64_t m = uniform(kTwo52, 2 * kTwo52 - 1);
        if (round % 16 == 3)
            m = 2 * kTwo52 - 1; // the top of a binade: the point rounds up to a power of two
        else if (round % 16 == 5)
            m = kTwo52;
        // (2m + 1) * 2^11 +- 1 in units of 2^(e - 12), half the extended last place there
        const int side = round % 3 - 1;
        mpfr_set_uj(point.get(), 2 * m + 1, MPFR_RNDN);
        mpfr_mul_2ui(point.get(), point.get(), 11, MPFR_RNDN);
        if (side > 0)
            mpfr_add_ui(point.get(), point.get(), 1, MPFR_RNDN);
        else if (side < 0)
            mpfr_sub_ui(point.get(), point.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(point.get(), point.get(), e - 12, MPFR_RNDN);
        const auto digitCount = static_cast<std::size_t>(uniform(16, 19));
        for (const mpfr_rnd_t direction : {MPFR_RNDD, MPFR_RNDU, MPFR_RNDN}) {
            char buffer[32];
            mpfr_exp_t exponent = 0;
            mpfr_get_str(buffer, &exponent, 10, digitCount, point.get(), direction);
            const std::uint64_t w = std::strtoull(buffer, nullptr, 10);
            cases.push_back({w, static_cast<long>(exponent) - static_cast<long>(digitCount), round % 4 == 0});
        }
    }
    // And those extended midpoints themselves, exact in 19 digits: N * 2^j
    // with N = (2m + 1) * 2^11 +- 1 a multiple of 5^j is (N / 5^j) * 10^j.
    __extension__ typedef unsigned __int128 U128; // GCC and Clang
    for (int round = 0; round < 400; ++round) {
        const int j = 1 + round % 8;
        std::uint64_t fivePower = 1;
        for (int i = 0; i < j; ++i)
            fivePower *= 5;
        const int side = round % 2 == 0 ? 1 : -1;
        // (2m + 1) * 2048 = -side (mod 5^j)
        const std::uint64_t inverse = inverseModulo(2048 % fivePower, fivePower);
        const std::uint64_t r = side > 0 ? (fivePower - inverse) % fivePower : inverse;
        std::uint64_t odd = r + fivePower * (uniform(kTwo52, 2 * kTwo52 - 1) * 2 / fivePower);
        if (odd % 2 == 0)
            odd += fivePower;
        if (odd < 2 * kTwo52 + 1 || odd >= 4 * kTwo52)
            continue;
        const U128 n = U128{odd} * 2048 + static_cast<U128>(static_cast<std::int64_t>(side));
        cases.push_back({static_cast<std::uint64_t>(n / fivePower), static_cast<long>(j), round % 3 == 0});
    }
    return cases;
}

// w * 10^k as a text: its digits with the separator at a random place (or
// none) and the exponent moved accordingly, now and then with spaces.
std::string productText(const ProductCase& c, std::string_view separator, std::uint64_t style)
{
    const std::string digits = std::to_string(c.w);
    const std::size_t split = style % (digits.size() + 2);
    std::string s = c.negative ? "-" : "";
    long exponent = c.k;
    if (split > digits.size()) {
        s += digits;
    } else {
        s += digits.substr(0, split);
        s += separator;
        s += digits.substr(split);
        exponent += static_cast<long>(digits.size() - split);
    }
    s += style % 2 == 0 ? "e" : "E";
    s += std::to_string(exponent);
    if (style % 7 == 6)
        s = "  " + s + " ";
    return s;
}

// Those texts read with the separators '.', ',', '?' and the middle dot (two
// bytes in UTF-8): the double rounded twice, or EOverflow beyond the range.
TEST_F(Oracle, ReadDoubleNearHalfwayPointsAcrossTheRange)
{
    const auto cases = nearHalfwayProducts(m_rng);
    std::vector<double> expected;
    int roundedOnceDiffers = 0;
    for (const auto& c : cases) {
        bool differs = false;
        expected.push_back(twiceRounded(c.w, c.k, c.negative, differs));
        roundedOnceDiffers += differs ? 1 : 0;
    }
    int failures = 0;
    for (const char32_t separator : {U'.', U',', U'?', U'\u00B7'}) {
        const NumberText nt(separator);
        const std::string separatorText = separator == U'\u00B7' ? "\xC2\xB7" : std::string(1, static_cast<char>(separator));
        for (std::size_t i = 0; i != cases.size(); ++i) {
            const std::string text = productText(cases[i], separatorText, uniform(0, 1000));
            double got = 0;
            bool overflow = false;
            try {
                got = nt.readDouble(text);
            } catch (const EOverflow&) {
                overflow = true;
            }
            const bool ok = std::isinf(expected[i])
                              ? overflow
                              : !overflow && std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected[i]);
            if (!ok && ++failures <= 10)
                ADD_FAILURE() << "readDouble('" << text << "'): got " << (overflow ? "EOverflow" : hexOf(got))
                              << ", MPFR " << hexOf(expected[i]);
        }
    }
    EXPECT_EQ(failures, 0);
    // the cases reach the texts whose two roundings differ from one
    EXPECT_GE(roundedOnceDiffers, 300) << "of " << cases.size();
    std::cout << cases.size() << " texts near halfway points across the range, " << roundedOnceDiffers
              << " of them rounded twice to another double than once\n";
}

// The double straight from the product (decimalToDoubleFast) on the same
// cases: where it decides, MPFR's double; it decides nearly all of them,
// those whose two roundings differ from one too.
TEST_F(Oracle, DoubleFromTheProductAgreesWithMpfr)
{
    const auto cases = nearHalfwayProducts(m_rng);
    int failures = 0;
    int declined = 0;
    int decidedWhereOnceDiffers = 0;
    for (const auto& c : cases) {
        bool differs = false;
        const double expected = twiceRounded(c.w, c.k, c.negative, differs);
        double got = 0;
        if (!x3cos::detail::decimalToDoubleFast(c.w, c.k, c.negative, got)) {
            ++declined;
            continue;
        }
        decidedWhereOnceDiffers += differs ? 1 : 0;
        if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected) && ++failures <= 10)
            ADD_FAILURE() << c.w << "e" << c.k << (c.negative ? " (negated)" : "") << ": got " << hexOf(got)
                          << ", MPFR " << hexOf(expected);
    }
    EXPECT_EQ(failures, 0);
    // it declines at the range's ends only (and, rarely, undecided products)
    EXPECT_LE(declined, static_cast<int>(cases.size()) / 20) << "of " << cases.size();
    EXPECT_GE(decidedWhereOnceDiffers, 300);
    // beyond the everyday powers and for w = 0 it declines
    double untouched = 1.5;
    EXPECT_FALSE(x3cos::detail::decimalToDoubleFast(1, 331, false, untouched));
    EXPECT_FALSE(x3cos::detail::decimalToDoubleFast(1, -361, false, untouched));
    EXPECT_FALSE(x3cos::detail::decimalToDoubleFast(0, 0, false, untouched));
    // subnormal doubles and values beyond the largest binade are left to the
    // other steps
    EXPECT_FALSE(x3cos::detail::decimalToDoubleFast(1, -310, false, untouched));
    EXPECT_FALSE(x3cos::detail::decimalToDoubleFast(2, 308, false, untouched));
    EXPECT_EQ(untouched, 1.5);
    // in the largest binade it decides on either side of the halfway point
    // above the largest double, 1.79769313486231580793...e308: below it the
    // largest double, above it infinity
    double d = 0;
    EXPECT_TRUE(x3cos::detail::decimalToDoubleFast(1797693134862315807, 290, false, d));
    EXPECT_EQ(d, DBL_MAX);
    EXPECT_TRUE(x3cos::detail::decimalToDoubleFast(1797693134862315808, 290, false, d));
    EXPECT_EQ(d, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(x3cos::detail::decimalToDoubleFast(1797693134862315808, 290, true, d));
    EXPECT_EQ(d, -std::numeric_limits<double>::infinity());
}

// The same texts with the double unit (and the x87 unit) set to each
// rounding direction: the reading keeps to nearest-even.
TEST_F(Oracle, ReadDoubleNearHalfwayPointsWhateverTheRoundingDirection)
{
    const auto cases = nearHalfwayProducts(m_rng);
    std::vector<double> expected;
    std::vector<std::string> texts;
    for (const auto& c : cases) {
        bool differs = false;
        expected.push_back(twiceRounded(c.w, c.k, c.negative, differs));
        texts.push_back(productText(c, ".", uniform(0, 1000)));
    }
    const NumberText nt;
    for (const int direction : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::vector<double> got(cases.size());
        std::vector<char> overflow(cases.size());
        const int saved = std::fegetround();
        std::fesetround(direction);
        for (std::size_t i = 0; i != cases.size(); ++i) {
            try {
                got[i] = nt.readDouble(texts[i]);
            } catch (const EOverflow&) {
                overflow[i] = 1;
            }
        }
        std::fesetround(saved);
        int failures = 0;
        for (std::size_t i = 0; i != cases.size(); ++i) {
            const bool ok = std::isinf(expected[i]) ? overflow[i] != 0
                                                    : overflow[i] == 0
                                                          && std::bit_cast<std::uint64_t>(got[i])
                                                                 == std::bit_cast<std::uint64_t>(expected[i]);
            if (!ok && ++failures <= 10)
                ADD_FAILURE() << "rounding " << direction << ": readDouble('" << texts[i] << "'): got "
                              << (overflow[i] != 0 ? "EOverflow" : hexOf(got[i])) << ", MPFR " << hexOf(expected[i]);
        }
        EXPECT_EQ(failures, 0) << "rounding " << direction;
    }
}

// 20 to 40 significant digits next to the halfway points between doubles
// and the extended midpoints either side of them (as above), and now and
// then next to a double itself: readDouble() from the first 19 digits where
// that decides, against MPFR.
TEST_F(Oracle, ReadDoubleLongTextsNearHalfwayPoints)
{
    constexpr std::uint64_t kTwo52 = std::uint64_t{1} << 52;
    x3cos::test::Mpfr point(200);
    int failures = 0;
    int roundedOnceDiffers = 0;
    int count = 0;
    for (int round = 0; round < 3000; ++round) {
        const long e = static_cast<long>(uniform(0, 971 + 1074)) - 1074;
        const std::uint64_t m = round % 16 == 3 ? 2 * kTwo52 - 1 : uniform(kTwo52, 2 * kTwo52 - 1);
        // (2m + 1) * 2^11 + side in units of 2^(e - 12); the double m itself now and then
        const long side = static_cast<long>(round % 4) - 1;
        mpfr_set_uj(point.get(), round % 4 == 3 ? 2 * m : 2 * m + 1, MPFR_RNDN);
        mpfr_mul_2ui(point.get(), point.get(), 11, MPFR_RNDN);
        if (side == 1)
            mpfr_add_ui(point.get(), point.get(), 1, MPFR_RNDN);
        else if (side == -1)
            mpfr_sub_ui(point.get(), point.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(point.get(), point.get(), e - 12, MPFR_RNDN);
        const auto digitCount = static_cast<std::size_t>(uniform(20, 40));
        const bool negative = round % 5 == 0;
        for (const mpfr_rnd_t direction : {MPFR_RNDD, MPFR_RNDU, MPFR_RNDN}) {
            char buffer[64];
            mpfr_exp_t exponent = 0;
            mpfr_get_str(buffer, &exponent, 10, digitCount, point.get(), direction);
            const std::string digits = buffer;
            const long k = static_cast<long>(exponent) - static_cast<long>(digitCount);
            bool differs = false;
            const double expected = twiceRounded(digits, k, negative, differs);
            roundedOnceDiffers += differs ? 1 : 0;
            for (const char32_t separator : {U'.', U',', U'?', U'\u00B7'}) {
                const NumberText nt(separator);
                const std::string separatorText = separator == U'\u00B7' ? "\xC2\xB7" : std::string(1, static_cast<char>(separator));
                // the separator at a random place, the exponent moved accordingly
                const std::size_t split = static_cast<std::size_t>(uniform(0, digits.size()));
                const std::string text = (negative ? "-" : "") + digits.substr(0, split) + separatorText + digits.substr(split)
                                       + "e" + std::to_string(k + static_cast<long>(digits.size() - split));
                ++count;
                double got = 0;
                bool overflow = false;
                try {
                    got = nt.readDouble(text);
                } catch (const EOverflow&) {
                    overflow = true;
                }
                const bool ok = std::isinf(expected) ? overflow
                                                     : !overflow
                                                           && std::bit_cast<std::uint64_t>(got)
                                                                  == std::bit_cast<std::uint64_t>(expected);
                if (!ok && ++failures <= 10)
                    ADD_FAILURE() << "readDouble('" << text << "'): got " << (overflow ? "EOverflow" : hexOf(got))
                                  << ", MPFR " << hexOf(expected);
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(roundedOnceDiffers, 100);
    std::cout << count << " long texts near halfway points, " << roundedOnceDiffers
              << " of their values rounded twice to another double than once\n";
}

TEST_F(Oracle, NarrowToDoubleRandom)
{
    int failures = 0;
    auto dbl = MpfrFormat::binary64();
    for (int i = 0; i < 100000; ++i) {
        x3cos::ExtendedBits b;
        b.significand = uniform(0, ~std::uint64_t{0}) | (std::uint64_t{1} << 63);
        const int around = i % 3 == 0 ? 16383 + 1024 : i % 3 == 1 ? 16383 - 1022 : 16383 - 1074;
        b.signExponent = static_cast<std::uint16_t>(uniformSigned(around - 3, around + 1) | (i % 2 ? 0x8000 : 0));
        if (i % 7 == 0) // on a rounding boundary of the double format
            b.significand = (b.significand & ~std::uint64_t{0x7FF}) | 0x400;
        const long double v = longDoubleOf(x3cos::detail::fromBits(b));
        const bool inRange = dbl.fromLongDouble(v);
        bool overflow = false;
        double d = 0;
        try {
            d = x3cos::narrowToDouble(extendedOf(v));
        } catch (const EOverflow&) {
            overflow = true;
        }
        const bool ok = inRange ? (!overflow && dbl.equals(d)) : overflow;
        if (!ok && ++failures <= 10)
            ADD_FAILURE() << "narrowToDouble(" << hexOf(v) << ")";
    }
    EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// Writing

class OracleWrite : public Oracle {
protected:
    void check(long double v, int& failures)
    {
        const std::string expected = oracleWrite(v);
        const std::string got = m_nt.write(extendedOf(v));
        if (got != expected && ++failures <= 10)
            ADD_FAILURE() << "write(" << hexOf(v) << "): got " << got << ", MPFR " << expected;
    }

    long double randomExtended(int minBiased, int maxBiased)
    {
        x3cos::ExtendedBits b;
        const auto biased = static_cast<std::uint16_t>(uniformSigned(minBiased, maxBiased));
        b.significand = uniform(0, ~std::uint64_t{0});
        if (biased != 0)
            b.significand |= std::uint64_t{1} << 63;
        else
            b.significand &= ~(std::uint64_t{1} << 63);
        b.signExponent = static_cast<std::uint16_t>(biased | (uniform(0, 1) ? 0x8000 : 0));
        return longDoubleOf(x3cos::detail::fromBits(b));
    }
};

TEST_F(OracleWrite, RandomDoubles)
{
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = uniform(0, ~std::uint64_t{0});
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d))
            continue;
        check(d, failures);
    }
    EXPECT_EQ(failures, 0);
    std::cout << "random doubles in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

TEST_F(OracleWrite, RandomExtendedBitPatterns)
{
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 150000; ++i)
        check(randomExtended(0, 0x7FFE), failures);
    for (int i = 0; i < 2000; ++i) // near the limits
        check(randomExtended(i % 2 ? 0 : 0x7FF0, i % 2 ? 16 : 0x7FFE), failures);
    EXPECT_EQ(failures, 0);
    std::cout << "random extended values in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

// 18-digit decimals whose digits 15 to 18 sit on a rounding boundary, read
// back (a long double keeps them: it has more than 19 digits) and written.
TEST_F(OracleWrite, DigitsOnRoundingBoundaries)
{
    int failures = 0;
    const char* const endings[] = {"4999", "5000", "5001", "0000", "9999", "9500", "9499", "0500", "0499", "4500"};
    for (int i = 0; i < 100000; ++i) {
        std::string text = digits(14);
        if (text[0] == '0')
            text[0] = '1';
        if (i % 5 == 0)
            text.replace(3, 11, std::string(11, '9'));
        text += endings[static_cast<std::size_t>(i) % std::size(endings)];
        const long top = i % 2 ? uniformSigned(-8, 20) : uniformSigned(-4930, 4930);
        text = (i % 3 == 0 ? "-0." : "0.") + text + "e" + std::to_string(top);
        const long double v = longDoubleOf(m_nt.read(text));
        check(v, failures);
    }
    // 19-digit integers ending in 5 are exact: ties at the 18th digit
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t n = uniform(1'000'000'000'000'000'00ULL, 1'844'674'407'370'955'16ULL) * 10 + 5;
        check(static_cast<long double>(n), failures);
        check(std::ldexp(static_cast<long double>(n), static_cast<int>(uniformSigned(-80, 0))), failures);
    }
    EXPECT_EQ(failures, 0);
}

// The exact writing path and the fast one must agree; the exact one against
// MPFR as well.
TEST_F(OracleWrite, ExactWritingPath)
{
    int failures = 0;
    for (int i = 0; i < 4000; ++i) {
        long double v = i < 2900 ? randomExtended(16383 - 1100, 16383 + 1100) : randomExtended(1, 0x7FFE);
        if (i >= 3000) // 19-digit integers ending in 5: ties at the 18th digit
            v = std::ldexp(static_cast<long double>(
                               uniform(1'000'000'000'000'000'00ULL, 1'844'674'407'370'955'16ULL) * 10 + 5),
                           static_cast<int>(uniformSigned(-3, 0)));
        const auto b = x3cos::detail::bitsOf(extendedOf(v));
        const int e2 = (b.signExponent & 0x7FFF) - 16383 - 63;
        const auto exact = x3cos::detail::toDecimal18Exact(b.significand, e2);
        x3cos::detail::Decimal18 fast;
        if (x3cos::detail::toDecimal18Fast(b.significand, e2, fast)
            && (fast.digits != exact.digits || fast.exponent != exact.exponent) && ++failures <= 10)
            ADD_FAILURE() << hexOf(v) << ": fast " << fast.digits << "E" << fast.exponent << ", exact " << exact.digits
                          << "E" << exact.exponent;
        mpfr_t x;
        mpfr_init2(x, 64);
        mpfr_set_ld(x, std::fabs(v), MPFR_RNDN);
        mpfr_exp_t e = 0;
        char* s = mpfr_get_str(nullptr, &e, 10, 18, x, MPFR_RNDN);
        if ((std::to_string(exact.digits) != s || exact.exponent != e) && ++failures <= 10)
            ADD_FAILURE() << hexOf(v) << ": exact " << exact.digits << "E" << exact.exponent << ", MPFR " << s << "E"
                          << e;
        mpfr_free_str(s);
        mpfr_clear(x);
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
