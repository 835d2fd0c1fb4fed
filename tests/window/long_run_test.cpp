// SPDX-License-Identifier: MIT
// A long run in one process (offscreen): 100,000 rounds of entries from a
// fixed seed, mostly valid and some not, each followed by a click of Button2
// and one of Button1, error boxes closed as they come. Nothing may crash, the
// memory in use must stay flat after a warm-up, and a sample of the rounds
// replayed afterwards must give the same texts and the same picture.

#include "application.h"
#include "residentmemory.h"
#include "tform1.h"
#include "timage.h"
#include "uitesting.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <unistd.h>

using x3cos::TForm1;
using x3cos::test::withErrorBox;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr int kRounds = 100000;
constexpr int kWarmUp = 5000;
constexpr int kSampleEvery = 250;
constexpr std::uint64_t kSeed = 0x10'96'2026ULL;

// What the process holds, less what Qt keeps in its pixmap cache. Qt (6.8 at
// least) renders the icon of every message box anew and keeps each rendering
// in that cache until the cache is full (10 MB by default), about 5 kB a box:
// bounded, and not ours. The cache is emptied before each reading.
//
// The check is on the heap bytes in use, which grow with anything the program
// keeps; the resident size is shown too, but it also holds the free pages
// that the allocator keeps for itself, and with the cache's churn those vary
// from one Qt release to the next.
struct Memory {
    long resident = -1;
    long heapInUse = -1;
};

Memory memoryNow()
{
    QPixmapCache::clear();
    Memory m;
    const struct mallinfo2 heap = mallinfo2();
    m.heapInUse = static_cast<long>(heap.uordblks + heap.hblkhd);
    m.resident = x3cos::test::residentBytes();
    return m;
}

struct Entries {
    QString a, b, t;
};

// Entries from the seed: nine rounds in ten plain numbers around the root
// (some with exponents, signs and spaces), the rest texts that are refused
// for one reason or another.
class EntrySource {
public:
    Entries next()
    {
        if (pick(10) == 0)
            return bad();
        return {number(-2, 0.4), number(1.3, 3), tolerance()};
    }

private:
    std::mt19937_64 m_rng{kSeed};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // A number between lo and hi in one of several spellings; the ranges
    // keep the root between the two ends whatever the rounding.
    QString number(double lo, double hi)
    {
        const double x = std::uniform_real_distribution<double>(lo, hi)(m_rng);
        switch (pick(4)) {
        case 0:
            return QString::number(x, 'g', 1 + pick(17));
        case 1:
            return QString::number(x, 'e', pick(12)).replace(QStringLiteral("e+"), QStringLiteral("E"));
        case 2:
            return QStringLiteral(" ") + QString::number(x, 'f', pick(8)) + QStringLiteral(" ");
        default:
            return QString::number(std::lround(x));
        }
    }

    QString tolerance()
    {
        switch (pick(8)) {
        case 0:
            return QStringLiteral("0");
        case 1:
            return QStringLiteral("-1");
        default:
            return QStringLiteral("1E-") + QString::number(1 + pick(20));
        }
    }

    Entries bad()
    {
        static const char* const texts[] = {"", " ", "abc", "1,5", "1e400", "-1E400", "1e5000", "--1", "0x10",
                                            "%s%n", "<b>1</b>", "1 2", "\t1", "E5", "1.2.3", "5e+ 3"};
        const QString t = QString::fromLatin1(texts[pick(static_cast<int>(std::size(texts)))]);
        switch (pick(4)) {
        case 0:
            return {t, "1", "0.01"};
        case 1:
            return {"0", t, "0.01"};
        case 2:
            return {"0", "1", t};
        default: // no sign change between the ends
            return {"1", QString::number(2 + pick(5)), "0.01"};
        }
    }
};

struct Outcome {
    QString text; // Label1's text, or the error box's
    bool box = false;
    bool operator==(const Outcome& o) const { return text == o.text && box == o.box; }
};

Outcome round(TForm1& form, const Entries& e)
{
    form.Edit1->setText(e.a);
    form.Edit2->setText(e.b);
    form.Edit3->setText(e.t);
    form.Label1->setText(QStringLiteral("Label1"));
    const auto box = withErrorBox([&] { form.Button2->click(); });
    return {box.shown ? box.text : form.Label1->text(), box.shown};
}

} // namespace

class LongRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { x3cos::test::startWindowTests(); }
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    void hundredThousandRoundsOfBothButtons();
};

void LongRunTest::hundredThousandRoundsOfBothButtons()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    EntrySource source;
    QList<QPair<Entries, Outcome>> sample;
    QImage picture;
    Memory warm;
    int boxes = 0;
    qint64 graphNanoseconds = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) {
        const Entries e = source.next();
        const Outcome o = round(form, e);
        boxes += o.box;
        const qint64 before = clock.nsecsElapsed();
        const auto graph = withErrorBox([&] { form.Button1->click(); });
        graphNanoseconds += clock.nsecsElapsed() - before;
        QVERIFY2(!graph.shown, qPrintable(graph.text));
        if (i % kSampleEvery == 0) {
            sample.append({e, o});
            if (picture.isNull())
                picture = form.Image1->picture();
            else
                QVERIFY(form.Image1->picture() == picture);
        }
        if (i % 1000 == 0)
            QCoreApplication::processEvents();
        if (i + 1 == kWarmUp)
            warm = memoryNow();
    }
    const Memory end = memoryNow();
    std::printf("%d rounds (%d error boxes) in %.1f s, %.0f us a graph; after the warm-up and at the end: "
                "heap in use %.2f and %.2f MB, resident %.1f and %.1f MB\n",
                kRounds, boxes, static_cast<double>(clock.elapsed()) / 1000,
                static_cast<double>(graphNanoseconds) / kRounds / 1000, static_cast<double>(warm.heapInUse) / 1e6,
                static_cast<double>(end.heapInUse) / 1e6, static_cast<double>(warm.resident) / 1e6,
                static_cast<double>(end.resident) / 1e6);
    QVERIFY(boxes > kRounds / 20 && boxes < kRounds / 2); // both kinds of round were played

    // The same entries give the same texts, in this window and in a new one.
    TForm1 fresh(nullptr, 96);
    for (const auto& [entries, outcome] : sample) {
        QCOMPARE(round(form, entries).text, outcome.text);
        QVERIFY(round(fresh, entries) == outcome);
    }
    fresh.Button1->click();
    QVERIFY(fresh.Image1->picture() == picture);

    QVERIFY(warm.heapInUse > 0 && end.heapInUse > 0 && warm.resident > 0 && end.resident > 0);
    // AddressSanitizer keeps freed memory aside (its quarantine) and has an
    // allocator of its own, so these figures say nothing there; LeakSanitizer
    // checks leaks instead.
    if (!kAddressSanitizer) {
        const long grown = end.heapInUse - warm.heapInUse;
        QVERIFY2(grown < 1'000'000, qPrintable(QStringLiteral("the heap in use grew by %1 bytes").arg(grown)));
    }
}

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"
