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

} // namespace x3cos
