// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// The window's reading and root search behind one call each, built twice
// (bench/CMakeLists.txt): as x3cos::bench, on the libraries as they are, and
// as x3cos_unchecked::bench, on a copy of them that takes the x87 unit's
// setting as right without looking at it (X3COS_X87_UNCHECKED). One program
// runs both, interleaved, to measure what the look costs; both go through
// the same kind of call.
#define X3COS_X87_VARIANT(ns)                                                                            \
    namespace ns::bench {                                                                                \
    /* NumberText('.').readDouble(text) */                                                               \
    double readDouble(std::string_view text);                                                            \
    /* bisect(a, b, tolerance): the root as a double, and the halvings */                                \
    void bisect(double a, double b, double tolerance, double& root, int& halvings);                      \
    }
X3COS_X87_VARIANT(x3cos)
X3COS_X87_VARIANT(x3cos_unchecked)
#undef X3COS_X87_VARIANT
