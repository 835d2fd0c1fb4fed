// SPDX-License-Identifier: MIT
#pragma once

#include "softextended.h"
#include "x87extended.h"

namespace x3cos {

// The 80-bit extended format the results are defined in: the x87 unit's
// where there is one, integer arithmetic elsewhere (and with the build
// option X3COS_PORTABLE_EXTENDED). Both give the same bits for every
// operation; nothing outside numeric/ and the number text knows which.
#if defined(X3COS_HAVE_X87) && !defined(X3COS_PORTABLE_EXTENDED)
using Extended = X87Extended;
#else
using Extended = SoftExtended;
#endif

#ifdef X3COS_HAVE_X87
// For the number text until it works on Extended itself: the value as the
// x87 unit's long double.
inline long double toX87(Extended v) noexcept
{
    return X87Extended::fromBits(v.signExponent(), v.significand()).value();
}
#endif

} // namespace x3cos
