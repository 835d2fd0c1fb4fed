// SPDX-License-Identifier: MIT
#pragma once

// Hides a value from the optimiser, through memory: the compiler must assume
// the value was read and may have changed, so work on it is neither hoisted
// out of a timing loop nor folded away. (benchmark::DoNotOptimize on a
// floating-point lvalue can let GCC pick an integer register and hand back a
// different value.)
template <class T>
inline void opaque(T& value) noexcept
{
    asm volatile("" : "+m"(value));
}

// The same for a double, in the register it is in: no store and load again,
// no instruction at all, only a point the optimiser cannot see through nor
// move out of a branch.
inline void opaqueInRegister(double& value) noexcept
{
#if defined(__x86_64__)
    asm volatile("" : "+x"(value));
#elif defined(__aarch64__)
    asm volatile("" : "+w"(value));
#else
    asm volatile("" : "+m"(value));
#endif
}
