// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace x3cos {

// Finds a root of x^3 - cos x between two ends by repeated halving.
//
//   bisect(0, 1, 0.0001) -> root 0.86541748046875 after 13 halvings
//   bisect(0, 2, 0.001)  -> root 0.8662109375 after 10 halvings
//   bisect(0, 1, 2)      -> root 0.75 after 1 halving (at least one is made)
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
struct Bisection {
    long double root = 0;
    int halvings = 0;
    double left = 0;   // the final interval
    double right = 0;
};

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

using Function = long double (*)(long double);

// Throws NoSignChange, and std::invalid_argument for an end or tolerance that
// is not a finite number.
Bisection bisect(double a, double b, double tolerance);

// The same search over another function; used to check the search itself.
Bisection bisect(double a, double b, double tolerance, Function f);

} // namespace x3cos
