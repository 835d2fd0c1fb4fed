// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace x3cos {

// The studied function f(x) = x^3 - cos x, with x^3 as x * x * x, evaluated in
// the 80-bit extended format.
inline long double studiedFunction(long double x) noexcept
{
    return x * x * x - std::cos(x);
}

// The same in double precision, for the graph: over its points it lands on
// the same pixels as the extended one and costs a fraction of it.
inline double studiedFunctionInDouble(double x) noexcept
{
    return x * x * x - std::cos(x);
}

} // namespace x3cos
