// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace x3cos {

// While it lives, a page of some files' read-only mappings that the process
// touches for the first time is mapped alone.
//
// Left to itself, Linux maps up to 64 KiB of a file's cached pages around
// each page a process first touches in a mapping of it ("fault-around"), and
// all of those count as the process's resident memory: code or data used in
// a few scattered pages (the C library's cosine and its tables, a font's
// glyphs) holds 16 times what it needs. The kernel keeps that mapping ahead
// within one mapping, so here each mapping is cut into pieces of one page,
// every other page given the read-ahead advice MADV_RANDOM (which changes
// nothing else for pages in the page cache) and the pages between them the
// normal advice; at the end all of it has the normal advice again and the
// kernel joins the pieces back into the mappings they were. (The dynamic
// loader and FreeType give their mappings no advice of their own, so the
// normal advice is the one they had.) Kept to one step of work, with nothing
// in between that could map or unmap those files. Outside Linux, nothing is
// done.
class SinglePageFaults {
public:
    // The read-only private mappings of the file mapped at `address`;
    // nothing for an address in no file's mapping.
    static SinglePageFaults ofFileAt(const void* address);
    // The read-only private mappings of the TrueType and OpenType font files
    // the process has mapped (as FreeType maps a font it opens): those whose
    // first page is present and begins with such a file's signature.
    static SinglePageFaults ofMappedFonts();

    // The most pages one of these cuts, its mappings together: at most 512
    // more mappings while it lives (Linux allows 65,530 by default) and a
    // few milliseconds of cutting and joining. A mapping that would pass it
    // (a font of many scripts, tens of megabytes) is left whole.
    static constexpr std::size_t pageLimit = 1024;

    SinglePageFaults() = default;
    ~SinglePageFaults();
    SinglePageFaults(SinglePageFaults&& other) noexcept;
    SinglePageFaults& operator=(SinglePageFaults&& other) noexcept;
    SinglePageFaults(const SinglePageFaults&) = delete;
    SinglePageFaults& operator=(const SinglePageFaults&) = delete;

    // The pages of the mappings cut while this lives, in all.
    std::size_t pages() const noexcept;
    // Ends it early: the mappings are whole again.
    void end() noexcept;

    struct Range {
        std::uintptr_t begin;
        std::uintptr_t end;
    };

private:
    explicit SinglePageFaults(const std::vector<Range>& ranges);

    std::vector<Range> m_ranges;
};

} // namespace x3cos
