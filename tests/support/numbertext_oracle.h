// SPDX-License-Identifier: MIT
#pragma once

// The exact MPFR oracle shared by the number text tests and fuzzers: MPFR set
// up as the x86 extended format or as a double, and the bits of a value.

#include "extended.h"
#include "extendedliteral.h"
#include "mpfrnumber.h"

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace x3cos::test {

// MPFR's exponent range as the extended format (precision 64) or the double
// format (precision 53); restores MPFR's range on destruction.
class MpfrFormat {
public:
    static MpfrFormat extended() { return MpfrFormat(64, -16444, 16384); }
    static MpfrFormat binary64() { return MpfrFormat(53, -1073, 1024); }

    MpfrFormat(const MpfrFormat&) = delete;
    MpfrFormat& operator=(const MpfrFormat&) = delete;
    ~MpfrFormat()
    {
        mpfr_set_emin(m_oldEmin);
        mpfr_set_emax(m_oldEmax);
    }

    // Rounds a decimal "digits e exponent" to the format; false on overflow.
    bool fromDecimal(const std::string& text)
    {
        int t = mpfr_strtofr(m_value.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
        t = mpfr_check_range(m_value.get(), t, MPFR_RNDN);
        mpfr_subnormalize(m_value.get(), t, MPFR_RNDN);
        return !mpfr_inf_p(m_value.get());
    }

    // Rounds a long double to the format; false on overflow.
    bool fromLongDouble(long double v)
    {
        int t = mpfr_set_ld(m_value.get(), v, MPFR_RNDN);
        t = mpfr_check_range(m_value.get(), t, MPFR_RNDN);
        mpfr_subnormalize(m_value.get(), t, MPFR_RNDN);
        return !mpfr_inf_p(m_value.get());
    }

    // Whether the last result equals v exactly, sign of zero included.
    bool equals(long double v) const
    {
        if (std::signbit(v) != (mpfr_signbit(m_value.get()) != 0))
            return false;
        return mpfr_cmp_ld(m_value.get(), v) == 0;
    }

    long double toLongDouble() const { return mpfr_get_ld(m_value.get(), MPFR_RNDN); }
    mpfr_srcptr get() const { return m_value.get(); }

private:
    MpfrFormat(mpfr_prec_t precision, mpfr_exp_t emin, mpfr_exp_t emax)
        : m_oldEmin(mpfr_get_emin()), m_oldEmax(mpfr_get_emax()), m_value(precision)
    {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }

    mpfr_exp_t m_oldEmin;
    mpfr_exp_t m_oldEmax;
    Mpfr m_value;
};

inline std::string hexOf(long double v)
{
    const auto b = x3cos::detail::bitsOf(x3cos::test::extendedOf(v));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04x:%016llx", b.signExponent, static_cast<unsigned long long>(b.significand));
    return buf;
}

// The general format with 15 digits, from MPFR's 18 correctly rounded digits.
inline std::string oracleWrite(long double v)
{
    if (v == 0 || std::fabs(v) < LDBL_MIN)
        return "0";
    mpfr_t x;
    mpfr_init2(x, 64);
    mpfr_set_ld(x, v, MPFR_RNDN);
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, 18, x, MPFR_RNDN);
    std::string digits(s);
    mpfr_free_str(s);
    mpfr_clear(x);
    std::string sign;
    if (digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    // 18 -> 15 digits: up when the 16th is 5 or more
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits = "1";
            ++e;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const long n = static_cast<long>(digits.size());
    const long E = static_cast<long>(e);
    std::string out = sign;
    if (E >= -3 && E <= 15) {
        if (E <= 0)
            out += "0." + std::string(static_cast<std::size_t>(-E), '0') + digits;
        else if (n <= E)
            out += digits + std::string(static_cast<std::size_t>(E - n), '0');
        else
            out += digits.substr(0, static_cast<std::size_t>(E)) + "." + digits.substr(static_cast<std::size_t>(E));
    } else {
        out += digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(E - 1);
    }
    return out;
}

} // namespace x3cos::test
