// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <cmath>
#include <stdexcept>
#include <type_traits>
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

// The search's midpoint: (a + b) / 2 in E, rounded to a double, stored in c,
// and that double in E again.
template <class E>
E midpointAsDouble(const double& a, const double& b, double& c) noexcept
{
    c = (E(a) + E(b)).half().toDouble();
    return E(c);
}

#ifdef X3COS_HAVE_X87
// On the x87 unit the same operations in one piece: both ends loaded from
// where they are kept, the rounded midpoint stored once and loaded once.
// Left to the compiler, each double went through an SSE register and was
// stored again before the unit could load it; after the branch on the sign
// of f every such store and load is waited for before the next call of the
// cosine can start.
template <>
// cppcheck-suppress constParameterReference ; the asm stores the midpoint in it
inline X87Extended midpointAsDouble<X87Extended>(const double& a, const double& b, double& c) noexcept
{
    static constexpr float half = 0.5F;
    long double midpoint;
    asm("fldl %[a]\n\t"
        "faddl %[b]\n\t"
        "fmuls %[half]\n\t"
        "fstpl %[c]\n\t"
        "fldl %[c]"
        : "=t"(midpoint), [c] "=m"(c)
        : [a] "m"(a), [b] "m"(b), [half] "m"(half));
    return X87Extended(midpoint);
}
#endif

// f at x, handed x in E too where f takes it.
template <class E, class F>
E evaluateAt(F& f, double x, E extendedX)
{
    if constexpr (std::is_invocable_v<F&, double, E>)
        return f(x, extendedX);
    else
        return f(x);
}

// The search in the extended format E over a function f, with the test for
// a value of f below zero (the values tested are never zero).
// (Always inlined: the entry points are each this search, and a call more
// costs as much as any of the stores this file saves.)
template <class E, class F, class IsNegative>
[[gnu::always_inline]] inline BisectionIn<E> search(double a, double b, double tolerance, F f, IsNegative isNegative)
{
    if (!std::isfinite(a) || !std::isfinite(b) || std::isnan(tolerance))
        throwNotFinite();
    if (a > b)
        std::swap(a, b);

    // Only the sign of f at the left end is kept, and it never changes: the
    // left end moves only to a midpoint at which f has that same sign. No
    // extended value is kept from one pass to the next (each would be
    // stored and loaded again around every call of f).
    const E fa = evaluateAt(f, a, E(a));
    if (fa.isZero())
        return {E(a), 0, a, a};
    const E fb = evaluateAt(f, b, E(b));
    if (fb.isZero())
        return {E(b), 0, b, b};
    const bool leftNegative = isNegative(fa);
    if (leftNegative == isNegative(fb))
        throw NoSignChange(a, b);

    int halvings = 0;
    double c;
    E extendedC = midpointAsDouble<E>(a, b, c);
    for (;;) {
        ++halvings;
        if (c == a || c == b)
            break; // neighbouring doubles: the interval cannot shrink further
        const E fc = evaluateAt(f, c, extendedC);
        // The ends are read again as doubles after the call of f: kept in
        // the x87 unit instead, they would be stored and loaded again
        // around the call in the 80-bit format, which costs more.
        asm volatile("" : "+m"(a), "+m"(b), "+m"(c));
        if (fc.isZero())
            return {E(c), halvings, c, c};
        // The next midpoint is made from c where it is kept, not from the
        // end just given its value (whose store the unit would wait for).
        double next;
        if (isNegative(fc) == leftNegative) {
            a = c;
            extendedC = midpointAsDouble<E>(c, b, next);
        } else {
            b = c;
            extendedC = midpointAsDouble<E>(a, c, next);
        }
        if ((E(b) - E(a)).half() < E(tolerance))
            break;
        c = next;
    }
    return {(E(a) + E(b)).half(), halvings, a, b};
}

} // namespace detail

} // namespace x3cos
