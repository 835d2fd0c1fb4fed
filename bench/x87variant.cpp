// SPDX-License-Identifier: MIT
#include "x87variant.h"

#include "bisection.h"
#include "numbertext.h"

namespace x3cos::bench {

// Both functions forward to the libraries and pass back plain doubles and an int, so a caller
// needs none of their types.
double readDouble(std::string_view text)
{
    const NumberText reader('.');
    return reader.readDouble(text);
}

void bisect(double a, double b, double tolerance, double& root, int& halvings)
{
    const Bisection r = x3cos::bisect(a, b, tolerance);
    root = r.root.toDouble();
    halvings = r.halvings;
}

} // namespace x3cos::bench
