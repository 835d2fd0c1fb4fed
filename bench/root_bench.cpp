// SPDX-License-Identifier: MIT
// The root search: a whole call of x3cos::bisect against GSL's bisection
// solver on the same function in the same precision, against the bare cost
// of the evaluations it makes, and its cost per halving as the tolerance
// shrinks.

#include "alternating.h"
#include "bisection.h"
#include "opaque.h"
#include "studiedfunction.h"
#include "x87variant.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

// The typical example of the window: between 0 and 1 to 0.0001.
constexpr double typicalA = 0;
constexpr double typicalB = 1;
constexpr double typicalTolerance = 0.0001;

// f(x) = x^3 - cos x on long double, handed to GSL as a double function.
double gslStudiedFunction(double x, void*)
{
    const long double lx = x;
    return static_cast<double>(lx * lx * lx - cosl(lx));
}

// The search on the typical inputs, hidden from the optimiser each time;
// search(a, b, tolerance, halvings) hides its result too.
template <class Search>
void timeSearch(benchmark::State& state, Search search)
{
    double a = typicalA;
    double b = typicalB;
    double tolerance = typicalTolerance;
    int halvings = 0;
    for (auto _ : state) {
        opaque(a);
        opaque(b);
        opaque(tolerance);
        search(a, b, tolerance, halvings);
    }
    state.counters["halvings"] = halvings;
}

void BM_Bisect(benchmark::State& state)
{
    timeSearch(state, [](double a, double b, double tolerance, int& halvings) {
        x3cos::Bisection r = x3cos::bisect(a, b, tolerance);
        opaque(r);
        halvings = r.halvings;
    });
}
BENCHMARK(BM_Bisect);

// The same through x87variant.h's call, with the look at the x87 unit's
// setting against without it, round by round (16 searches a round).
void BM_BisectX87Setting(benchmark::State& state)
{
    constexpr int searches = 16;
    const auto search = [](auto bisect) {
        return [bisect] {
            for (int i = 0; i != searches; ++i) {
                double a = typicalA;
                double b = typicalB;
                double tolerance = typicalTolerance;
                opaque(a);
                opaque(b);
                opaque(tolerance);
                double root = 0;
                int halvings = 0;
                bisect(a, b, tolerance, root, halvings);
                opaque(root);
            }
        };
    };
    x3cos::bench::timeAlternating(state, searches, search(&x3cos::bench::bisect),
                                  search(&x3cos_unchecked::bench::bisect));
}
BENCHMARK(BM_BisectX87Setting);

// GSL's bisection on the same interval, stopping as soon as the interval
// test is met with epsabs = twice the tolerance (epsrel 0): the width below
// twice the tolerance, the search's own stop (half the width below the
// tolerance), so that GSL makes the same 13 halvings and 15 evaluations and
// ends on the same root; checked once before the timing, which aborts if
// not. The solver is made once, outside the timing: only setting it up on
// the interval and iterating it are timed.
struct GslSearch {
    double root = 0;
    int iterations = 0;
};

GslSearch gslBisect(gsl_root_fsolver* solver, gsl_function& f, double a, double b, double tolerance)
{
    gsl_root_fsolver_set(solver, &f, a, b);
    int status = GSL_CONTINUE;
    int n = 0;
    while (status == GSL_CONTINUE) {
        if (gsl_root_fsolver_iterate(solver) != GSL_SUCCESS)
            std::abort();
        ++n;
        status = gsl_root_test_interval(gsl_root_fsolver_x_lower(solver), gsl_root_fsolver_x_upper(solver),
                                        2 * tolerance, 0);
    }
    return {gsl_root_fsolver_root(solver), n};
}

double countingGslStudiedFunction(double x, void* evaluations)
{
    ++*static_cast<int*>(evaluations);
    return gslStudiedFunction(x, nullptr);
}

// GSL on the typical example does the search's work: 13 halvings, 15
// evaluations of f, the same root (bit for bit, as a double).
void checkGslDoesTheSearchsWork(gsl_root_fsolver* solver)
{
    int evaluations = 0;
    gsl_function counting{&countingGslStudiedFunction, &evaluations};
    const GslSearch gsl = gslBisect(solver, counting, typicalA, typicalB, typicalTolerance);
    const x3cos::Bisection ours = x3cos::bisect(typicalA, typicalB, typicalTolerance);
    if (gsl.iterations != ours.halvings || evaluations != ours.halvings + 2 ||
        gsl.root != ours.root.toDouble()) {
        std::fprintf(stderr, "GSL made %d iterations and %d evaluations to %.17g; the search %d halvings to %.17g\n",
                     gsl.iterations, evaluations, gsl.root, ours.halvings, ours.root.toDouble());
        std::abort();
    }
}

// One GSL search on the typical example, hidden from the optimiser as
// BM_GslBisection hides it.
[[gnu::always_inline]] inline void gslTypical(gsl_root_fsolver* solver, gsl_function& f)
{
    double a = typicalA;
    double b = typicalB;
    double tolerance = typicalTolerance;
    opaque(a);
    opaque(b);
    opaque(tolerance);
    GslSearch r = gslBisect(solver, f, a, b, tolerance);
    opaque(r.root);
}

void BM_GslBisection(benchmark::State& state)
{
    gsl_set_error_handler_off();
    gsl_root_fsolver* solver = gsl_root_fsolver_alloc(gsl_root_fsolver_bisection);
    checkGslDoesTheSearchsWork(solver);
    gsl_function f{&gslStudiedFunction, nullptr};
    double a = typicalA;
    double b = typicalB;
    double tolerance = typicalTolerance;
    int iterations = 0;
    for (auto _ : state) {
        opaque(a);
        opaque(b);
        opaque(tolerance);
        GslSearch r = gslBisect(solver, f, a, b, tolerance);
        opaque(r.root);
        iterations = r.iterations;
    }
    state.counters["halvings"] = iterations;
    gsl_root_fsolver_free(solver);
}
BENCHMARK(BM_GslBisection);

// The arguments bisect(0, 1, 0.0001) evaluates f at, in its order: the
// search itself run over f with every argument written down (both ends,
// then each midpoint).
std::vector<double> recordedArguments;

x3cos::Extended recordingStudiedFunction(double x)
{
    recordedArguments.push_back(x);
    return x3cos::studiedFunction(x);
}

std::vector<double> typicalArguments()
{
    recordedArguments.clear();
    (void)x3cos::bisect(typicalA, typicalB, typicalTolerance, recordingStudiedFunction);
    return recordedArguments;
}

// The floor: the 15 evaluations of f the search makes and nothing else,
// each argument after the first taken only once the sign of f at the one
// before is known, through a branch on that sign, as in the search. The
// search cannot know its next midpoint before that sign: it may run ahead
// on a guessed branch, and so may this loop, but no further. (Both sides of
// the branch take the recorded argument, from two copies the compiler
// cannot tell are equal; a wrong guess costs the same either way. The
// argument is hidden from the optimiser in its register, so the floor
// makes no store and load the search does not.)
// One pass of that floor over the recorded arguments and their copy.
[[gnu::always_inline]] inline void evaluations15(const std::vector<double>& points, const std::vector<double>& copy)
{
    double x = points[0];
    opaqueInRegister(x);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const x3cos::Extended y = x3cos::studiedFunction(x);
        if (y < x3cos::Extended()) {
            x = points[i];
            opaqueInRegister(x); // keeps this a branch, not a select
        } else {
            x = copy[i];
        }
    }
    x3cos::Extended last = x3cos::studiedFunction(x);
    opaque(last);
}

void BM_Evaluations15(benchmark::State& state)
{
    const std::vector<double> points = typicalArguments();
    if (points.size() != 15) {
        std::fprintf(stderr, "expected 15 arguments, got %zu\n", points.size());
        std::abort();
    }
    // A second copy on purpose (see above).
    const std::vector<double> copy = points; // NOLINT(performance-unnecessary-copy-initialization)
    for (auto _ : state)
        evaluations15(points, copy);
    state.counters["evaluations"] = static_cast<double>(points.size());
}
BENCHMARK(BM_Evaluations15);

// Two bounds on that floor, shown beside it: the same evaluations all
// independent of each other, free to overlap as far as the processor
// allows (below what a search can do), and each argument waiting on the
// value before it through the data, so that nothing runs ahead (above what
// a search with a well-guessed branch needs).
void BM_Evaluations15Free(benchmark::State& state)
{
    const std::vector<double> points = typicalArguments();
    for (auto _ : state) {
        for (double x : points) {
            opaque(x);
            x3cos::Extended y = x3cos::studiedFunction(x);
            opaque(y);
        }
    }
    state.counters["evaluations"] = static_cast<double>(points.size());
}
BENCHMARK(BM_Evaluations15Free);

void BM_Evaluations15Chained(benchmark::State& state)
{
    const std::vector<double> points = typicalArguments();
    double zero = 0;
    for (auto _ : state) {
        opaque(zero);
        double carry = 0; // always 0, but only known once the value before it is
        for (double x : points) {
            const x3cos::Extended y = x3cos::studiedFunction(x + carry);
            carry = (y * x3cos::Extended(zero)).toDouble();
        }
        opaque(carry);
    }
    state.counters["evaluations"] = static_cast<double>(points.size());
}
BENCHMARK(BM_Evaluations15Chained);

// The search against its floor and against GSL, the two sides timed round
// by round (alternating.h): a round is 16 searches of the typical example on
// one side and 16 times the reference's work on the other, each exactly as
// BM_Bisect, BM_Evaluations15 and BM_GslBisection do it once (inlined, as
// in their loops); the order of the two alternates from one round to the
// next. Shown beside the table, for a figure that a slower minute of the
// machine does not move.
constexpr int kPerRound = 16;

[[gnu::always_inline]] inline void bisectTypical()
{
    double a = typicalA;
    double b = typicalB;
    double tolerance = typicalTolerance;
    opaque(a);
    opaque(b);
    opaque(tolerance);
    x3cos::Bisection r = x3cos::bisect(a, b, tolerance);
    opaque(r);
}

void BM_BisectVsEvaluations15(benchmark::State& state)
{
    const std::vector<double> points = typicalArguments();
    if (points.size() != 15) {
        std::fprintf(stderr, "expected 15 arguments, got %zu\n", points.size());
        std::abort();
    }
    const std::vector<double> copy = points; // NOLINT(performance-unnecessary-copy-initialization)
    const auto searches = [] {
        for (int i = 0; i != kPerRound; ++i)
            bisectTypical();
    };
    const auto evaluations = [&] {
        for (int i = 0; i != kPerRound; ++i)
            evaluations15(points, copy);
    };
    x3cos::bench::timeAlternating(state, kPerRound, searches, evaluations);
}
BENCHMARK(BM_BisectVsEvaluations15);

void BM_BisectVsGsl(benchmark::State& state)
{
    gsl_set_error_handler_off();
    gsl_root_fsolver* solver = gsl_root_fsolver_alloc(gsl_root_fsolver_bisection);
    checkGslDoesTheSearchsWork(solver);
    gsl_function f{&gslStudiedFunction, nullptr};
    const auto searches = [] {
        for (int i = 0; i != kPerRound; ++i)
            bisectTypical();
    };
    const auto gsl = [&] {
        for (int i = 0; i != kPerRound; ++i)
            gslTypical(solver, f);
    };
    x3cos::bench::timeAlternating(state, kPerRound, searches, gsl);
    gsl_root_fsolver_free(solver);
}
BENCHMARK(BM_BisectVsGsl);

// Cost growth: the whole search on (0, 1) to shrinking tolerances, and to 0
// on the widest interval the doubles allow.
void BM_BisectGrowth(benchmark::State& state, double a, double b, double tolerance)
{
    int halvings = 0;
    for (auto _ : state) {
        opaque(a);
        opaque(b);
        opaque(tolerance);
        x3cos::Bisection r = x3cos::bisect(a, b, tolerance);
        opaque(r);
        halvings = r.halvings;
    }
    state.counters["halvings"] = halvings;
}
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_1e-1, 0.0, 1.0, 1e-1);
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_1e-4, 0.0, 1.0, 1e-4);
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_1e-8, 0.0, 1.0, 1e-8);
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_1e-12, 0.0, 1.0, 1e-12);
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_1e-15, 0.0, 1.0, 1e-15);
BENCHMARK_CAPTURE(BM_BisectGrowth, tol_0, 0.0, 1.0, 0.0);
BENCHMARK_CAPTURE(BM_BisectGrowth, widest_tol_0, -DBL_MAX, DBL_MAX, 0.0);

} // namespace

BENCHMARK_MAIN();
