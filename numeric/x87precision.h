// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <cstdint>

namespace x3cos {

// The x87 unit set up as X87Extended's arithmetic is defined: 64-bit
// precision and rounding to nearest, for the lifetime of the object, and the
// thread's own setting restored after. A thread does not always start that
// way: on Windows x64 one made by CreateThread or _beginthreadex (QThread's
// way) starts at 53-bit precision, and any code may change the setting. So
// every entry point of the hardware path's work (reading a number, the root
// search, the graph's labels) holds one. Reading the control word costs a
// few cycles; it is written only when it differs. With the extended format
// in software there is nothing to set.
//
// The compiler does not know that the control word governs the arithmetic,
// so the values the work starts from and the result pass through settled():
// no computation on them is moved before the setting or after the restoring.
class X87Precision {
public:
#ifdef X3COS_EXTENDED_ON_X87
    X87Precision() noexcept : m_saved(controlWord()), m_changed(wanted(m_saved) != m_saved)
    {
        if (m_changed)
            setControlWord(wanted(m_saved));
    }
    ~X87Precision()
    {
        if (m_changed)
            setControlWord(m_saved);
    }

    static double settled(double v) noexcept
    {
        asm volatile("" : "+x"(v));
        return v;
    }
    static X87Extended settled(X87Extended v) noexcept
    {
        long double value = v.value();
        asm volatile("" : "+t"(value));
        return X87Extended(value);
    }
#else
    X87Precision() noexcept {}
    static double settled(double v) noexcept { return v; }
    static Extended settled(Extended v) noexcept { return v; }
#endif
    X87Precision(const X87Precision&) = delete;
    X87Precision& operator=(const X87Precision&) = delete;

private:
#ifdef X3COS_EXTENDED_ON_X87
    static std::uint16_t controlWord() noexcept
    {
        std::uint16_t cw;
        asm volatile("fnstcw %0" : "=m"(cw));
        return cw;
    }
    static void setControlWord(std::uint16_t cw) noexcept { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }
    // precision control (bits 8-9) 11: 64 bits; rounding control (bits
    // 10-11) 00: to nearest; the exception masks as they are
    static std::uint16_t wanted(std::uint16_t cw) noexcept
    {
        return static_cast<std::uint16_t>((cw & ~0x0F00u) | 0x0300u);
    }

    std::uint16_t m_saved;
    bool m_changed;
#endif
};

} // namespace x3cos
