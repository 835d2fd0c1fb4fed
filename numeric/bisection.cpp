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

Bisection bisect(double a, double b, double tolerance)
{
    return bisect(a, b, tolerance, studiedFunction);
}

Bisection bisect(double a, double b, double tolerance, Function f)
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
    if (std::signbit(fa) == std::signbit(fb))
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
        if (std::signbit(fa) == std::signbit(fc)) {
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

} // namespace x3cos
