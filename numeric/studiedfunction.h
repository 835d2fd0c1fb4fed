// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"
#include "portablecosine.h"

#include <cmath>
#include <type_traits>

namespace x3cos {

// cos x in the extended format: the C library's cosl on the x87 unit (glibc's,
// or MinGW-w64's own on Windows; their errors differ, and the tests show for
// each that f keeps its exact sign at every double), or the portable one.
template <class E>
E extendedCosine(double x) noexcept;

template <>
inline SoftExtended extendedCosine<SoftExtended>(double x) noexcept
{
    return portableCosine(x);
}

#ifdef X3COS_HAVE_X87
template <>
inline X87Extended extendedCosine<X87Extended>(double x) noexcept
{
    return X87Extended(std::cos(static_cast<long double>(x)));
}
#endif

// The studied function f(x) = x^3 - cos x, with x^3 as x * x * x, evaluated
// in the extended format E.
template <class E>
E studiedFunctionIn(double x) noexcept
{
    const E cosine = extendedCosine<E>(x);
    // x is read again as a double after the call (see bisection.h).
    asm volatile("" : "+m"(x));
    const E v(x);
    return v * v * v - cosine;
}

// The same where x is at hand in E as well (the search has it so, from its
// midpoint): the cosine starts from that value, the same as E(x), instead
// of making x extended again.
template <class E>
E studiedFunctionAt(double x, E extendedX) noexcept
{
#ifdef X3COS_HAVE_X87
    if constexpr (std::is_same_v<E, X87Extended>) {
        const E cosine(std::cos(extendedX.value()));
        asm volatile("" : "+m"(x)); // (as above)
        const E v(x);
        return v * v * v - cosine;
    } else
#endif
    {
        (void)extendedX; // the portable cosine starts from the double
        return studiedFunctionIn<E>(x);
    }
}

inline Extended studiedFunction(double x) noexcept
{
    return studiedFunctionIn<Extended>(x);
}

// The same in double precision, for the graph: over its points it lands on
// the same pixels as the extended one and costs a fraction of it.
inline double studiedFunctionInDouble(double x) noexcept
{
    return x * x * x - std::cos(x);
}

} // namespace x3cos
