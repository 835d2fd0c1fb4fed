#pragma once

#include <cmath>

namespace x3cos {

// The studied function f(x) = x^3 - cos x, with x^3 as x * x * x, evaluated in
// the 80-bit extended format.
inline long double studiedFunction(long double x) noexcept
{
    return x * x * x - std::cos(x);
}

} // namespace x3cos
