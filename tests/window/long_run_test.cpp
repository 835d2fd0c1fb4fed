// SPDX-License-Identifier: MIT
// A long run in one process (offscreen): 100,000 rounds of entries from a
// fixed seed, mostly valid and some not, each followed by a click of Button2
// and one of Button1, error boxes closed as they come. Every round must show
// its known answer (the root in Label1, or the error box's text with Label1
// left as it was) and draw the known graph (KnownGraph) on a bitmap made
// white before the click; nothing may crash, and the memory in use must stay
// flat after a warm-up.

#include "application.h"
#include "knowngraph.h"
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
#include <map>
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

// What a round must show: Label1's text, or the error box's (Label1 then
// keeps the text it had).
struct Outcome {
    QString text;
    bool box = false;
    bool operator==(const Outcome& o) const { return text == o.text && box == o.box; }
};

// Cases whose answers are known, each field spelled in one of the ways that
// read as the same double, from a fixed seed: nine rounds in ten a search,
// the rest texts that are refused for one reason or another. Two searches in
// a row never show the same text, so a Label1 left as it was is seen.
class CaseSource {
public:
    struct Case {
        Entries entries;
        Outcome outcome;
    };

    Case next(const QString& shown)
    {
        if (pick(10) == 0)
            return bad();
        struct Search {
            const char *a, *b, *t, *root;
        };
        static const Search searches[] = {
            {"0", "1", "0.0001", "0.86541748046875"}, {"0", "2", "0.001", "0.8662109375"},
            {"0", "1", "2", "0.75"},                   {"1", "0", "0.1", "0.8125"},
            {"0", "1", "0.1", "0.8125"},               {"0", "1", "0", "0.865474033101614"},
            {"0", "1", "-1", "0.865474033101614"},     {"0", "1", "1e-320", "0.865474033101614"},
        };
        const int n = static_cast<int>(std::size(searches));
        int i = pick(n);
        while (QLatin1String(searches[i].root) == shown)
            i = (i + 1) % n;
        const Search& s = searches[i];
        return {{spell(s.a), spell(s.b), spell(s.t)}, {QLatin1String(s.root), false}};
    }

private:
    std::mt19937_64 m_rng{kSeed};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // A number in one of the spellings that read as it (spaces around it,
    // signs, exponents, leading and trailing zeros, a bare separator).
    QString spell(const char* number)
    {
        static const std::map<QString, QStringList> spellings = {
            {"0", {"0", "  0  ", "-0", "+0", "0.", ".0", ".", "0E5", "000", "1e-400", "-0.000e-7"}},
            {"1", {"1", " 1", "1 ", "+1", "1.", "1.000", "1e0", "10E-1", "0.1E1", ".1e1", "1E", "001"}},
            {"2", {"2", "+2", "2.0", "0.2e1", "20e-1", "  2"}},
            {"0.1", {"0.1", ".1", "1e-1", "01E-1", "0.10"}},
            {"0.01", {"0.01", "1e-2", ".01", "10E-3"}},
            {"0.001", {"0.001", "1e-3", ".001", "1E-03", "0.0010"}},
            {"0.0001", {"0.0001", "1e-4", "1E-4", ".0001", "0.00010", "10e-5", " 1e-04 ", "+1E-0004"}},
            {"-1", {"-1", "-1.0", " -1", "-10e-1"}},
        };
        const auto found = spellings.find(QLatin1String(number));
        if (found == spellings.end())
            return QLatin1String(number);
        return found->second[pick(static_cast<int>(found->second.size()))];
    }

    Case bad()
    {
        static const char* const texts[] = {"", " ", "abc", "1,5", "1e5000", "--1", "0x10", "%s%n", "<b>1</b>",
                                            "1 2", "\t1", "E5", "1.2.3", "5e+ 3", "1e400", "-1E400"};
        const QString t = QString::fromLatin1(texts[pick(static_cast<int>(std::size(texts)))]);
        const QString message = t.endsWith(QLatin1String("400"))
                                    ? QStringLiteral("Floating point overflow.")
                                    : QStringLiteral("'%1' is not a valid floating point value.").arg(t);
        switch (pick(4)) {
        case 0:
            return {{t, spell("1"), spell("0.01")}, {message, true}};
        case 1:
            return {{spell("0"), t, spell("0.01")}, {message, true}};
        case 2:
            return {{spell("0"), spell("1"), t}, {message, true}};
        default: { // no sign change between the ends, named smaller first
            const QString other = QString::number(2 + pick(5));
            const QString said = QStringLiteral("f(x) = x^3 - cos x does not change sign between 1 and %1.").arg(other);
            if (pick(2) == 0)
                return {{spell("1"), other, spell("0.01")}, {said, true}};
            return {{other, spell("1"), spell("0.01")}, {said, true}};
        }
        }
    }
};

Outcome round(TForm1& form, const Entries& e)
{
    form.Edit1->setText(e.a);
    form.Edit2->setText(e.b);
    form.Edit3->setText(e.t);
    const auto box = withErrorBox([&] { form.Button2->click(); });
    return {box.shown ? box.text : form.Label1->text(), box.shown};
}

QString describe(const Entries& e)
{
    return QStringLiteral("'%1', '%2', '%3'").arg(e.a, e.b, e.t);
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
    const x3cos::test::KnownGraph known;
    CaseSource source;
    QImage picture; // the first, checked pixel by pixel; the others are the same
    Memory warm;
    int boxes = 0;
    qint64 graphNanoseconds = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) {
        const QString before = form.Label1->text();
        const CaseSource::Case c = source.next(before);
        const Outcome o = round(form, c.entries);
        boxes += o.box;
        QVERIFY2(o == c.outcome, qPrintable(QStringLiteral("round %1, %2: %3 '%4', expected %5 '%6'")
                                                .arg(i)
                                                .arg(describe(c.entries), o.box ? "a box" : "Label1", o.text,
                                                     c.outcome.box ? "a box" : "Label1", c.outcome.text)));
        if (o.box)
            QVERIFY2(form.Label1->text() == before, qPrintable(QStringLiteral("round %1: after the box Label1 "
                                                                              "shows '%2', not '%3' as before")
                                                                   .arg(i)
                                                                   .arg(form.Label1->text(), before)));

        // Each click draws the whole graph again on a white bitmap.
        if (form.Image1->hasPicture())
            form.Image1->bitmap().fill(Qt::white);
        const qint64 start = clock.nsecsElapsed();
        const auto graph = withErrorBox([&] { form.Button1->click(); });
        graphNanoseconds += clock.nsecsElapsed() - start;
        QVERIFY2(!graph.shown, qPrintable(graph.text));
        if (picture.isNull()) {
            const QString wrong = known.differences(form.Image1->picture());
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            picture = form.Image1->picture().copy();
        } else if (form.Image1->picture() != picture) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(i).arg(known.differences(form.Image1->picture()))));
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
