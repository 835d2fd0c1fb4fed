// SPDX-License-Identifier: MIT
// Reading and the root search give the same bits whatever the thread's x87
// unit was left at: in threads set to 53 and 24 bits of precision and to the
// other roundings, and on Windows in a thread made by CreateThread, which
// starts at 53 bits. Against MPFR and the root's known value; the thread's
// own setting is given back after each call, a throwing one too.
#include "bisection.h"
#include "exception.h"
#include "numbertext.h"
#include "numbertext_oracle.h"
#include "studiedfunction.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using x3cos::test::MpfrFormat;

std::uint16_t controlWord()
{
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void setControlWord(std::uint16_t cw)
{
    asm volatile("fldcw %0" : : "m"(cw) : "memory");
}

// Texts for each reading path: the 64-bit one (small powers of ten, the
// fast path), a long one and one far out (the exact path). 4.91E-6 is
// rounded twice on its way to a double (to 64 bits, then to 53), which
// gives another double than one rounding at 53-bit precision would.
constexpr std::array kTexts = {"0.1",     "0.3",    "2.5E-7",        "1E23", "123456789.987654321", "3.14159265358979323846264338",
                               "1E-4000", "4.91E-6", "6.02214076E23"};

// What a thread computes, and its control word around the work.
struct Work {
    std::array<x3cos::Extended, kTexts.size()> read{};
    std::array<double, kTexts.size()> narrowed{};
    x3cos::Bisection root;
    x3cos::Bisection plainRoot; // over a function pointer
    std::uint16_t before = 0;
    std::uint16_t afterReading = 0;
    std::uint16_t afterThrowing = 0;
    bool threw = false; // "1.2.3" refused, as it must be
    std::uint16_t afterSearching = 0;
};

void doWork(Work& w)
{
    w.before = controlWord();
    const x3cos::NumberText text;
    for (std::size_t i = 0; i != kTexts.size(); ++i) {
        w.read[i] = text.read(kTexts[i]);
        w.narrowed[i] = text.readDouble(kTexts[i]);
    }
    w.afterReading = controlWord();
    try {
        (void)text.read("1.2.3");
        w.threw = false;
    } catch (const x3cos::EConvertError&) {
        w.threw = true;
    }
    w.afterThrowing = controlWord();
    w.root = x3cos::bisect(0, 1, 0);
    w.plainRoot = x3cos::bisect(0, 1, 0, x3cos::studiedFunction);
    w.afterSearching = controlWord();
}

std::string hex(std::uint64_t v)
{
    std::ostringstream s;
    s << std::hex << std::setw(16) << std::setfill('0') << v;
    return s.str();
}

// The results against MPFR and the root's known value (checked here, in the
// test's own thread).
void expectRight(const Work& w, std::uint16_t threadsWord)
{
    EXPECT_EQ(w.afterReading, threadsWord);
    EXPECT_EQ(w.afterThrowing, threadsWord);
    EXPECT_TRUE(w.threw) << "\"1.2.3\" was not refused";
    EXPECT_EQ(w.afterSearching, threadsWord);
    for (std::size_t i = 0; i != kTexts.size(); ++i) {
        auto ext = MpfrFormat::extended();
        ASSERT_TRUE(ext.fromDecimal(kTexts[i]));
        EXPECT_TRUE(ext.equals(x3cos::test::longDoubleOf(w.read[i])))
            << kTexts[i] << " read as " << x3cos::test::hexOf(x3cos::test::longDoubleOf(w.read[i]));
        // The double: MPFR's extended value rounded once more.
        const long double extended = ext.toLongDouble();
        auto binary64 = MpfrFormat::binary64();
        ASSERT_TRUE(binary64.fromLongDouble(extended));
        EXPECT_EQ(w.narrowed[i], mpfr_get_d(binary64.get(), MPFR_RNDN)) << kTexts[i];
    }
    EXPECT_EQ(hex(x3cos::detail::bitsOf(w.read[0]).significand), "cccccccccccccccd") << "0.1";
    // bisect(0, 1, 0): the two doubles next to the root, and their midpoint
    // (the lower one plus 2^-54) in the extended format
    constexpr double below = 0.86547403310161444;
    const std::uint64_t midpoint = (((std::bit_cast<std::uint64_t>(below) & ((std::uint64_t{1} << 52) - 1))
                                     | (std::uint64_t{1} << 52))
                                    << 11)
                                   | (std::uint64_t{1} << 10);
    for (const x3cos::Bisection& r : {w.root, w.plainRoot}) {
        EXPECT_EQ(r.halvings, 54);
        EXPECT_EQ(r.left, below);
        EXPECT_EQ(r.right, std::nextafter(below, 1.0));
        EXPECT_EQ(r.root.signExponent(), 0x3FFE);
        EXPECT_EQ(hex(r.root.significand()), hex(midpoint));
    }
}

struct Setting {
    std::uint16_t controlWord;
    const char* name;
};

void PrintTo(const Setting& s, std::ostream* os)
{
    *os << s.name;
}

class X87Setting : public ::testing::TestWithParam<Setting> {};

TEST_P(X87Setting, SameResultsInAThreadSetSo)
{
    Work w;
    std::thread thread([&w] {
        setControlWord(GetParam().controlWord);
        doWork(w);
    });
    thread.join();
    EXPECT_EQ(w.before, GetParam().controlWord);
    expectRight(w, GetParam().controlWord);
}

// Precision control in bits 8-9 (00: 24 bits, 10: 53, 11: 64), rounding
// control in bits 10-11 (00 nearest, 01 down, 10 up, 11 toward zero), every
// exception masked.
INSTANTIATE_TEST_SUITE_P(X87Precision, X87Setting,
                         ::testing::Values(Setting{0x037F, "Bits64Nearest"}, Setting{0x027F, "Bits53Nearest"},
                                           Setting{0x007F, "Bits24Nearest"}, Setting{0x077F, "Bits64Down"},
                                           Setting{0x0B7F, "Bits64Up"}, Setting{0x0E7F, "Bits53TowardZero"}),
                         [](const auto& p) { return std::string(p.param.name); });

#ifdef _WIN32
// A thread as Windows makes it (QThread's start on Windows comes to the same).
TEST(X87Precision, SameResultsInAThreadMadeByCreateThread)
{
    Work w;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* work) -> DWORD {
            doWork(*static_cast<Work*>(work));
            return 0;
        },
        &w, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 60'000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // Windows x64 starts such a thread at 53-bit precision: the case this is about
    EXPECT_EQ(w.before, 0x027F) << "the thread did not start at 53 bits";
    expectRight(w, w.before);
}
#endif

} // namespace
