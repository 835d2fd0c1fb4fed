// SPDX-License-Identifier: MIT
#pragma once

#include <mpfr.h>

namespace x3cos::test {

// An MPFR number of a given precision, cleared on destruction.
class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(m_x, precision); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    ~Mpfr() { mpfr_clear(m_x); }
    mpfr_ptr get() { return m_x; }
    mpfr_srcptr get() const { return m_x; }

private:
    mpfr_t m_x;
};

} // namespace x3cos::test
