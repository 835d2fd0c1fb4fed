// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace x3cos {

// Finds a root of x^3 - cos x between two ends by repeated halving.
//
//   bisect(0, 1, 0.0001) -> root 0.86541748046875 after 13 halvings
//   bisect(0, 2, 0.001)  -> root 0.8662109375 after 10 halvings
//   bisect(0, 1, 2)      -> root 0.75 after 1 halving (at least one is made)
//   bisect(0, 1, inf)    -> root 0.75 after 1 halving, as for any tolerance that wide
//   bisect(1, 0, 0.1)    -> root 0.8125, as bisect(0, 1, 0.1): ends are put in order
//   bisect(0, 1, 0)      -> root 0.865474033101614... after 54 halvings, when the
//                           two ends are neighbouring doubles
//   bisect(1, 2, 0.01)   -> throws NoSignChange (f > 0 at both ends)
//
// On each pass the midpoint is stored as a double and replaces the end at
// which f has the same sign as at the midpoint; the search stops once half
// the interval is below the tolerance, when the midpoint equals one of the
// ends (the doubles allow no narrower interval), or when f is exactly zero at
// the midpoint. The result is the midpoint of the final interval, formed in
// the 80-bit extended format.
template <class E>
struct BisectionIn {
    E root{};
    int halvings = 0;
    double left = 0; // the final interval
    double right = 0;
};
using Bisection = BisectionIn<Extended>;

// The studied function has the same sign at both ends, so they bracket no root.
class NoSignChange : public std::runtime_error {
public:
    NoSignChange(double left, double right);
    double left() const noexcept { return m_left; }
    double right() const noexcept { return m_right; }

private:
    double m_left;
    double m_right;
};

using Function = Extended (*)(double);

// Throws NoSignChange, and std::invalid_argument for an end that is not a
// finite number or a tolerance that is a NaN. An infinite tolerance is taken
// as it stands: the search stops after its one halving. (No typed text reads
// as infinity.)
Bisection bisect(double a, double b, double tolerance);

// The same search over another function; used to check the search itself.
Bisection bisect(double a, double b, double tolerance, Function f);

namespace detail {

[[noreturn]] void throwNotFinite();

// The search in the extended format E over a function f, with the test for
// a value of f below zero (the values tested are never zero).
template <class E, class F, class IsNegative>
BisectionIn<E> search(double a, double b, double tolerance, F f, IsNegative isNegative)
{
    if (!std::isfinite(a) || !std::isfinite(b) || std::isnan(tolerance))
        throwNotFinite();
    if (a > b)
        std::swap(a, b);

    // Only the sign of f at the left end is kept, and it never changes: the
    // left end moves only to a midpoint at which f has that same sign. No
    // extended value is kept from one pass to the next (each would be
    // stored and loaded again around every call of f).
    const E fa = f(a);
    if (fa.isZero())
        return {E(a), 0, a, a};
    const E fb = f(b);
    if (fb.isZero())
        return {E(b), 0, b, b};
    const bool leftNegative = isNegative(fa);
    if (leftNegative == isNegative(fb))
        throw NoSignChange(a, b);

    int halvings = 0;
    for (;;) {
        const double c = (E(a) + E(b)).half().toDouble();
        ++halvings;
        if (c == a || c == b)
            break; // neighbouring doubles: the interval cannot shrink further
        const E fc = f(c);
        // The ends are read again as doubles after the call of f: kept in
        // the x87 unit instead, they would be stored and loaded again
        // around the call in the 80-bit format, which costs more.
        asm volatile("" : "+m"(a), "+m"(b));
        if (fc.isZero())
            return {E(c), halvings, c, c};
        if (isNegative(fc) == leftNegative)
            a = c;
        else
            b = c;
        if ((E(b) - E(a)).half() < E(tolerance))
            break;
    }
    return {(E(a) + E(b)).half(), halvings, a, b};
}

} // namespace detail

} // namespace x3cos
