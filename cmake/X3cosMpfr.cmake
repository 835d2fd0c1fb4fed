# SPDX-License-Identifier: MIT
# MPFR (over GMP), the reference the number text tests and fuzzers check
# against: x3cos::mpfr.
include_guard(GLOBAL)
find_library(X3COS_MPFR_LIBRARY mpfr REQUIRED)
find_library(X3COS_GMP_LIBRARY gmp REQUIRED)
add_library(x3cos_mpfr INTERFACE)
target_link_libraries(x3cos_mpfr INTERFACE ${X3COS_MPFR_LIBRARY} ${X3COS_GMP_LIBRARY})
add_library(x3cos::mpfr ALIAS x3cos_mpfr)
