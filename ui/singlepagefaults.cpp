// SPDX-License-Identifier: MIT
#include "singlepagefaults.h"

#include <algorithm>
#include <utility>

#ifdef __linux__
#include <array>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace x3cos {

#ifdef __linux__

namespace {

// Reads of the kernel's tables through readv and preadv: plain read and
// pread, whose sizes here the compiler cannot check, would be the program's
// only calls of functions _FORTIFY_SOURCE has checked forms of, and lintian
// reports such a program as not fortified.
ssize_t readSome(int fd, void* to, std::size_t size)
{
    iovec into{to, size};
    return readv(fd, &into, 1);
}

ssize_t readAt(int fd, void* to, std::size_t size, off_t at)
{
    iovec into{to, size};
    return preadv(fd, &into, 1, at);
}

// One line of /proc/self/maps.
struct Mapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char permissions[5] = {};
    unsigned long long offset = 0;
    unsigned int deviceMajor = 0;
    unsigned int deviceMinor = 0;
    unsigned long long inode = 0;

    bool sameFile(const Mapping& other) const noexcept
    {
        return inode == other.inode && deviceMajor == other.deviceMajor && deviceMinor == other.deviceMinor;
    }
    // Read-only and private: what a loaded library's code and constants and
    // a font FreeType opened are mapped as.
    bool readOnlyPrivate() const noexcept { return permissions[1] == '-' && permissions[3] == 'p'; }
};

// Calls visit(const Mapping&) for each file mapping of /proc/self/maps, in
// the order of their addresses, until it returns false. Read through a
// buffer on the stack: nothing is allocated, so the heap does not grow for
// it.
template <class Visit>
void forEachFileMapping(Visit visit)
{
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char buffer[4096];
    std::size_t held = 0;
    bool going = true;
    bool skipping = false; // the rest of a line longer than the buffer
    while (going) {
        const ssize_t got = readSome(maps, buffer + held, sizeof buffer - 1 - held);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        std::size_t from = 0;
        while (going) {
            char* const line = buffer + from;
            char* const newline = static_cast<char*>(std::memchr(line, '\n', held - from));
            if (newline == nullptr)
                break;
            *newline = '\0';
            Mapping m;
            unsigned long begin = 0;
            unsigned long end = 0;
            if (!skipping &&
                std::sscanf(line, "%lx-%lx %4s %llx %x:%x %llu", &begin, &end, m.permissions, &m.offset,
                            &m.deviceMajor, &m.deviceMinor, &m.inode) == 7 &&
                m.inode != 0) {
                m.begin = begin;
                m.end = end;
                going = visit(static_cast<const Mapping&>(m));
            }
            skipping = false;
            from = static_cast<std::size_t>(newline + 1 - buffer);
        }
        // The start of a line read in part goes to the buffer's start (a
        // copy forwards, the ranges overlapping behind).
        std::copy(buffer + from, buffer + held, buffer);
        held -= from;
        if (held == sizeof buffer - 1) {
            // A line longer than the buffer (a path of thousands of
            // characters) is left out, up to its end.
            held = 0;
            skipping = true;
        }
    }
    close(maps);
}

// An address /proc/self/maps gives, as a pointer into the process's memory.
unsigned char* pointerAt(std::uintptr_t address) noexcept
{
    return reinterpret_cast<unsigned char*>(address); // NOLINT(performance-no-int-to-ptr): from the kernel's list
}

std::uintptr_t pageSize()
{
    return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}

// Adds the read-only private mappings of the files to `ranges`.
void addReadOnlyRangesOf(const std::vector<Mapping>& files, std::vector<SinglePageFaults::Range>& ranges)
{
    forEachFileMapping([&](const Mapping& m) {
        for (const Mapping& file : files) {
            if (m.sameFile(file) && m.readOnlyPrivate()) {
                ranges.push_back({m.begin, m.end});
                break;
            }
        }
        return true;
    });
}

// Whether the page at `address` is in this process's page tables already
// (/proc/self/pagemap, bit 63): reading it then maps nothing more.
bool pagePresent(int pagemap, std::uintptr_t address)
{
    std::uint64_t entry = 0;
    const auto at = static_cast<off_t>(address / pageSize() * sizeof entry);
    return pagemap >= 0 && readAt(pagemap, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry) &&
           (entry >> 63) != 0;
}

bool isFontSignature(const unsigned char* bytes)
{
    // TrueType, OpenType (CFF), Apple's TrueType, a TrueType collection.
    static constexpr std::array<std::array<unsigned char, 4>, 4> signatures{
        {{0x00, 0x01, 0x00, 0x00}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}, {'t', 't', 'c', 'f'}}};
    for (const std::array<unsigned char, 4>& signature : signatures) {
        if (std::memcmp(bytes, signature.data(), signature.size()) == 0)
            return true;
    }
    return false;
}

} // namespace

SinglePageFaults SinglePageFaults::ofFileAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::vector<Mapping> files;
    forEachFileMapping([&](const Mapping& m) {
        if (m.begin <= at && at < m.end)
            files.push_back(m);
        return files.empty();
    });
    std::vector<Range> ranges;
    addReadOnlyRangesOf(files, ranges);
    return SinglePageFaults(ranges);
}

SinglePageFaults SinglePageFaults::ofMappedFonts()
{
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::vector<Mapping> files;
    forEachFileMapping([&](const Mapping& m) {
        // A font's file starts with its signature; one whose first page was
        // never read is no font in use (and reading it would map its pages).
        if (m.offset == 0 && std::strcmp(m.permissions, "r--p") == 0 && m.end - m.begin >= 4 &&
            pagePresent(pagemap, m.begin) && isFontSignature(pointerAt(m.begin)))
            files.push_back(m);
        return true;
    });
    if (pagemap >= 0)
        close(pagemap);
    std::vector<Range> ranges;
    addReadOnlyRangesOf(files, ranges);
    return SinglePageFaults(ranges);
}

SinglePageFaults::SinglePageFaults(const std::vector<Range>& ranges)
{
    const std::uintptr_t page = pageSize();
    std::size_t room = pageLimit;
    for (const Range& r : ranges) {
        const std::size_t rangePages = (r.end - r.begin) / page;
        if (rangePages > room)
            continue; // left whole, its fault-around as before
        bool cut = true;
        for (std::uintptr_t piece = r.begin + page; piece < r.end; piece += 2 * page) {
            // Fails where the kernel's limit on mappings is reached, or
            // where the mapping went meanwhile: what was cut of it is
            // joined again, and nothing more is cut.
            if (madvise(pointerAt(piece), page, MADV_RANDOM) != 0) {
                cut = false;
                break;
            }
        }
        if (!cut) {
            madvise(pointerAt(r.begin), r.end - r.begin, MADV_NORMAL);
            break;
        }
        m_ranges.push_back(r);
        room -= rangePages;
    }
}

void SinglePageFaults::end() noexcept
{
    for (const Range& r : m_ranges)
        madvise(pointerAt(r.begin), r.end - r.begin, MADV_NORMAL);
    m_ranges.clear();
}

std::size_t SinglePageFaults::pages() const noexcept
{
    const std::uintptr_t page = pageSize();
    std::size_t pages = 0;
    for (const Range& r : m_ranges)
        pages += (r.end - r.begin) / page;
    return pages;
}

#else

SinglePageFaults SinglePageFaults::ofFileAt(const void*)
{
    return {};
}

SinglePageFaults SinglePageFaults::ofMappedFonts()
{
    return {};
}

SinglePageFaults::SinglePageFaults(const std::vector<Range>&) {}

void SinglePageFaults::end() noexcept
{
    m_ranges.clear();
}

std::size_t SinglePageFaults::pages() const noexcept
{
    return 0;
}

#endif

SinglePageFaults::~SinglePageFaults()
{
    end();
}

SinglePageFaults::SinglePageFaults(SinglePageFaults&& other) noexcept : m_ranges(std::exchange(other.m_ranges, {})) {}

SinglePageFaults& SinglePageFaults::operator=(SinglePageFaults&& other) noexcept
{
    if (this != &other) {
        end();
        m_ranges = std::exchange(other.m_ranges, {});
    }
    return *this;
}

} // namespace x3cos
