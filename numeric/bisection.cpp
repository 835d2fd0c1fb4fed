// SPDX-License-Identifier: MIT
#include "bisection.h"
#include "studiedfunction.h"
#include "x87precision.h"

namespace x3cos {

NoSignChange::NoSignChange(double left, double right)
    : std::runtime_error("f(x) = x^3 - cos x does not change sign between the two ends")
    , m_left(left)
    , m_right(right)
{
}

namespace detail {

void throwNotFinite()
{
    throw std::invalid_argument("the ends and the tolerance must be finite numbers");
}

} // namespace detail

Bisection bisect(double a, double b, double tolerance)
{
    // x^3 - cos x of a finite double is finite in the extended format (its
    // cube stays below 2^3072), so no value of it is a NaN: a nonzero value
    // is negative exactly when it is below zero, which the x87 unit tells
    // from one comparison. The studied function is inlined.
    return X87Precision::run([&] {
        return detail::search<Extended>(a, b, tolerance, [](double x, Extended extendedX) { return studiedFunctionAt(x, extendedX); },
                                        [](Extended v) { return v < Extended(); });
    });
}

Bisection bisect(double a, double b, double tolerance, Function f)
{
    // Any function: a NaN's sign bit decides, as it does for every value.
    return X87Precision::run([&] {
        return detail::search<Extended>(a, b, tolerance, f, [](Extended v) { return v.signbit(); });
    });
}

} // namespace x3cos
