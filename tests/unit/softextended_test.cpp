// SPDX-License-Identifier: MIT
// The extended format in integer arithmetic: known roundings, then the same
// bits as the x87 unit on random operations and on random root searches.
#include "bisection.h"
#include "softextended.h"
#include "studiedfunction.h"
#include "splitmix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace x3cos {

void PrintTo(const SoftExtended& v, std::ostream* os)
{
    *os << std::hex << std::setfill('0') << std::setw(4) << v.signExponent() << ' ' << std::setw(16)
        << v.significand() << std::dec;
}

} // namespace x3cos

namespace {

using x3cos::SoftExtended;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

SoftExtended bits(std::uint16_t signExponent, std::uint64_t significand)
{
    return SoftExtended::fromBits(signExponent, significand);
}

// 1, its neighbours, and the smallest and largest values of the format.
const SoftExtended one = bits(0x3FFF, kTop);
const SoftExtended minSubnormal = bits(0, 1);
const SoftExtended minNormal = bits(1, kTop);
const SoftExtended maxFinite = bits(0x7FFE, ~std::uint64_t{0});
const SoftExtended infinity = bits(0x7FFF, kTop);

struct Rounding {
    const char* what;
    SoftExtended result, expected;
};

void PrintTo(const Rounding& c, std::ostream* os)
{
    *os << c.what;
}

class KnownRoundings : public testing::TestWithParam<Rounding> {};

INSTANTIATE_TEST_SUITE_P(Ties, KnownRoundings,
    testing::Values(
        Rounding{"1 + 2^-64, a tie, stays at the even 1", one + bits(0x3FFF - 64, kTop), one},
        Rounding{"(1 + 2^-63) + 2^-64 goes up to the even 1 + 2^-62", bits(0x3FFF, kTop | 1) + bits(0x3FFF - 64, kTop),
                 bits(0x3FFF, kTop | 2)},
        Rounding{"1 + (2^-64 + 2^-127) is above the tie", one + bits(0x3FFF - 64, kTop | 1), bits(0x3FFF, kTop | 1)},
        Rounding{"1 - 2^-65 is a tie below 1, back to 1", one - bits(0x3FFF - 65, kTop), one},
        Rounding{"(2^64 - 1)^2 = 2^128 - 2^65 + 1 rounds down",
                 bits(0x3FFF + 63, ~std::uint64_t{0}) * bits(0x3FFF + 63, ~std::uint64_t{0}),
                 bits(0x3FFF + 127, ~std::uint64_t{0} - 1)},
        Rounding{"(2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3, a tie, goes up to the even 2^64 + 2^34 + 4",
                 bits(0x3FFF + 32, kTop | std::uint64_t{1} << 31) * bits(0x3FFF + 32, kTop | std::uint64_t{3} << 31),
                 bits(0x3FFF + 64, kTop | (std::uint64_t{1} << 33) | 2)},
        Rounding{"1/3 rounds up", one / SoftExtended(3.0), bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
        Rounding{"1/7 rounds down", one / SoftExtended(7.0), bits(0x3FFC, 0x9249249249249249)},
        Rounding{"the smallest normal over 2^64 is a subnormal tie", minNormal / bits(0x3FFF + 64, kTop), SoftExtended()},
        Rounding{"half the smallest subnormal is a tie to 0", minSubnormal.half(), SoftExtended()},
        Rounding{"half of three times it goes to the even 2", bits(0, 3).half(), bits(0, 2)},
        Rounding{"half the smallest normal is exact", minNormal.half(), bits(0, kTop >> 1)},
        Rounding{"a subnormal result of a product", minNormal * bits(0x3FFF - 3, kTop | (kTop >> 1)), bits(0, 0x1800000000000000)},
        Rounding{"the largest value times 2 overflows", maxFinite * bits(0x4000, kTop), infinity},
        Rounding{"the largest value plus half its unit overflows (a tie, to even)", maxFinite + bits(0x7FFE - 64, kTop),
                 infinity},
        Rounding{"-0 + -0 is -0", -SoftExtended() + -SoftExtended(), -SoftExtended()},
        Rounding{"x - x is +0", bits(0xC123, kTop | 77) - bits(0xC123, kTop | 77), SoftExtended()},
        Rounding{"a double is exact, subnormal ones too", SoftExtended(4.9406564584124654e-324), bits(0x3FFF - 1074, kTop)}));

TEST_P(KnownRoundings, GiveTheBitsOfTheX87Unit)
{
    EXPECT_EQ(GetParam().result.signExponent(), GetParam().expected.signExponent());
    EXPECT_EQ(GetParam().result.significand(), GetParam().expected.significand());
}

struct Narrowing {
    SoftExtended value;
    double expected; // cppcheck-suppress unusedStructMember
};

class ToDouble : public testing::TestWithParam<Narrowing> {};

INSTANTIATE_TEST_SUITE_P(Ties, ToDouble,
    testing::Values(
        Narrowing{bits(0x3FFF, kTop | 0x400), 1.0},                       // 1 + 2^-53: a tie, to even
        Narrowing{bits(0x3FFF, kTop | 0xC00), 1.0 + 2 * DBL_EPSILON},     // 1 + 3 * 2^-53: up to even
        Narrowing{bits(0x3FFF, kTop | 0x401), 1.0 + DBL_EPSILON},         // above the tie
        Narrowing{bits(0x43FE, ~std::uint64_t{0} << 11), DBL_MAX},
        Narrowing{bits(0x43FE, (~std::uint64_t{0} << 11) | 0x3FF), DBL_MAX}, // below the tie
        Narrowing{bits(0x43FE, ~std::uint64_t{0} << 10), INFINITY},      // DBL_MAX + half its unit
        Narrowing{bits(0xC3FE, ~std::uint64_t{0} << 10), -INFINITY},
        Narrowing{bits(0x3FFF - 1075, kTop), 0.0},                        // half the smallest subnormal
        Narrowing{bits(0x3FFF - 1075, kTop | 1), 4.9406564584124654e-324},
        Narrowing{bits(0x3FFF - 1074, kTop | (kTop >> 1)), 2 * 4.9406564584124654e-324}, // 1.5 units, to 2
        Narrowing{bits(0x3FFF - 1023, ~std::uint64_t{0}), DBL_MIN},       // rounds up into the normals
        Narrowing{minSubnormal, 0.0},
        Narrowing{-minSubnormal, -0.0}));

TEST_P(ToDouble, RoundsOnceToNearestEven)
{
    const double d = GetParam().value.toDouble();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(GetParam().expected)) << d;
}

TEST(SoftExtended, Compares)
{
    const SoftExtended nan = bits(0xFFFF, 0xC000000000000000);
    const SoftExtended zero{};
    const SoftExtended negativeZero = -zero;
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_FALSE(zero < negativeZero || negativeZero < zero);
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < one || one < nan || nan <= nan);
    EXPECT_TRUE(-one < -minSubnormal && -minSubnormal < SoftExtended() && minSubnormal < minNormal);
    EXPECT_TRUE(minNormal < one && one < maxFinite && maxFinite < infinity);
    EXPECT_TRUE((infinity - infinity).isNaN());
    EXPECT_TRUE((SoftExtended() * infinity).isNaN());
}

#ifdef X3COS_HAVE_X87

using x3cos::X87Extended;

using x3cos::test::Random;

// Operands weighted towards the boundaries: significands with few bits
// (their sums and products are often exact ties), exponents at the ends of
// the range and next to each other, the format's special values.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : m_random(seed) {}

    std::uint64_t significand()
    {
        std::uint64_t s = m_random.next() | kTop;
        switch (m_random.below(4)) {
        case 0:
            return s; // all bits
        case 1:
            return s & ~(~std::uint64_t{0} >> (1 + m_random.below(63))); // the top 1..63 bits
        case 2:
            return kTop | (s & 0xFF); // low bits only
        default:
            return (m_random.next() & 1) ? ~std::uint64_t{0} : kTop | (~std::uint64_t{0} << (1 + m_random.below(63)));
        }
    }

    int exponent()
    {
        switch (m_random.below(6)) {
        case 0:
            return static_cast<int>(m_random.below(0x7FFF)); // anywhere, the subnormals' 0 included
        case 1:
            return static_cast<int>(m_random.below(130)); // near and below the smallest normals
        case 2:
            return 0x7FFE - static_cast<int>(m_random.below(130)); // near the largest
        case 3:
            return 0x3FFF + 1024 - 70 + static_cast<int>(m_random.below(140)); // near the double range's ends
        case 4:
            return 0x3FFF - 1022 - 140 + static_cast<int>(m_random.below(140));
        default:
            return 0x3FFF - 70 + static_cast<int>(m_random.below(140)); // around 1
        }
    }

    SoftExtended extended()
    {
        const unsigned kind = m_random.below(64);
        const std::uint16_t sign = (m_random.next() & 1) ? 0x8000 : 0;
        if (kind == 0)
            return bits(sign, 0);
        if (kind == 1)
            return bits(sign | 0x7FFF, kTop); // infinity
        if (kind == 2)
            return bits(sign | 0x7FFF, kTop | (m_random.next() >> 2) | (kTop >> 1)); // quiet NaN
        if (kind < 12)
            return SoftExtended(randomDouble());
        const int e = exponent();
        const std::uint64_t s = significand();
        if (e == 0)
            return bits(sign, s >> (1 + m_random.below(63))); // subnormal
        return bits(static_cast<std::uint16_t>(sign | e), s);
    }

    // A second operand near the first: its exponent within 70 of the
    // first's, so that sums cancel, carry and tie.
    SoftExtended near(SoftExtended a)
    {
        const int e = (a.signExponent() & 0x7FFF) + static_cast<int>(m_random.below(141)) - 70;
        if (e <= 0 || e >= 0x7FFF)
            return extended();
        const std::uint16_t sign = (m_random.next() & 1) ? 0x8000 : 0;
        return bits(static_cast<std::uint16_t>(sign | e), significand());
    }

    double randomDouble()
    {
        std::uint64_t b = m_random.next();
        if (m_random.below(4) == 0) // subnormals and the ends of the exponent range
            b = (b & 0x800FFFFFFFFFFFFFu) | (std::uint64_t{m_random.below(2) ? m_random.below(3) : 0x7FE - m_random.below(3)} << 52);
        return std::bit_cast<double>(b);
    }

    Random& random() { return m_random; }

private:
    Random m_random;
};

X87Extended onX87(SoftExtended v)
{
    return X87Extended::fromBits(v.signExponent(), v.significand());
}

// Same bits, or both NaN (which NaN an operation on NaNs gives is left open).
bool same(SoftExtended soft, X87Extended x87)
{
    if (soft.isNaN() || x87.isNaN())
        return soft.isNaN() && x87.isNaN();
    return soft.signExponent() == x87.signExponent() && soft.significand() == x87.significand();
}

bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string show(SoftExtended v)
{
    std::ostringstream os;
    x3cos::PrintTo(v, &os);
    return os.str();
}

// 10^7 operations of every kind the program uses; each must give the x87
// unit's bits.
TEST(SoftExtendedOnX87, SameBitsOnRandomOperations)
{
    Operands operands(20261222);
    constexpr long kRounds = 1'250'000; // 9 operations each
    long operations = 0;
    long differences = 0;
    const auto check = [&](bool ok, const char* op, SoftExtended a, SoftExtended b) {
        ++operations;
        if (!ok && ++differences <= 10)
            ADD_FAILURE() << op << " of " << show(a) << " and " << show(b);
    };
    for (long i = 0; i < kRounds; ++i) {
        const SoftExtended a = operands.extended();
        const SoftExtended b = operands.random().below(2) ? operands.near(a) : operands.extended();
        const X87Extended x = onX87(a);
        const X87Extended y = onX87(b);
        check(same(a + b, x + y), "sum", a, b);
        check(same(a - b, x - y), "difference", a, b);
        check(same(a * b, x * y), "product", a, b);
        check(same(a / b, x / y), "quotient", a, b);
        check(same(a.half(), x.half()), "half", a, a);
        check((a < b) == (x < y) && (a == b) == (x == y) && (a <= b) == (x <= y) && (a >= b) == (x >= y), "comparison",
              a, b);
        check(sameDouble(a.toDouble(), x.toDouble()), "narrowing", a, a);
        const double d = operands.randomDouble();
        check(same(SoftExtended(d), X87Extended(d)), "widening", SoftExtended(d), SoftExtended(d));
        // the sum of two doubles, halved and narrowed: the midpoint
        const double e = operands.randomDouble();
        check(sameDouble((SoftExtended(d) + SoftExtended(e)).half().toDouble(),
                         (X87Extended(d) + X87Extended(e)).half().toDouble()),
              "midpoint", SoftExtended(d), SoftExtended(e));
    }
    EXPECT_GE(operations, 10'000'000);
    EXPECT_EQ(differences, 0) << "of " << operations << " operations";
}

// A root search on one path: its result, or which error it ended with.
struct Outcome {
    enum Kind : std::uint8_t { Found, NoSignChange, NotFinite } kind = Found;
    int halvings = 0;
    double left = 0, right = 0;
    std::uint16_t rootExponent = 0;
    std::uint64_t rootSignificand = 0;
};

template <class E>
Outcome outcomeOf(double a, double b, double tolerance)
{
    try {
        const auto r = x3cos::detail::search<E>(a, b, tolerance, x3cos::studiedFunctionIn<E>,
                                                [](E v) { return v < E(); });
        return {Outcome::Found, r.halvings, r.left, r.right, r.root.signExponent(), r.root.significand()};
    } catch (const x3cos::NoSignChange&) {
        return {Outcome::NoSignChange};
    } catch (const std::invalid_argument&) { // a NaN or infinite end
        return {Outcome::NotFinite};
    }
}

// 10^6 root searches on both paths: the same halvings, bracket and root.
TEST(SoftExtendedOnX87, SameRootSearches)
{
    Operands operands(8654740331016144);
    Random& random = operands.random();
    constexpr long kSearches = 1'000'000;
    long differences = 0;
    long halvings = 0;
    const auto uniform = [&random](double from, double to) {
        return from + (to - from) * static_cast<double>(random.next() >> 11) * 0x1p-53;
    };
    for (long i = 0; i < kSearches; ++i) {
        double a, b;
        switch (random.below(8)) {
        case 0:
        case 1:
        case 2: // around the root, often a hair from it
            a = uniform(0.86, 0.8654740331016144);
            b = uniform(0.8654740331016144, 0.87);
            break;
        case 3:
        case 4:
        case 5:
            a = uniform(-3, 0.86);
            b = uniform(0.87, 3);
            break;
        case 6: // any doubles at all
            a = operands.randomDouble();
            b = operands.randomDouble();
            break;
        default:
            a = -std::ldexp(uniform(1, 2), static_cast<int>(random.below(1024)));
            b = std::ldexp(uniform(1, 2), static_cast<int>(random.below(1024)));
        }
        // Tolerances from the width of the interval down to 2^-24 of it (a
        // dozen halvings on average, which keeps the million searches to
        // seconds), and now and then 0: on to neighbouring doubles.
        const double width = std::fabs(b / 2 - a / 2);
        const double tolerance = random.below(32) == 0 && width < 4
            ? 0
            : width * uniform(1, 2) * std::ldexp(1.0, -static_cast<int>(random.below(25)));
        const Outcome soft = outcomeOf<SoftExtended>(a, b, tolerance);
        const Outcome x87 = outcomeOf<X87Extended>(a, b, tolerance);
        halvings += soft.halvings;
        const bool ok = soft.kind == x87.kind && soft.halvings == x87.halvings && sameDouble(soft.left, x87.left)
            && sameDouble(soft.right, x87.right) && soft.rootExponent == x87.rootExponent
            && soft.rootSignificand == x87.rootSignificand;
        if (!ok && ++differences <= 10)
            ADD_FAILURE() << std::setprecision(17) << "bisect(" << a << ", " << b << ", " << tolerance << ")";
    }
    EXPECT_EQ(differences, 0) << "of " << kSearches << " searches";
    RecordProperty("halvings", std::to_string(halvings));
}

#endif

} // namespace
