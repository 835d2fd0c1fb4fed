// SPDX-License-Identifier: MIT
#pragma once

// A small, fast, seeded generator for the tests' random cases (splitmix64),
// the same sequence on every processor and standard library.

#include <cstdint>

namespace x3cos::test {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

private:
    std::uint64_t m_state;
};

} // namespace x3cos::test
