// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"
#include "x87precision.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace x3cos {

// Turns the text of an entry field into a number and a number into the text
// of a label, with a decimal separator given by the caller (the window passes
// the one from the user's regional settings). Nothing here reads the process
// locale or any other global state. Texts are UTF-8.
//
// Reading, with '.' as separator:
//   "0.5"      -> 0.5        "  0.5  "  -> 0.5        "."     -> 0
//   "-."       -> -0         "5E"       -> 5          "5e-"   -> 5
//   "1E00000000001" -> 10    "1e-4999"  -> 0          "1E0500" -> 1e500 (extended)
//   "", "   ", "+", "E5", "- 5", "5 E3", "1.2.3", "1,000", "\t1", "1E5000",
//   "1E4999"   -> EConvertError "'<text>' is not a valid floating point value"
//
// Writing, with '.' as separator:
//   20 -> "20"   -3 -> "-3"   -0.0 -> "0"   0.0001 -> "0.0001"
//   0.00001234 -> "1.234E-5"   1e14 -> "100000000000000"   1e15 -> "1E15"
//   1.0L/3 -> "0.333333333333333"   2.0L/3 -> "0.666666666666667"
//   0.1 + 0.2 (double) -> "0.3"   123456789012345678 -> "1.23456789012346E17"
class NumberText {
public:
    explicit NumberText(char32_t separator = U'.') noexcept : m_separator(separator) {}

    char32_t separator() const noexcept { return m_separator; }

    // The whole text as a number in the 80-bit extended format, rounded once
    // from its exact value. Throws EConvertError for a text that is not a
    // number or whose value is beyond the extended range.
    Extended read(std::string_view text) const;
    // The same value as the double it is stored in, rounded to nearest:
    // narrowToDouble(read(text)), in one call that sets up the x87 unit
    // only where a text needs it. Throws EConvertError as read() does, then
    // EOverflow when the value lies beyond the double range.
    double readDouble(std::string_view text) const;

    // General format with 15 significant digits, in two steps: the digits
    // (18 significant ones rounded to 15, trailing zeros dropped), then their
    // layout, plain for exponents from -3 to 15 and scientific otherwise.
    // Infinities and NaNs, which read() never returns, are written "INF",
    // "-INF" and "NAN".
    std::string write(Extended value) const;
    // The same text as write(Extended(value)), from the double's own bits.
    std::string write(double value) const;

private:
    std::string writeFinite(bool negative, std::uint64_t significand, int binaryExponent) const;

    char32_t m_separator;
};

namespace detail {
[[noreturn]] void throwNarrowingOverflow();
}

// A value read from a field as the double it is stored in, rounded to
// nearest. Throws EOverflow when it lies beyond the double range.
// (Inline: the 80-bit value goes straight from read() to the rounding,
// without passing through memory.)
inline double narrowToDouble(Extended value)
{
    // One rounding to nearest-even; beyond DBL_MAX + half an ulp (or at it:
    // ties to even go up there) the result is infinite.
    const double d = X87Precision::run([value] { return value.toDouble(); });
    if (std::isinf(d))
        detail::throwNarrowingOverflow();
    return d;
}

} // namespace x3cos
