// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <cstdint>

namespace x3cos {

// Work in X87Extended runs with the x87 unit set up as its arithmetic is
// defined: 64-bit precision and rounding to nearest. A thread does not
// always start that way: on Windows x64 one made by CreateThread or
// _beginthreadex (QThread's way) starts at 53-bit precision, and any code may
// change the setting. So every entry point of the hardware path's work
// (reading a number, narrowing it to a double, the root search) runs it
// through X87Precision::run(): where the unit is already so (as on a
// process's first thread) that costs one read of the control word and a
// test; otherwise the work runs out of line between setting the unit and
// giving the thread its own setting back (an exception too). With the
// extended format in software there is nothing to set.
class X87Precision {
public:
    // work(), with the unit set up so.
    template <class Work>
    static auto run(const Work& work)
    {
        if (ready()) [[likely]]
            return work();
        return inSetting(work);
    }

    // The two halves of run(): whether the unit is set up so, and work()
    // between setting it up and giving the setting back (for an entry point
    // that calls itself again that way, so that its body is compiled once).
#if defined(X3COS_EXTENDED_ON_X87) && defined(X3COS_X87_UNCHECKED)
    // (the benchmarks' build that measures what the look costs)
    static constexpr bool ready() noexcept { return true; }
#elif defined(X3COS_EXTENDED_ON_X87)
    static bool ready() noexcept { return (controlWord() & kControlBits) == kWanted; }
#endif
#ifdef X3COS_EXTENDED_ON_X87
    // The compiler does not know that the control word governs the
    // arithmetic: the work's captures are made to look changed by the
    // setting (so nothing is computed from them before it), and its result
    // to be read before the restoring (so nothing of it is computed after).
    template <class Work>
    [[gnu::noinline]] static auto inSetting(const Work& work)
    {
        const Setting setting;
        asm volatile("" : : "r"(&work) : "memory");
        auto result = work();
        asm volatile("" : : "m"(result));
        return result;
    }
#else
    static constexpr bool ready() noexcept { return true; }
    template <class Work>
    static auto inSetting(const Work& work)
    {
        return work();
    }
#endif

#ifdef X3COS_EXTENDED_ON_X87
private:
    // precision control (bits 8-9) 11: 64 bits; rounding control (bits
    // 10-11) 00: to nearest; the exception masks stay as they are
    static constexpr std::uint16_t kControlBits = 0x0F00;
    static constexpr std::uint16_t kWanted = 0x0300;

    static std::uint16_t controlWord() noexcept
    {
        std::uint16_t cw;
        asm volatile("fnstcw %0" : "=m"(cw));
        return cw;
    }
    static void setControlWord(std::uint16_t cw) noexcept { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

    // Sets the unit up for its lifetime, and gives the setting back.
    class Setting {
    public:
        Setting() noexcept : m_saved(controlWord())
        {
            setControlWord(static_cast<std::uint16_t>((m_saved & ~kControlBits) | kWanted));
        }
        ~Setting() { setControlWord(m_saved); }
        Setting(const Setting&) = delete;
        Setting& operator=(const Setting&) = delete;

    private:
        std::uint16_t m_saved;
    };
#endif
};

} // namespace x3cos
