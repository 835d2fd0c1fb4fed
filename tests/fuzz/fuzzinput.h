// SPDX-License-Identifier: MIT
#pragma once

// How the number text fuzzers split their input: the decimal separator comes
// first, as one code point in the first 1-4 bytes, and the rest is the text
// (or the bits of the values to write).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace x3cos::fuzz {

struct Split {
    char32_t separator = U'.';
    std::string_view rest;
};

// The lead byte says how many bytes follow, as in UTF-8 (0xxxxxxx: none,
// 110xxxxx: one, 1110xxxx: two, 11110xxx: three), and every following byte
// gives its low six bits whatever its top two are, so that every code point
// up to 0x1FFFFF, surrogates included, can be reached. Any other lead byte
// (10xxxxxx, 11111xxx) stands for itself, as U+0080..U+00BF or U+00F8..U+00FF.
inline Split splitInput(const std::uint8_t* data, std::size_t size)
{
    Split s;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (size == 0) {
        s.rest = all;
        return s;
    }
    const std::uint8_t lead = data[0];
    std::size_t follow = 0;
    char32_t c = lead;
    if (lead >= 0xC0 && lead < 0xE0) {
        follow = 1;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        follow = 2;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        follow = 3;
        c = lead & 0x07u;
    }
    std::size_t used = 1;
    for (; used <= follow && used < size; ++used)
        c = (c << 6) | (data[used] & 0x3Fu);
    s.separator = c;
    s.rest = all.substr(used);
    return s;
}

// The separator as the program writes and matches it: UTF-8, with U+FFFD for
// a surrogate or a value beyond U+10FFFF. Written here independently of the
// program's own encoder.
inline std::string separatorUtf8(char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return "\xEF\xBF\xBD";
    std::string out;
    const auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(static_cast<std::uint8_t>(b))); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 + (c >> 6));
        byte(0x80 + (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 + (c >> 12));
        byte(0x80 + ((c >> 6) & 0x3F));
        byte(0x80 + (c & 0x3F));
    } else {
        byte(0xF0 + (c >> 18));
        byte(0x80 + ((c >> 12) & 0x3F));
        byte(0x80 + ((c >> 6) & 0x3F));
        byte(0x80 + (c & 0x3F));
    }
    return out;
}

// Input bytes shown for a report: printable ASCII as it is, the rest as \xNN.
inline std::string escaped(std::string_view bytes, std::size_t limit = 300)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    if (bytes.size() > limit)
        out += "...";
    return out;
}

} // namespace x3cos::fuzz
