// SPDX-License-Identifier: MIT
#include "bisection.h"
#include "studiedfunction.h"

#include <cmath>
#include <utility>

namespace x3cos {

NoSignChange::NoSignChange(double left, double right)
    : std::runtime_error("f(x) = x^3 - cos x does not change sign between the two ends")
    , m_left(left)
    , m_right(right)
{
}

namespace {

// The search over a function f, with the test for a value of f below zero
// (the values tested are never zero).
template <class F, class IsNegative>
Bisection search(double a, double b, double tolerance, F f, IsNegative isNegative)
{
    if (!std::isfinite(a) || !std::isfinite(b) || std::isnan(tolerance))
        throw std::invalid_argument("the ends and the tolerance must be finite numbers");
    if (a > b)
        std::swap(a, b);

    // f at the left end is kept: it changes only when the left end moves,
    // and then to the value just computed at the midpoint.
    long double fa = f(a);
    if (fa == 0)
        return {a, 0, a, a};
    const long double fb = f(b);
    if (fb == 0)
        return {b, 0, b, b};
    if (isNegative(fa) == isNegative(fb))
        throw NoSignChange(a, b);

    int halvings = 0;
    for (;;) {
        const double c = static_cast<double>((static_cast<long double>(a) + b) / 2);
        ++halvings;
        if (c == a || c == b)
            break; // neighbouring doubles: the interval cannot shrink further
        const long double fc = f(c);
        if (fc == 0)
            return {c, halvings, c, c};
        if (isNegative(fa) == isNegative(fc)) {
            a = c;
            fa = fc;
        } else {
            b = c;
        }
        if ((static_cast<long double>(b) - a) / 2 < tolerance)
            break;
    }
    return {(static_cast<long double>(a) + b) / 2, halvings, a, b};
}

} // namespace

Bisection bisect(double a, double b, double tolerance)
{
    // x^3 - cos x of a finite double is finite in the extended format (its
    // cube stays below 2^3072), so no value of it is a NaN: a nonzero value
    // is negative exactly when it is below zero, which the x87 unit tells
    // from one comparison. The studied function is inlined.
    return search(a, b, tolerance, [](long double x) { return studiedFunction(x); },
                  [](long double v) { return v < 0; });
}

Bisection bisect(double a, double b, double tolerance, Function f)
{
    // Any function: a NaN's sign bit decides, as it does for every value.
    return search(a, b, tolerance, f, [](long double v) { return std::signbit(v); });
}

} // namespace x3cos
