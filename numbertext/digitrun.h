// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace x3cos::detail {

// 10^0 .. 10^(N-1) in a type that holds them all exactly.
template <class T, std::size_t N>
constexpr std::array<T, N> exactPowersOfTen() noexcept
{
    std::array<T, N> p{};
    p[0] = 1;
    for (std::size_t i = 1; i != N; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}

// 10^0 .. 10^19, the powers of ten a 64-bit integer holds.
inline constexpr auto kPow10 = exactPowersOfTen<std::uint64_t, 20>();

// A run of decimal digits ('0'..'9') that may stand in two pieces, as a
// mantissa's digits do on either side of the separator, read as one.
//   DigitRun("0120", "50"): size() 6, firstNonZero() 1, lastNonZero() 4,
//                           value<std::uint64_t>(1, 4) 1205
class DigitRun {
public:
    explicit DigitRun(std::string_view head, std::string_view tail = {}) noexcept : m_head(head), m_tail(tail) {}

    std::size_t size() const noexcept { return m_head.size() + m_tail.size(); }
    char operator[](std::size_t i) const noexcept
    {
        return i < m_head.size() ? m_head[i] : m_tail[i - m_head.size()];
    }

    // Index of the first nonzero digit; size() if there is none.
    std::size_t firstNonZero() const noexcept;
    // Index of the last nonzero digit; there must be one.
    std::size_t lastNonZero() const noexcept;

    // The digits [from, from + count) as an integer of type T, which must
    // hold it (count <= 19 for 64 bits, <= 38 for 128).
    template <class T>
    T value(std::size_t from, std::size_t count) const noexcept
    {
        T w = 0;
        for (std::size_t i = from; i < from + count; ++i)
            w = w * 10 + static_cast<unsigned>((*this)[i] - '0');
        return w;
    }

private:
    std::string_view m_head;
    std::string_view m_tail;
};

} // namespace x3cos::detail
