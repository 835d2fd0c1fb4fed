// SPDX-License-Identifier: MIT
// The portable cosine against MPFR, and the sign of the studied function on
// both paths at every double that can matter.
#include "portablecosine.h"
#include "studiedfunction.h"
#include "mpfrnumber.h"
#include "splitmix.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <string>

namespace {

using x3cos::SoftExtended;

using x3cos::test::Random;

using x3cos::test::Mpfr;

// v exactly, as an MPFR number.
void setExtended(mpfr_ptr out, SoftExtended v)
{
    const int biased = v.signExponent() & 0x7FFF;
    mpfr_set_ui_2exp(out, 0, 0, MPFR_RNDN);
    mpfr_set_uj_2exp(out, v.significand(), (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
    if (v.signbit())
        mpfr_neg(out, out, MPFR_RNDN);
}

double randomFiniteDouble(Random& random)
{
    for (;;) {
        const double d = std::bit_cast<double>(random.next());
        if (std::isfinite(d))
            return d;
    }
}

TEST(PortableCosine, TwoOverPiToAllItsBits)
{
    constexpr int bitCount = 64 * static_cast<int>(x3cos::detail::kTwoOverPi.size());
    Mpfr twoOverPi(bitCount + 64);
    mpfr_const_pi(twoOverPi.get(), MPFR_RNDN);
    mpfr_ui_div(twoOverPi.get(), 2, twoOverPi.get(), MPFR_RNDN);
    // floor(2/pi * 2^bitCount), limb by limb from the top
    Mpfr scaled(bitCount + 64);
    mpfr_mul_2ui(scaled.get(), twoOverPi.get(), bitCount, MPFR_RNDN);
    mpz_t z, limb;
    mpz_inits(z, limb, nullptr);
    mpfr_get_z(z, scaled.get(), MPFR_RNDD);
    for (std::size_t i = 0; i != x3cos::detail::kTwoOverPi.size(); ++i) {
        mpz_fdiv_q_2exp(limb, z, static_cast<mp_bitcnt_t>(bitCount - 64 * static_cast<int>(i + 1)));
        mpz_fdiv_r_2exp(limb, limb, 64);
        std::uint64_t value = 0;
        mpz_export(&value, nullptr, -1, sizeof value, 0, 0, limb);
        EXPECT_EQ(value, x3cos::detail::kTwoOverPi[i]) << "limb " << i;
    }
    mpz_clears(z, limb, nullptr);
}

// Faithful everywhere: below one unit in the last place of the result from
// cos x, and in practice the nearest extended value. Doubles of every
// magnitude, those nearest to multiples of pi/2 (where the reduction
// cancels most) and the double that comes closest to one of all.
TEST(PortableCosine, FaithfulAgainstMpfr)
{
    std::vector<double> xs = {0.0, -0.0, 4.9406564584124654e-324, 0x1p-32, 0x1p-33, 0.78539816339744828,
                              0.78539816339744839, 1.5707963267948966, 3.1415926535897931, 1e22, 1.7976931348623157e308,
                              6381956970095103.0 * 0x1p797};
    for (int k = 1; k <= 2000; ++k) {
        const double near = static_cast<double>(k) * 1.5707963267948966;
        xs.push_back(near);
        xs.push_back(std::nextafter(near, 0.0));
        xs.push_back(std::nextafter(near, 1e300));
    }
    Random random(7853981633974483);
    for (int i = 0; i != 100'000; ++i)
        xs.push_back(randomFiniteDouble(random));
    for (int i = 0; i != 100'000; ++i)
        xs.push_back(std::ldexp(static_cast<double>(random.next() >> 11), -53 + static_cast<int>(random.next() % 12)));

    Mpfr exact(256), got(64), error(256), rounded(64);
    int notNearest = 0;
    for (const double x : xs) {
        const SoftExtended c = x3cos::portableCosine(x);
        mpfr_set_d(exact.get(), x, MPFR_RNDN);
        mpfr_cos(exact.get(), exact.get(), MPFR_RNDN);
        setExtended(got.get(), c);
        mpfr_sub(error.get(), got.get(), exact.get(), MPFR_RNDN);
        mpfr_abs(error.get(), error.get(), MPFR_RNDN);
        // one unit in the last place of c: 2^(exponent - 63)
        const long unitExponent = mpfr_get_exp(got.get()) - 64;
        ASSERT_LT(mpfr_cmp_ui_2exp(error.get(), 1, unitExponent), 0) << std::setprecision(17) << "cos " << x;
        mpfr_set(rounded.get(), exact.get(), MPFR_RNDN);
        notNearest += mpfr_equal_p(rounded.get(), got.get()) ? 0 : 1;
    }
    std::printf("%d of %zu not the nearest extended value\n", notNearest, xs.size());
    EXPECT_LE(notNearest, 2) << "of " << xs.size();
}

// The studied function has one real root r, and the search only ever asks
// for its sign at doubles (and whether it is zero). For x <= 0 it is below
// -0.5 (x^3 <= 0, and cos x >= cos 1 while |x| <= 1, x^3 < -1 beyond); for
// x > 0 it increases (f' = 3x^2 + sin x > 0 up to pi, and f > 30 beyond).
// So over all doubles |f| is smallest at the two doubles next to r, and
// there MPFR shows it to be about 10^-16 (-9.5e-17 and 2.4e-16), while an evaluation in
// the extended format errs by less than 2.2e-19 (the cube's two roundings,
// 2^-64 of it each, a cosine within an ulp or two, an exact difference).
// So at every double both evaluations give the exact sign of f, and no
// double comes close enough to r for two faithful evaluations to differ:
// the list of doubles "within a hair" (|f| below the error bound) is empty.
// The tests below check that bound at the doubles nearest r (where the
// margin is smallest), the cosines' error there, the sign at every double in
// a wide window around r, and the sign at random doubles elsewhere (where
// only a gross error, of a broken reduction say, could flip it). The x87
// path's cosine is the C library's cosl, so this is shown for each one the
// tests run with: glibc's on Linux, MinGW-w64's own (linked in from
// libmingwex, whatever Windows or wine has) in the Windows build, whose
// errors differ (around r up to 0.505 and 0.549 units in the last place).
class StudiedFunctionSign : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // r to 200 bits: f is increasing near it; 100 Newton steps are
        // plenty from 0.865.
        Mpfr r(200), fr(200), d(200), t(200);
        mpfr_set_d(r.get(), 0.865, MPFR_RNDN);
        for (int i = 0; i != 12; ++i) {
            mpfr_pow_ui(fr.get(), r.get(), 3, MPFR_RNDN);
            mpfr_cos(t.get(), r.get(), MPFR_RNDN);
            mpfr_sub(fr.get(), fr.get(), t.get(), MPFR_RNDN);
            mpfr_sqr(d.get(), r.get(), MPFR_RNDN);
            mpfr_mul_ui(d.get(), d.get(), 3, MPFR_RNDN);
            mpfr_sin(t.get(), r.get(), MPFR_RNDN);
            mpfr_add(d.get(), d.get(), t.get(), MPFR_RNDN);
            mpfr_div(fr.get(), fr.get(), d.get(), MPFR_RNDN);
            mpfr_sub(r.get(), r.get(), fr.get(), MPFR_RNDN);
        }
        below = mpfr_get_d(r.get(), MPFR_RNDD);
        above = std::nextafter(below, 1.0);
    }

    // f(x) exactly enough (200 bits)
    static double exactF(double x)
    {
        Mpfr v(200), c(200);
        mpfr_set_d(v.get(), x, MPFR_RNDN);
        mpfr_cos(c.get(), v.get(), MPFR_RNDN);
        mpfr_pow_ui(v.get(), v.get(), 3, MPFR_RNDN);
        mpfr_sub(v.get(), v.get(), c.get(), MPFR_RNDN);
        return mpfr_get_d(v.get(), MPFR_RNDN);
    }

    // Whether f(x) > 0 at a double x: exactly when x lies above the root.
    static bool exactlyPositive(double x) { return x >= above; }

    static inline double below = 0; // the doubles on either side of the root
    static inline double above = 0;
};

TEST_F(StudiedFunctionSign, NoDoubleWithinAHairOfTheRoot)
{
    constexpr double errorBound = 2.2e-19;
    EXPECT_EQ(below, 0.86547403310161444);
    for (int k = 0; k != 4096; ++k) {
        for (const double x : {std::nextafter(below, -1.0) - k * 0x1p-53, above + k * 0x1p-53}) {
            const double f = exactF(x);
            ASSERT_GT(std::fabs(f), 100 * errorBound) << std::setprecision(17) << x;
            const double soft = x3cos::studiedFunctionIn<SoftExtended>(x).toDouble();
            EXPECT_LT(std::fabs(soft - f), errorBound) << std::setprecision(17) << x;
#ifdef X3COS_HAVE_X87
            const double x87 = x3cos::studiedFunctionIn<x3cos::X87Extended>(x).toDouble();
            EXPECT_LT(std::fabs(x87 - f), errorBound) << std::setprecision(17) << x;
#endif
        }
    }
    for (const double x : {below, above})
        std::printf("f(%.17g) = %.6e\n", x, exactF(x));
}

// The cosines' error at the same doubles, the bound's "an ulp or two": below
// one unit in the last place of the result (cos x is in [1/2, 1) there: a
// unit is 2^-64).
TEST_F(StudiedFunctionSign, CosinesWithinAnUlpNearTheRoot)
{
    Mpfr exact(200), got(64), error(200);
    double largest[2] = {0, 0}; // portable, x87
    for (int k = 0; k != 4096; ++k) {
        for (const double x : {std::nextafter(below, -1.0) - k * 0x1p-53, above + k * 0x1p-53}) {
            mpfr_set_d(exact.get(), x, MPFR_RNDN);
            mpfr_cos(exact.get(), exact.get(), MPFR_RNDN);
            const SoftExtended soft = x3cos::extendedCosine<SoftExtended>(x);
#ifdef X3COS_HAVE_X87
            const SoftExtended x87 = SoftExtended::fromBits(x3cos::extendedCosine<x3cos::X87Extended>(x).signExponent(),
                                                            x3cos::extendedCosine<x3cos::X87Extended>(x).significand());
            const int count = 2;
#else
            const SoftExtended x87 = soft;
            const int count = 1;
#endif
            const SoftExtended results[2] = {soft, x87};
            for (int i = 0; i != count; ++i) {
                setExtended(got.get(), results[i]);
                mpfr_sub(error.get(), got.get(), exact.get(), MPFR_RNDN);
                mpfr_mul_2si(error.get(), error.get(), 64, MPFR_RNDN);
                const double ulps = std::fabs(mpfr_get_d(error.get(), MPFR_RNDN));
                largest[i] = std::max(largest[i], ulps);
                ASSERT_LT(ulps, 1.0) << (i == 0 ? "portable" : "x87") << " cos " << std::setprecision(17) << x;
            }
        }
    }
    std::printf("largest error near the root: portable cosine %.3f ulp, x87 path's cosl %.3f ulp\n", largest[0],
                largest[1]);
}

void expectExactSign(double x, bool positive, long& wrong)
{
    const bool soft = !x3cos::studiedFunctionIn<SoftExtended>(x).signbit();
    bool ok = soft == positive && !x3cos::studiedFunctionIn<SoftExtended>(x).isZero();
#ifdef X3COS_HAVE_X87
    const x3cos::X87Extended x87 = x3cos::studiedFunctionIn<x3cos::X87Extended>(x);
    ok = ok && !x87.signbit() == positive && !x87.isZero();
#endif
    if (!ok && ++wrong <= 10)
        ADD_FAILURE() << std::setprecision(17) << "sign of f(" << x << ")";
}

TEST_F(StudiedFunctionSign, SameAtEveryDoubleAroundTheRoot)
{
    // 2^20 doubles on each side: x from r - 1.2e-10 to r + 1.2e-10
    long wrong = 0;
    double x = below;
    for (int k = 0; k != 1 << 20; ++k, x = std::nextafter(x, -1.0))
        expectExactSign(x, false, wrong);
    x = above;
    for (int k = 0; k != 1 << 20; ++k, x = std::nextafter(x, 2.0))
        expectExactSign(x, true, wrong);
    EXPECT_EQ(wrong, 0);
}

TEST_F(StudiedFunctionSign, SameAtRandomDoubles)
{
    Random random(20261222);
    long wrong = 0;
    for (int i = 0; i != 1'000'000; ++i) {
        // every magnitude, and as many between -4 and 4
        const double x = i % 2 == 0 ? randomFiniteDouble(random)
                                    : -4 + 8 * static_cast<double>(random.next() >> 11) * 0x1p-53;
        expectExactSign(x, exactlyPositive(x), wrong);
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
