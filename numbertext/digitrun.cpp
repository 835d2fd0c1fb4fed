// SPDX-License-Identifier: MIT
#include "digitrun.h"

namespace x3cos::detail {

// Each search scans the piece nearest its own end first, and reads the other only when that one is
// empty or all zeros.
std::size_t DigitRun::firstNonZero() const noexcept
{
    const auto h = m_head.find_first_not_of('0');
    if (h != std::string_view::npos)
        return h;
    const auto t = m_tail.find_first_not_of('0');
    return t == std::string_view::npos ? size() : m_head.size() + t;
}

std::size_t DigitRun::lastNonZero() const noexcept
{
    const auto t = m_tail.find_last_not_of('0');
    if (t != std::string_view::npos)
        return m_head.size() + t;
    // An all-zero run gives npos here, not size() as in firstNonZero().
    return m_head.find_last_not_of('0');
}

} // namespace x3cos::detail
