// SPDX-License-Identifier: MIT
// SinglePageFaults on files of the test's own, mapped as a library's
// constants and a font are: read-only and private, their pages in the page
// cache. Which pages a mapping has in the process's page tables is read from
// /proc/self/pagemap (bit 63 of each page's entry), and the mappings
// themselves from /proc/self/maps.
#include "singlepagefaults.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using x3cos::SinglePageFaults;

namespace {

constexpr std::size_t filePages = 64;

std::size_t pageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A file of `pages` pages, every byte of page k equal to k + 1 (mod 256),
// starting with `signature` (4 bytes); written and read back, so its pages
// are in the page cache.
std::string writeFile(const QTemporaryDir& dir, const char* name, const unsigned char (&signature)[4],
                      std::size_t pages = filePages)
{
    std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    std::vector<unsigned char> bytes(pages * pageSize());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i / pageSize() + 1);
    std::memcpy(bytes.data(), signature, sizeof signature);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        return {};
    f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        return {};
    std::fclose(f);
    return path;
}

// The file mapped whole, read-only and private, none of its pages touched.
class Mapped {
public:
    explicit Mapped(const std::string& path, std::size_t pages = filePages) : m_pages(pages)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const void* at = mmap(nullptr, m_pages * pageSize(), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (at != MAP_FAILED)
            m_bytes = static_cast<const unsigned char*>(at);
    }
    ~Mapped()
    {
        if (m_bytes != nullptr)
            munmap(const_cast<unsigned char*>(m_bytes), m_pages * pageSize());
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;

    bool valid() const noexcept { return m_bytes != nullptr; }
    const unsigned char* page(std::size_t k) const noexcept { return m_bytes + k * pageSize(); }
    // Reads page k past the signature (the value its bytes have: k + 1).
    int touch(std::size_t k) const noexcept { return static_cast<const volatile unsigned char*>(page(k))[100]; }

    // Which of the mapping's pages are in the page tables.
    std::vector<bool> present() const
    {
        std::vector<bool> pages(m_pages, false);
        const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        for (std::size_t k = 0; k < m_pages && pagemap >= 0; ++k) {
            std::uint64_t entry = 0;
            const auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(page(k)) / pageSize() * sizeof entry);
            if (pread(pagemap, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry))
                pages[k] = (entry >> 63) != 0;
        }
        if (pagemap >= 0)
            close(pagemap);
        return pages;
    }
    std::size_t presentCount() const
    {
        std::size_t count = 0;
        for (const bool p : present())
            count += p ? 1 : 0;
        return count;
    }

    // The lines of /proc/self/maps that lie within this mapping: one while it
    // is whole.
    std::vector<std::string> mapsLines() const
    {
        std::vector<std::string> lines;
        std::FILE* maps = std::fopen("/proc/self/maps", "r");
        if (maps == nullptr)
            return lines;
        char line[4096];
        const auto begin = reinterpret_cast<std::uintptr_t>(m_bytes);
        const std::uintptr_t end = begin + m_pages * pageSize();
        while (std::fgets(line, sizeof line, maps) != nullptr) {
            unsigned long from = 0;
            unsigned long to = 0;
            if (std::sscanf(line, "%lx-%lx", &from, &to) == 2 && from >= begin && to <= end)
                lines.emplace_back(line);
        }
        std::fclose(maps);
        return lines;
    }

private:
    std::size_t m_pages;
    const unsigned char* m_bytes = nullptr;
};

constexpr unsigned char trueTypeSignature[4] = {0x00, 0x01, 0x00, 0x00};
constexpr unsigned char openTypeSignature[4] = {'O', 'T', 'T', 'O'};
constexpr unsigned char otherSignature[4] = {0x7F, 'E', 'L', 'F'};

} // namespace

class SinglePageFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachPageOfTheFileMappedAlone();
    void theMappingWholeAgainAtTheEnd();
    void noFileAtAnAddressOfNoFile();
    void mappedFontsFound();
    void otherFilesAndUnreadFontsLeftAsTheyAre();
    void aFontOfMorePagesThanTheLimitLeftWhole();

private:
    bool adviceCutsMappings();

    QTemporaryDir m_dir;
};

// Whether this system's madvise() cuts a mapping where the advice changes,
// as Linux does: a user-mode emulator (qemu-user, which the arm64 build's
// tests run on) takes the advice without telling its host kernel, whose
// mappings and page tables /proc/self then does not show as the program's.
bool SinglePageFaultsTest::adviceCutsMappings()
{
    const std::string path = writeFile(m_dir, "probe", otherSignature);
    if (path.empty())
        return false;
    const Mapped mapped(path);
    if (!mapped.valid() || madvise(const_cast<unsigned char*>(mapped.page(1)), pageSize(), MADV_RANDOM) != 0)
        return false;
    return mapped.mapsLines().size() == 3;
}

void SinglePageFaultsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const bool adviceCuts = adviceCutsMappings();
    // Under a user-mode emulator nothing here can be seen: the test is not
    // run there (label hostkernel), and anywhere else this is a failure.
    if (!adviceCuts)
        QFAIL("madvise() cut no mapping: this test needs Linux's own memory management, not a user-mode emulator");
}

// Touched one at a time, each page of the file is the one page mapped; the
// content read is the file's. (Without it the kernel maps more around the
// page touched, where its fault-around is on, as it is by default.)
void SinglePageFaultsTest::eachPageOfTheFileMappedAlone()
{
    const std::string path = writeFile(m_dir, "constants", otherSignature);
    QVERIFY(!path.empty());
    {
        const Mapped plain(path);
        QVERIFY(plain.valid());
        QCOMPARE(plain.touch(20), 21);
        if (plain.presentCount() == 1)
            qInfo("this kernel maps no page around the one touched (fault-around off)");
        else
            QVERIFY(plain.presentCount() > 1);
    }
    const Mapped mapped(path);
    QVERIFY(mapped.valid());
    QCOMPARE(mapped.presentCount(), std::size_t{0});
    const SinglePageFaults single = SinglePageFaults::ofFileAt(mapped.page(3));
    QCOMPARE(single.pages(), filePages);
    std::vector<bool> expected(filePages, false);
    for (const std::size_t k : {std::size_t{20}, std::size_t{0}, std::size_t{21}, std::size_t{63}, std::size_t{40}}) {
        QCOMPARE(mapped.touch(k), static_cast<int>(k + 1));
        expected[k] = true;
        QCOMPARE(mapped.present(), expected);
    }
}

// At its end (or its destruction) the mapping is the one it was, one line of
// /proc/self/maps, its pages as they were, and the kernel's fault-around
// back on it.
void SinglePageFaultsTest::theMappingWholeAgainAtTheEnd()
{
    const std::string path = writeFile(m_dir, "library", otherSignature);
    QVERIFY(!path.empty());
    const Mapped mapped(path);
    QVERIFY(mapped.valid());
    const std::vector<std::string> before = mapped.mapsLines();
    QCOMPARE(before.size(), std::size_t{1});
    {
        SinglePageFaults single = SinglePageFaults::ofFileAt(mapped.page(63));
        QCOMPARE(single.pages(), filePages);
        QCOMPARE(mapped.mapsLines().size(), filePages); // a piece a page
        QCOMPARE(mapped.touch(10), 11);
        SinglePageFaults moved = std::move(single);
        QCOMPARE(single.pages(), std::size_t{0}); // NOLINT(bugprone-use-after-move): what it leaves is checked
        QCOMPARE(moved.pages(), filePages);
        QCOMPARE(mapped.mapsLines().size(), filePages); // still, held by the other
    }
    QCOMPARE(mapped.mapsLines(), before);
    std::vector<bool> expected(filePages, false);
    expected[10] = true;
    QCOMPARE(mapped.present(), expected);

    SinglePageFaults ended = SinglePageFaults::ofFileAt(mapped.page(0));
    QCOMPARE(mapped.mapsLines().size(), filePages);
    ended.end();
    QCOMPARE(ended.pages(), std::size_t{0});
    QCOMPARE(mapped.mapsLines(), before);
    QCOMPARE(mapped.touch(30), 31);
    if (mapped.presentCount() == 2)
        qInfo("this kernel maps no page around the one touched (fault-around off)");
    else
        QVERIFY(mapped.presentCount() > 2);
}

void SinglePageFaultsTest::noFileAtAnAddressOfNoFile()
{
    const int onTheStack = 0;
    QCOMPARE(SinglePageFaults::ofFileAt(&onTheStack).pages(), std::size_t{0});
    std::vector<int> onTheHeap(16);
    QCOMPARE(SinglePageFaults::ofFileAt(onTheHeap.data()).pages(), std::size_t{0});
}

// Fonts mapped and read (as FreeType maps and reads the fonts it opens),
// TrueType or OpenType, are found and each of their pages mapped alone.
void SinglePageFaultsTest::mappedFontsFound()
{
    const std::string trueType = writeFile(m_dir, "a.ttf", trueTypeSignature);
    const std::string openType = writeFile(m_dir, "b.otf", openTypeSignature);
    QVERIFY(!trueType.empty() && !openType.empty());
    const Mapped first(trueType);
    const Mapped second(openType);
    QVERIFY(first.valid() && second.valid());
    QCOMPARE(first.touch(0), 1);
    QCOMPARE(second.touch(0), 1);
    const std::size_t firstPresent = first.presentCount();
    const std::size_t secondPresent = second.presentCount();

    const SinglePageFaults fonts = SinglePageFaults::ofMappedFonts();
    // The process's own fonts (none in this test, unless Qt mapped some) and
    // these two.
    QVERIFY(fonts.pages() >= 2 * filePages);
    QCOMPARE(first.mapsLines().size(), filePages);
    QCOMPARE(second.mapsLines().size(), filePages);
    std::vector<bool> firstExpected = first.present();
    QVERIFY(!firstExpected[50]);
    QCOMPARE(first.touch(50), 51);
    firstExpected[50] = true;
    QCOMPARE(first.present(), firstExpected);
    QCOMPARE(first.presentCount(), firstPresent + 1);
    QCOMPARE(second.presentCount(), secondPresent);
}

// A file that is no font, and a font whose first page was never read, are
// not touched: their mappings stay whole, and none of the unread font's
// pages is mapped by looking at it.
void SinglePageFaultsTest::otherFilesAndUnreadFontsLeftAsTheyAre()
{
    const std::string other = writeFile(m_dir, "c.bin", otherSignature);
    const std::string unread = writeFile(m_dir, "d.ttf", trueTypeSignature);
    QVERIFY(!other.empty() && !unread.empty());
    const Mapped notAFont(other);
    const Mapped notRead(unread);
    QVERIFY(notAFont.valid() && notRead.valid());
    QCOMPARE(notAFont.touch(0), 1);
    const std::vector<std::string> otherLines = notAFont.mapsLines();
    const std::vector<std::string> unreadLines = notRead.mapsLines();

    const SinglePageFaults fonts = SinglePageFaults::ofMappedFonts();
    QCOMPARE(notAFont.mapsLines(), otherLines);
    QCOMPARE(notRead.mapsLines(), unreadLines);
    QCOMPARE(notRead.presentCount(), std::size_t{0});
}

// A font of more pages than one SinglePageFaults cuts (as a font of many
// scripts is) stays one mapping; a small one beside it is still cut.
void SinglePageFaultsTest::aFontOfMorePagesThanTheLimitLeftWhole()
{
    const std::size_t bigPages = SinglePageFaults::pageLimit + 1;
    const std::string big = writeFile(m_dir, "big.ttf", trueTypeSignature, bigPages);
    const std::string small = writeFile(m_dir, "small.ttf", trueTypeSignature);
    QVERIFY(!big.empty() && !small.empty());
    const Mapped bigFont(big, bigPages);
    const Mapped smallFont(small);
    QVERIFY(bigFont.valid() && smallFont.valid());
    QCOMPARE(bigFont.touch(0), 1);
    QCOMPARE(smallFont.touch(0), 1);
    const std::vector<std::string> bigLines = bigFont.mapsLines();
    QCOMPARE(bigLines.size(), std::size_t{1});

    const SinglePageFaults fonts = SinglePageFaults::ofMappedFonts();
    QCOMPARE(bigFont.mapsLines(), bigLines);
    QCOMPARE(smallFont.mapsLines().size(), filePages);
    QVERIFY(fonts.pages() >= filePages);
    QVERIFY(fonts.pages() <= SinglePageFaults::pageLimit);
}

QTEST_GUILESS_MAIN(SinglePageFaultsTest)
#include "singlepagefaults_test.moc"
