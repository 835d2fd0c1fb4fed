// SPDX-License-Identifier: MIT
// Hostile entries at the window (offscreen): texts at the fields' maximum
// length and beyond it, control characters, a NUL, broken UTF-8 and UTF-16,
// direction marks, emoji, digits of other scripts, markup, format directives
// and the other locale's separator, set, pasted or typed. Each gives a valid
// reading or the exact message with the whole text between apostrophes; the
// window stays usable after each; and the widest interval with a tolerance
// that can never be reached still ends.

#include "application.h"
#include "tform1.h"
#include "timage.h"
#include "uitesting.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstdint>

using x3cos::TForm1;
using x3cos::test::BoxSeen;
using x3cos::test::withErrorBox;

namespace {

// How a row's text reaches its field: through QLineEdit::setText, the clipboard, or one key event
// per character. entry() switches on it.
enum class Entry : std::uint8_t { Set, Paste, Type };

// The text is joined on rather than put in with arg(), so that entries such as "%1%2%L1" stay in
// the expected message unchanged. It repeats the text unit for unit, so rows with lone surrogates
// spell their message out instead.
QString invalid(const QString& text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' is not a valid floating point value.");
}

// Types each character as a key press carrying it, as a keyboard or an
// input method sends it (QTest::keyClicks knows Latin-1 only).
void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair has to travel in one key event, or the field would get two halves. A
        // high surrogate that ends the text is sent alone, as the bound check keeps the look-ahead
        // inside the string.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, n);
        // keyClick works out the key code from an ASCII character; anything above that has no such
        // key here, so it goes as the event's text with Key_unknown.
        if (one.size() == 1 && one[0].unicode() < 0x80)
            QTest::keyClick(widget, one[0].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, one, Qt::NoModifier);
        // The loop's own ++i counts one unit, so only the rest is added: for U+1F600 (D83D DE00) n
        // is 2, and i moves from 0 to 2.
        i += n - 1;
    }
}

// Builds a string from raw UTF-16 units, which allows lone or swapped surrogates that a conversion
// from UTF-8 cannot produce.
QString utf16(std::initializer_list<char16_t> units)
{
    QString s;
    for (const char16_t u : units)
        s += QChar(u);
    return s;
}

} // namespace

// Lets the "how" column carry an Entry through Qt's meta-type system. The macro has to stand at
// global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt's font database says this when a font has no shaping tables for
        // a script some rows use: a fact about the machine's fonts.
        x3cos::test::recordQtWarnings({QStringLiteral("OpenType support missing for ")});
        x3cos::setUpApplication(*qApp);
    }
    // QtTest calls this after every data row, so a warning counts against the row that caused it.
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    // QtTest pairs the slots by name: entry_data() fills the table, then entry() runs once for
    // each row.
    void entry_data();
    void entry();
    void unreachableToleranceFromTheWidestInterval_data();
    void unreachableToleranceFromTheWidestInterval();
};

// The hostile text goes into one field, the others hold 0, 1 and 0.5; a
// valid tolerance from 0.25 up gives the root 0.75 after one halving.
void HostileInputTest::entry_data()
{
    QTest::addColumn<QString>("point");  // the regional decimal separator
    QTest::addColumn<int>("field");      // 1, 2 or 3: Edit1, Edit2, Edit3
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("text");   // what is set, pasted or typed
    // Differs from the text only where the field cuts it at its maximum length.
    QTest::addColumn<QString>("held");   // what the field then holds
    // One column serves both outcomes: a root such as "0.75" or a whole message. A text wrongly
    // accepted or wrongly refused therefore fails the comparison too.
    QTest::addColumn<QString>("shown");  // Label1's text, or the error box's

    const QString ones(32767, u'1');
    // 2 characters and 32765 threes make exactly 32767, so this text fits without being cut.
    const QString third = QStringLiteral("0.") + QString(32765, u'3');
    const QString nines(100000, u'9');
    // 2 + 99998 = 100000 characters; the first 32767 of them are exactly the text of third, which
    // is why the pasted row expects third in the field.
    const QString pastedThird = QStringLiteral("0.") + QString(99998, u'3');
    const QString dot = QStringLiteral(".");
    const Entry set = Entry::Set;
    const Entry paste = Entry::Paste;
    const Entry type = Entry::Type;

    // At and beyond the maximum length (32767, cut there)
    QTest::newRow("32767 digits, beyond the range") << dot << 1 << set << ones << ones << invalid(ones);
    // The value is about 0.333, above 0.25. x^3 - cos x is negative at 0.5 and positive at 1, so
    // one halving of 0 to 1 leaves 0.5 to 1, whose middle is 0.75.
    QTest::newRow("32767 characters, a valid tolerance") << dot << 3 << set << third << third << "0.75";
    // The message must quote the 32767 characters that the field kept, not the 100000 that were
    // pasted.
    QTest::newRow("100000 nines pasted") << dot << 2 << paste << nines << nines.left(32767)
                                         << invalid(nines.left(32767));
    QTest::newRow("100000 characters pasted, valid") << dot << 3 << paste << pastedThird << third << "0.75";
    QTest::newRow("100000 characters set") << dot << 1 << set << nines << nines.left(32767)
                                           << invalid(nines.left(32767));
    // Control characters and a NUL
    QTest::newRow("tab") << dot << 3 << set << "\t0.5" << "\t0.5" << invalid("\t0.5");
    QTest::newRow("newline") << dot << 3 << set << "0.5\n" << "0.5\n" << invalid("0.5\n");
    QTest::newRow("pasted lines") << dot << 1 << paste << "0\n1\n" << "0\n1\n" << invalid("0\n1\n");
    QTest::newRow("carriage return") << dot << 2 << set << "1\r" << "1\r" << invalid("1\r");
    QTest::newRow("escape sequence") << dot << 3 << set << "\x1b[31m0.5" << "\x1b[31m0.5" << invalid("\x1b[31m0.5");
    QTest::newRow("backspace and bell") << dot << 3 << set << "0.5\b\a" << "0.5\b\a" << invalid("0.5\b\a");
    QTest::newRow("DEL") << dot << 3 << set << "0.5\x7f" << "0.5\x7f" << invalid("0.5\x7f");
    // The length is given because the conversion would otherwise stop at the NUL: the 5 bytes are
    // 0, the dot, 5, NUL and x.
    const QString nulInside = QString::fromUtf8("0.5\0x", 5);
    // A string of length one holding a NUL, which is not the same as an empty string.
    const QString nul(QChar(u'\0'));
    QTest::newRow("NUL inside") << dot << 3 << set << nulInside << nulInside << invalid(nulInside);
    QTest::newRow("NUL alone, pasted") << dot << 3 << paste << nul << nul << invalid(nul);
    // Broken UTF-8 (pasted bytes become U+FFFD) and UTF-16 (a lone
    // surrogate is shown as U+FFFD, and never stands for a separator)
    QTest::newRow("invalid UTF-8") << dot << 3 << paste << QString::fromUtf8("0.5\xC3\x28\xFF")
                                   << QString::fromUtf8("0.5\xEF\xBF\xBD(\xEF\xBF\xBD")
                                   << QString::fromUtf8("'0.5\xEF\xBF\xBD(\xEF\xBF\xBD' is not a valid floating point value.");
    // The field keeps the lone surrogate, but the message shows U+FFFD in its place, so held and
    // shown differ here and invalid() would not do.
    QTest::newRow("lone high surrogate") << dot << 3 << set << utf16({u'0', u'.', u'5', 0xD83D})
                                         << utf16({u'0', u'.', u'5', 0xD83D})
                                         << QString::fromUtf8("'0.5\xEF\xBF\xBD' is not a valid floating point value.");
    // The literal is split before the 0 because a \x escape takes in every hex digit that follows
    // it; the same holds for the 5 two rows down.
    QTest::newRow("lone low surrogate") << dot << 1 << set << utf16({0xDE00, u'0'}) << utf16({0xDE00, u'0'})
                                        << QString::fromUtf8("'\xEF\xBF\xBD" "0' is not a valid floating point value.");
    QTest::newRow("lone surrogate where '?' separates") << "?" << 3 << set << utf16({u'0', 0xD800, u'5'})
                                                        << utf16({u'0', 0xD800, u'5'})
                                                        << QString::fromUtf8("'0\xEF\xBF\xBD" "5' is not a valid floating point value.");
    // The counterpart of the row above: a real '?' does separate, so 0?5 reads as a half and the
    // root comes back with the same separator.
    QTest::newRow("'?' where '?' separates") << "?" << 3 << set << "0?5" << "0?5" << "0?75";
    // With the low half first the two units form no pair, so each one becomes a U+FFFD of its own.
    QTest::newRow("reversed surrogate pair") << dot << 3 << set << utf16({u'1', 0xDE00, 0xD83D})
                                             << utf16({u'1', 0xDE00, 0xD83D})
                                             << QString::fromUtf8("'1\xEF\xBF\xBD\xEF\xBF\xBD' is not a valid floating point value.");
    // Direction marks and invisible characters
    QTest::newRow("right-to-left mark") << dot << 3 << set << QString::fromUtf8("\u200F0.5") << QString::fromUtf8("\u200F0.5")
                                        << QString::fromUtf8("'\u200F0.5' is not a valid floating point value.");
    QTest::newRow("left-to-right mark typed") << dot << 3 << type << QString::fromUtf8("0.5\u200E")
                                              << QString::fromUtf8("0.5\u200E")
                                              << QString::fromUtf8("'0.5\u200E' is not a valid floating point value.");
    QTest::newRow("right-to-left override") << dot << 2 << set << QString::fromUtf8("\u202E1") << QString::fromUtf8("\u202E1")
                                            << QString::fromUtf8("'\u202E1' is not a valid floating point value.");
    QTest::newRow("zero-width space") << dot << 3 << set << QString::fromUtf8("0\u200B.5") << QString::fromUtf8("0\u200B.5")
                                      << QString::fromUtf8("'0\u200B.5' is not a valid floating point value.");
    // Plain spaces around a number are accepted (the long run uses "  0  "), but a no-break space
    // is not.
    QTest::newRow("no-break space") << dot << 3 << type << QString::fromUtf8("\u00A00.5") << QString::fromUtf8("\u00A00.5")
                                    << QString::fromUtf8("'\u00A00.5' is not a valid floating point value.");
    const QString byteOrderMark = utf16({0xFEFF, u'0', u'.', u'5'}); // fromUtf8 would drop it
    QTest::newRow("byte order mark") << dot << 3 << paste << byteOrderMark << byteOrderMark << invalid(byteOrderMark);
    // Emoji
    QTest::newRow("emoji") << dot << 3 << set << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600")
                           << QString::fromUtf8("'\U0001F600' is not a valid floating point value.");
    QTest::newRow("emoji with modifiers") << dot << 1 << paste << QString::fromUtf8("1\U0001F44D\U0001F3FD\u200D")
                                          << QString::fromUtf8("1\U0001F44D\U0001F3FD\u200D")
                                          << QString::fromUtf8("'1\U0001F44D\U0001F3FD\u200D' is not a valid floating point value.");
    // This separator takes two UTF-16 units, so it works only if the separator is handled as a
    // string and not as a single QChar.
    QTest::newRow("emoji as the separator") << QString::fromUtf8("\U0001F600") << 3 << paste
                                            << QString::fromUtf8("0\U0001F6005") << QString::fromUtf8("0\U0001F6005")
                                            << QString::fromUtf8("0\U0001F60075");
    // Digits of other scripts
    QTest::newRow("full-width digits") << dot << 3 << type << QString::fromUtf8("\uFF10.\uFF15") << QString::fromUtf8("\uFF10.\uFF15")
                                       << QString::fromUtf8("'\uFF10.\uFF15' is not a valid floating point value.");
    QTest::newRow("full-width full stop") << dot << 3 << set << QString::fromUtf8("0\uFF0E5") << QString::fromUtf8("0\uFF0E5")
                                          << QString::fromUtf8("'0\uFF0E5' is not a valid floating point value.");
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u066B") << 3 << set << QString::fromUtf8("\u0660\u066B\u0665")
                                         << QString::fromUtf8("\u0660\u066B\u0665")
                                         << QString::fromUtf8("'\u0660\u066B\u0665' is not a valid floating point value.");
    // Same separator as the row above, now accepted: there it is the digits that are refused, not
    // the separator.
    QTest::newRow("Arabic separator with ASCII digits") << QString::fromUtf8("\u066B") << 3 << set
                                                        << QString::fromUtf8("0\u066B5") << QString::fromUtf8("0\u066B5")
                                                        << QString::fromUtf8("0\u066B75");
    QTest::newRow("Devanagari digits") << dot << 2 << set << QString::fromUtf8("\u0967") << QString::fromUtf8("\u0967")
                                       << QString::fromUtf8("'\u0967' is not a valid floating point value.");
    QTest::newRow("superscript digit") << dot << 2 << set << QString::fromUtf8("1\u00B2") << QString::fromUtf8("1\u00B2")
                                       << QString::fromUtf8("'1\u00B2' is not a valid floating point value.");
    QTest::newRow("mathematical digits") << dot << 2 << paste << QString::fromUtf8("\U0001D7D9") << QString::fromUtf8("\U0001D7D9")
                                         << QString::fromUtf8("'\U0001D7D9' is not a valid floating point value.");
    // Markup and format directives, shown as they are
    QTest::newRow("markup") << dot << 1 << set << "<b>0</b>" << "<b>0</b>" << invalid("<b>0</b>");
    QTest::newRow("an image tag") << dot << 1 << type << "<img src=x onerror=1>" << "<img src=x onerror=1>"
                                  << invalid("<img src=x onerror=1>");
    // &#46; is the entity for a dot; decoded anywhere on the way, this would read as 0.5 and be
    // accepted.
    QTest::newRow("an entity") << dot << 3 << set << "0&#46;5" << "0&#46;5" << invalid("0&#46;5");
    QTest::newRow("printf directives") << dot << 3 << type << "%s%n%x%p" << "%s%n%x%p" << invalid("%s%n%x%p");
    QTest::newRow("Qt argument markers") << dot << 3 << set << "%1%2%L1" << "%1%2%L1" << invalid("%1%2%L1");
    QTest::newRow("percent signs and braces") << dot << 2 << set << "1%%{}{0}" << "1%%{}{0}" << invalid("1%%{}{0}");
    // Apostrophes inside the text are neither doubled nor escaped in the message, which reads
    // ''0'5'' is not a valid floating point value.
    QTest::newRow("an apostrophe") << dot << 3 << set << "0'5'" << "0'5'" << invalid("0'5'");
    // The other locale's separator
    QTest::newRow("comma under a dot locale") << dot << 3 << type << "0,5" << "0,5" << invalid("0,5");
    QTest::newRow("dot under a comma locale") << "," << 3 << type << "0.5" << "0.5" << invalid("0.5");
    QTest::newRow("comma under a comma locale") << "," << 3 << type << "0,5" << "0,5" << "0,75";
    QTest::newRow("thousands separators") << dot << 3 << set << "1,000.5" << "1,000.5" << invalid("1,000.5");
    // Twenty nines do not fit a 64-bit integer, so the exponent itself overflows. The answer is
    // the "not valid" message, whereas the long run expects "Floating point overflow." for 1e400.
    QTest::newRow("exponent beyond all range") << dot << 3 << set << "1e99999999999999999999" << "1e99999999999999999999"
                                               << invalid("1e99999999999999999999");
}

void HostileInputTest::entry()
{
    QFETCH(QString, point);
    QFETCH(int, field);
    QFETCH(Entry, how);
    QFETCH(QString, text);
    QFETCH(QString, held);
    QFETCH(QString, shown);

    // Each row gets a new form, so Label1 still holds its initial text when the check after an
    // error box compares it.
    x3cos::test::SeparatorForm form(point);
    form.show();
    const QList<QLineEdit*> edits{form.Edit1, form.Edit2, form.Edit3};
    const QStringList plain{"0", "1", "0.5"};
    for (int i = 0; i < 3; ++i)
        edits[i]->setText(plain[i]);
    // Only the comma is handled here. Rows with any other separator must aim at field 3, where
    // their own text replaces the 0.5; aimed at field 1 or 2 they would leave a tolerance that
    // does not read.
    if (point == QStringLiteral(","))
        form.Edit3->setText("0,5");
    QLineEdit* edit = edits[field - 1];
    switch (how) {
    case Entry::Set:
        edit->setText(text);
        break;
    case Entry::Paste:
        QApplication::clipboard()->setText(text);
        // With everything selected the paste replaces the plain entry instead of being inserted
        // into it.
        edit->selectAll();
        edit->paste();
        break;
    case Entry::Type:
        edit->clear();
        typeText(edit, text);
        break;
    }
    // Checked before the click, so that a change made by the field is told apart from one made in
    // reading the number.
    QCOMPARE(edit->text(), held);

    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    if (box.shown) {
        QCOMPARE(box.text, shown);
        // A refused entry must leave the label untouched, not cleared or half written.
        QCOMPARE(form.Label1->text(), QStringLiteral("Label1"));
    } else {
        QCOMPARE(form.Label1->text(), shown);
    }

    // The window goes on: the graph, then the root from plain entries.
    const BoxSeen graph = withErrorBox([&] { form.Button1->click(); });
    // The hostile text is still in its field at this point: drawing the graph must not depend on
    // the entries.
    QVERIFY2(!graph.shown, qPrintable(graph.text));
    QVERIFY(form.Image1->hasPicture());
    form.Edit1->setText("0");
    form.Edit2->setText("1");
    form.Edit3->setText(QStringLiteral("0") + point + QStringLiteral("0001"));
    const BoxSeen later = withErrorBox([&] { form.Button2->click(); });
    QVERIFY2(!later.shown, qPrintable(later.text));
    // Taking the separator out lets one expected string serve every row. The root is
    // 0.86541748046875, or 14179/16384, the middle left after 13 halvings of 0 to 1.
    QCOMPARE(form.Label1->text().remove(point), QStringLiteral("086541748046875"));
}

// From -DBL_MAX to DBL_MAX no tolerance below the spacing of the doubles
// can be met: the search ends when the two ends are neighbouring doubles.
void HostileInputTest::unreachableToleranceFromTheWidestInterval_data()
{
    QTest::addColumn<QString>("tolerance");
    // Zero and negative tolerances are not refused as entries; they simply can never be reached.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-1";
    // Below the smallest normal double (about 2.2e-308) yet not zero, so it must be read without
    // being taken for an underflow error.
    QTest::newRow("subnormal") << "1e-320";
}

void HostileInputTest::unreachableToleranceFromTheWidestInterval()
{
    QFETCH(QString, tolerance);
    TForm1 form(nullptr, 96);
    form.show();
    // The fields start out holding their own names, and keyClicks would add to those.
    for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3})
        edit->clear();
    // These digits read back as exactly -DBL_MAX. The distance between the two ends is too large
    // for a double, so a plain subtraction of them would give infinity.
    QTest::keyClicks(form.Edit1, "-1.7976931348623157e308");
    QTest::keyClicks(form.Edit2, "1.7976931348623157e308");
    QTest::keyClicks(form.Edit3, tolerance);
    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    QVERIFY2(!box.shown, qPrintable(box.text));
    QCOMPARE(form.Label1->text(), QStringLiteral("0.865474033101614"));
    // The interval starts about 2^1025 wide and doubles near the root lie 2^-53 apart, so some
    // 1025 + 53 = 1078 halvings are needed, within one of the count expected. Neighbouring doubles
    // there differ by about 1.1e-16; the larger gap between the two ends shown comes from printing
    // 15 digits.
    QCOMPARE(form.Label1->toolTip(),
             QStringLiteral("1079 halvings; the root lies between 0.865474033101614 and 0.865474033101615"));
}

// Supplies main() with the application object that qApp refers to in initTestCase(). The .moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
