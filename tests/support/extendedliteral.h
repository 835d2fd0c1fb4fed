// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace x3cos::test {

// The largest finite extended value, the smallest normal one and the
// smallest subnormal one (LDBL_MAX and LDBL_TRUE_MIN are others where long
// double is not the x87 format), where long double has the range to hold
// them.
#if LDBL_MAX_EXP == 16384
inline constexpr long double kExtendedMax = 0x1.fffffffffffffffep16383L;
inline constexpr long double kExtendedMin = 0x1p-16382L;
inline constexpr long double kExtendedTrueMin = 0x1p-16445L;
#endif

// A long double literal of a test as the extended value the x87 unit reads
// it as. On x86 it is that value. Where long double is IEEE binary128 (the
// same exponent range, 113 bits), it is rounded once more, to 64 bits: the
// literals here are either exact in 64 bits or far from a halfway point, so
// that gives the same value. Where long double is a double, it is exact.
inline Extended extendedOf(long double v)
{
#if defined(X3COS_HAVE_X87)
    return Extended::fromBits(X87Extended(v).signExponent(), X87Extended(v).significand());
#elif LDBL_MANT_DIG == 113
    if (v == 0 || !std::isfinite(v))
        return Extended(static_cast<double>(v));
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e); // [1/2, 1)
    const auto z = static_cast<UInt128>(std::ldexp(m, 113));
    return SoftExtended::fromScaled(std::signbit(v), z, e - 113);
#else
    return Extended(static_cast<double>(v));
#endif
}

// The other way, exact where long double is the x87 format or binary128
// (which holds every extended value): for MPFR and printf, which take long
// doubles. Where long double is a double, the value rounded once to it.
inline long double longDoubleOf(Extended v)
{
#if defined(X3COS_HAVE_X87)
    return X87Extended::fromBits(v.signExponent(), v.significand()).value();
#elif LDBL_MANT_DIG == DBL_MANT_DIG
    return v.toDouble();
#else
    const int biased = v.signExponent() & 0x7FFF;
    long double m;
    if (biased == 0x7FFF)
        m = (v.significand() << 1) == 0 ? HUGE_VALL : NAN;
    else
        m = std::ldexp(static_cast<long double>(v.significand()), (biased == 0 ? 1 : biased) - 16383 - 63);
    return v.signbit() ? -m : m;
#endif
}

} // namespace x3cos::test
