// SPDX-License-Identifier: MIT
#pragma once

#include "softextended.h"
#include "x87extended.h"

namespace x3cos {

// The 80-bit extended format the results are defined in: the x87 unit's
// where there is one, integer arithmetic elsewhere (and with the build
// option X3COS_PORTABLE_EXTENDED). Both give the same bits for every
// operation; nothing outside numeric/ and the number text knows which.
#ifdef X3COS_EXTENDED_ON_X87
using Extended = X87Extended;

// v, rebuilt from its value: a value copied out of a struct otherwise goes
// through memory (GCC moves the whole 16 bytes), and the x87 unit stalls on
// loading it right after storing it.
inline X87Extended rebuilt(const X87Extended& v) noexcept
{
    return X87Extended(v.value());
}
#else
using Extended = SoftExtended;

inline SoftExtended rebuilt(const SoftExtended& v) noexcept
{
    return v;
}
#endif

namespace detail {

inline ExtendedBits bitsOf(Extended value) noexcept
{
    return {value.significand(), value.signExponent()};
}
inline Extended fromBits(ExtendedBits bits) noexcept
{
    return Extended::fromBits(bits.signExponent, bits.significand);
}

// Whether two values have the same 80 bits (so -0 differs from 0).
inline bool sameBits(Extended a, Extended b) noexcept
{
    const ExtendedBits x = bitsOf(a);
    const ExtendedBits y = bitsOf(b);
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

} // namespace detail

} // namespace x3cos
