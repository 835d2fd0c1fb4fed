// SPDX-License-Identifier: MIT
#pragma once

// The check every number text test makes of a reading: the value bit for
// bit, or the exact error type and message.

#include "extended.h"
#include "exception.h"
#include "extendedliteral.h"
#include "numbertext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace x3cos::test {

// A value as "%g [sign and exponent:significand]", for failure messages.
inline std::string hexOf(Extended v)
{
    const auto b = x3cos::detail::bitsOf(v);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g [%04x:%016llx]", v.toDouble(), b.signExponent,
                  static_cast<unsigned long long>(b.significand));
    return buf;
}

inline std::string notANumber(const std::string& text)
{
    return "'" + text + "' is not a valid floating point value";
}

// Reads `text` and checks the outcome: the value bit for bit (so -0 differs
// from 0), or the exact error type and message.
inline void expectRead(const NumberText& nt, const std::string& text, bool valid, long double expected)
{
    SCOPED_TRACE("text '" + text + "'");
    try {
        const Extended v = nt.read(text);
        EXPECT_TRUE(valid) << "read as " << hexOf(v);
        if (valid) {
            EXPECT_TRUE(x3cos::detail::sameBits(v, extendedOf(expected)))
                << "got " << hexOf(v) << ", expected " << hexOf(extendedOf(expected));
        }
    } catch (const EConvertError& e) {
        EXPECT_FALSE(valid) << "threw: " << e.what();
        // message() holds the whole text, a NUL included; what() stops there
        EXPECT_EQ(e.message(), notANumber(text));
        EXPECT_STREQ(e.what(), notANumber(text).c_str());
    }
}

} // namespace x3cos::test
