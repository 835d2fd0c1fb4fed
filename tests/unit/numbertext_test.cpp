// SPDX-License-Identifier: MIT
#include "extended.h"
#include "exception.h"
#include "expectread.h"
#include "extendedliteral.h"
#include "numbertext.h"
#include "splitmix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using x3cos::EConvertError;
using x3cos::EOverflow;
using x3cos::NumberText;

using x3cos::detail::sameBits; // bit-exact, so -0 differs from 0
using x3cos::Extended;
using x3cos::test::extendedOf;

using x3cos::test::expectRead;
using x3cos::test::hexOf;
using x3cos::test::notANumber;

// Lets the tests print a plain long double in the same form as an Extended. The value goes through
// extendedOf() first, so the inner call takes the imported overload and does not come back here.
std::string hexOf(long double v)
{
    return hexOf(extendedOf(v));
}

// An infinity can be written ("INF") but not read back: the reading table refuses "inf" and "INF".
// It therefore turns up among the values to write and to narrow, not among those to read.
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Texts use '.' for the separator; the runs with another separator put it
// in place of every '.'.
struct ReadCase {
    // May hold bytes that are not ASCII and even a NUL, which is why two rows build the string
    // with an explicit length; from a bare literal the text would end at the NUL and the row would
    // test something else.
    std::string text;
    bool valid;
    // A row with valid false puts 0 here as a filler. The signed zeros matter: "-0" expects -0.0L,
    // not 0.0L.
    long double value;
};

const std::vector<ReadCase>& readCases()
{
    // Built once, on the first call, and shared by the runs for each separator. The limits are not
    // symmetric: a value too small becomes a zero with its sign ("-1e-4999" gives -0), one too
    // large is refused ("1E4933"). An exponent of 5000 is refused in either direction, so
    // "1E-5000" is no number although "1E-4999" is 0. Leading zeros of the exponent do not count
    // towards that limit: "1E00000000000500" is 1e500.
    static const std::vector<ReadCase> cases = {
        // text                         valid? value
        {"0.5", true, 0.5L},
        {"  0.5  ", true, 0.5L},
        {"0.50", true, 0.5L},
        {".5", true, 0.5L},
        {"5.", true, 5.0L},
        {"+1.5", true, 1.5L},
        {"-1.5", true, -1.5L},
        {"   -7", true, -7.0L},
        {"007.500", true, 7.5L},
        {"20", true, 20.0L},
        {"-3", true, -3.0L},
        {"0", true, 0.0L},
        {"-0", true, -0.0L},
        {"+0", true, 0.0L},
        {"-0.000", true, -0.0L},
        {".", true, 0.0L},
        {"-.", true, -0.0L},
        {"+.", true, 0.0L},
        {" . ", true, 0.0L},
        {".e5", true, 0.0L},
        {"-.E-7", true, -0.0L},
        {"5E", true, 5.0L},
        {"5e-", true, 5.0L},
        {"5e+", true, 5.0L},
        {"1e", true, 1.0L},
        {"1e+3", true, 1000.0L},
        {"1E-3", true, 0.001L},
        {"-.5e1", true, -5.0L},
        {"1E00000000001", true, 10.0L},
        {"1E00000000000500", true, 1e500L},
        {"1E0500", true, 1e500L},
        {"1e400", true, 1e400L},
        {"-1e400", true, -1e400L},
        {"1e-400", true, 1e-400L},
        {"1e-4999", true, 0.0L},
        {"-1e-4999", true, -0.0L},
        {"1E-4999", true, 0.0L},
        {"0.0001", true, 0.0001L},
        {"1.234E-5", true, 0.00001234L},
        {"100000000000000", true, 1e14L},
        {"1E15", true, 1e15L},
        {"1E20", true, 1e20L},
        {"0.333333333333333", true, 0.333333333333333L},
        {"1.23456789012346E17", true, 1.23456789012346e17L},
        {"123456789012345678", true, 123456789012345678.0L},
        {"18446744073709551615", true, 18446744073709551615.0L},
        {"0.1", true, 0.1L},
        {"1E4932", true, 1e4932L},
        {"1.18973149535723176502E4932", true, x3cos::test::kExtendedMax},
        {"-1.18973149535723176505e4932", true, -x3cos::test::kExtendedMax}, // just below the overflow boundary
        {"3.3621031431120935063e-4932", true, x3cos::test::kExtendedMin},
        {"3.64519953188247460253e-4951", true, x3cos::test::kExtendedTrueMin},
        {"1.8225997659412373012e-4951", true, 0.0L},           // below half the smallest subnormal
        {"1.8225997659412373013e-4951", true, x3cos::test::kExtendedTrueMin}, // above it
        {"4.9406564584124654e-324", true, 4.9406564584124654e-324L},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308L},
        {"1.7976931348623159e308", true, 1.7976931348623159e308L},
        {"%s%n", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"--1", false, 0},
        {"E5", false, 0},
        {"e5", false, 0},
        {"-E5", false, 0},
        {"E", false, 0},
        {"- 5", false, 0},
        {"+ 5", false, 0},
        {"5 E3", false, 0},
        {"5E 3", false, 0},
        {"5E+ 3", false, 0},
        {"5E3 3", false, 0},
        {"1.2.3", false, 0},
        {"..", false, 0},
        {"1,000", false, 0},
        {"1 000", false, 0},
        {"\t1", false, 0},
        {"1\t", false, 0},
        {" \t1", false, 0},
        {"\n1", false, 0},
        {"1\n", false, 0},
        {"1\r", false, 0},
        {std::string("1\0", 2), false, 0},
        {std::string("\0", 1), false, 0},
        {"1\xC2\xA0", false, 0},    // no-break space
        {"\xEF\xBC\x91", false, 0}, // fullwidth digit one
        {"\xC3\xA9", false, 0},
        {"0x10", false, 0},
        {"1e5.5", false, 0},
        {"1E5E5", false, 0},
        {"5-", false, 0},
        {"inf", false, 0},
        {"INF", false, 0},
        {"nan", false, 0},
        {"1E5000", false, 0},
        {"1E+5000", false, 0},
        {"1E-5000", false, 0},
        {"1E0000000000005000", false, 0},
        {"1E4999", false, 0},
        {"0.0001E4999", false, 0},
        {"1E4933", false, 0},
        {"1.18973149535723176508e4932", false, 0}, // beyond the overflow boundary
        {"-1.2e4932", false, 0},
    };
    return cases;
}

struct WriteCase {
    // A row without the L suffix, such as 0.0001 or 0.1 + 0.2, is computed as a double and then
    // widened, so it carries the double's rounding error. The text must come out the same in spite
    // of it.
    long double value;
    std::string text;
};

const std::vector<WriteCase>& writeCases()
{
    // The rows pin down 15 significant digits, with plain notation from 0.0001 up to below 1E15
    // and an exponent outside that. The rounding comes before the choice of notation:
    // 999999999999999.4 stays "999999999999999", while 999999999999999.5 rounds up to a sixteenth
    // digit and becomes "1E15". Writing loses information by design of these rows: -0 and the
    // extended format's subnormals both give "0".
    static const std::vector<WriteCase> cases = {
        {20.0L, "20"},
        {-3.0L, "-3"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {0.0001L, "0.0001"},
        {0.0001, "0.0001"},
        {0.00001234L, "1.234E-5"},
        {1e14L, "100000000000000"},
        {1e15L, "1E15"},
        {1e20L, "1E20"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {std::nextafter(10.0, 0.0), "10"},
        {123456789012345678.0L, "1.23456789012346E17"},
        {0.5L, "0.5"},
        {-0.5L, "-0.5"},
        {1.5L, "1.5"},
        {100.0L, "100"},
        {123.456L, "123.456"},
        {0.1L, "0.1"},
        {0.001L, "0.001"},
        {0.00099999L, "0.00099999"},
        {0.000099999L, "9.9999E-5"},
        {1e-5L, "1E-5"},
        {999999999999999.0L, "999999999999999"},
        {999999999999999.4L, "999999999999999"},
        {999999999999999.5L, "1E15"},
        {9999999999999999.0L, "1E16"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {123456789012345.0L, "123456789012345"},
        {1.2345678901234549L, "1.23456789012345"},  // 16th digit 4
        {1.23456789012345499L, "1.23456789012345"}, // 17th and 18th digits are not looked at
        {1.234567890123455L, "1.23456789012346"},   // 16th digit 5
        {1.234567890123454999L, "1.23456789012346"}, // 18 digits round up to ...5500
        {-2.5e300L, "-2.5E300"},
        {1.5e-300L, "1.5E-300"},
        {DBL_MAX, "1.79769313486232E308"},
        {DBL_MIN, "2.2250738585072E-308"},
        {DBL_TRUE_MIN, "4.94065645841247E-324"},
        {x3cos::test::kExtendedMax, "1.18973149535723E4932"},
        {-x3cos::test::kExtendedMax, "-1.18973149535723E4932"},
        {x3cos::test::kExtendedMin, "3.36210314311209E-4932"},
        {x3cos::test::kExtendedMin / 2, "0"}, // subnormal
        {x3cos::test::kExtendedTrueMin, "0"},
        {-x3cos::test::kExtendedTrueMin, "0"},
        {1234567890123456785.0L, "1.23456789012346E18"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    };
    return cases;
}

// Replaces each '.', also in texts that are wrong on purpose, so "1.2.3" and "1e5.5" stay wrong in
// the same way with another separator. Going byte by byte is enough, since the byte of '.' never
// occurs inside a longer UTF-8 sequence.
std::string replaceDots(const std::string& s, const std::string& separator)
{
    std::string out;
    for (const char c : s) {
        if (c == '.')
            out += separator;
        else
            out += c;
    }
    return out;
}

// Run with a separator, and possibly with the process locale set to a
// comma-decimal one, which nothing here may look at.
struct Setting {
    char32_t separator;
    // The same character as `separator`, as the bytes a text holds. The two must agree, because
    // the reader is built from one and the texts from the other.
    const char* utf8;
    // Becomes the end of the test's name, so it must be unique in the list and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    bool germanLocale;
};

// GoogleTest finds this by argument-dependent lookup and shows the name; without it a failing
// parameter would be printed as raw bytes.
void PrintTo(const Setting& s, std::ostream* os)
{
    *os << s.name;
}

// Each TEST_P below runs once for each Setting with a fresh fixture. The member m_nt is built
// before SetUp() changes the locale, and the reading and writing then happen under the changed
// one.
class Separators : public ::testing::TestWithParam<Setting> {
protected:
    // A fatal failure here keeps the test body from running, so a machine without the locale
    // reports a failure instead of passing the German runs under the wrong locale. TearDown()
    // still runs.
    void SetUp() override
    {
        if (GetParam().germanLocale) {
            // glibc's name, then the Windows C library's (which wine's knows too)
            if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr
                && std::setlocale(LC_ALL, "German_Germany.1252") == nullptr)
                FAIL() << "no German locale: neither de_DE.UTF-8 (localedef -i de_DE -f UTF-8 de_DE.UTF-8) "
                          "nor German_Germany.1252 is known";
            // the locale really is comma-decimal for printf and strtod
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 0.5);
            // A locale that was accepted but still printed "0.5" would make the German runs repeat
            // the plain ones and prove nothing.
            ASSERT_STREQ(buf, "0,5");
        }
    }
    // The locale belongs to the whole process. Left German, it would make the strtold() and
    // strtod() calls of the header example tests stop at the '.' of their numbers.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // GetParam() may be used in a member initializer because GoogleTest sets the parameter before
    // it creates the fixture.
    NumberText m_nt{GetParam().separator};
};

TEST_P(Separators, ReadTable)
{
    const std::string sep = GetParam().utf8;
    for (const auto& c : readCases()) {
        // With ',' this skips "1,000", which the table calls invalid but which then reads as 1;
        // the CommaSeparator test covers that case. With '.' nothing is skipped, as the table is
        // written for it.
        if (sep != "." && c.text.find(sep) != std::string::npos)
            continue; // the text means something else with this separator
        expectRead(m_nt, replaceDots(c.text, sep), c.valid, c.value);
    }
}

TEST_P(Separators, WriteTable)
{
    const std::string sep = GetParam().utf8;
    // No row has to be left out here: the expected texts contain no separator but '.', and "INF"
    // and "NAN" pass through the replacement unchanged.
    for (const auto& c : writeCases())
        EXPECT_EQ(m_nt.write(extendedOf(c.value)), replaceDots(c.text, sep)) << hexOf(c.value);
}

TEST_P(Separators, OtherSeparatorsAreNotSeparators)
{
    const std::string sep = GetParam().utf8;
    // These are the separators the suite is run with, so each run tries the three it does not use.
    for (const char* other : {".", ",", "?", "\xD9\xAB"}) {
        if (sep == other)
            continue;
        expectRead(m_nt, std::string("0") + other + "5", false, 0);
        // Alone, the field's own separator reads as zero, so a foreign one standing alone would
        // show up here if it were accepted.
        expectRead(m_nt, std::string(other), false, 0);
    }
}

// The last two settings repeat the dot and the comma under the German locale. Between them they
// catch a result that follows the locale: the dot would turn into a comma when writing, or would
// be refused when reading.
INSTANTIATE_TEST_SUITE_P(NumberText, Separators,
                         ::testing::Values(Setting{U'.', ".", "Dot", false}, Setting{U',', ",", "Comma", false},
                                           Setting{U'?', "?", "QuestionMark", false},
                                           Setting{U'\u066B', "\xD9\xAB", "ArabicDecimalSeparator", false},
                                           Setting{U'.', ".", "DotUnderGermanLocale", true},
                                           Setting{U',', ",", "CommaUnderGermanLocale", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Part of numbertext.h's comment, without the "//": the lines after the one
// that reads `from`, up to one that starts with `to` or the comment's end.
std::string headerComment(const std::string& from, const std::string& to)
{
    // The macro must hold the path of the header. If the file cannot be opened, the loop does not
    // run, the text stays empty and the check at the end fails.
    std::ifstream header(X3COS_NUMBERTEXT_HEADER);
    std::string text;
    bool inside = false;
    for (std::string line; std::getline(header, line);) {
        const bool comment = line.rfind("// ", 0) == 0 || line == "//";
        // Tested before the line is added, so the `to` line is left out. An empty `to` means that
        // the first line that is not a comment, or the end of the file, ends the part.
        if (inside && (!comment || (!to.empty() && line.rfind("// " + to, 0) == 0)))
            break;
        // Cuts the two slashes and keeps the line break, so that words at the end of one line and
        // the start of the next stay apart.
        if (inside)
            text += line.substr(2) + '\n';
        else if (line == "// " + from)
            inside = true;
    }
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // function has to return a string.
    EXPECT_FALSE(text.empty()) << "numbertext.h has no \"" << from << "\" ... \"" << to << "\"";
    return text;
}

// A C string literal's text: the escapes the comment uses (\t, \", \\).
std::string unquoted(const std::string& literal)
{
    std::string out;
    // Runs from after the opening quote to before the closing one. Writing the bound as i + 1 <
    // size() keeps an empty string from wrapping the unsigned size.
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 2 < literal.size()) {
            ++i;
            // The literal "\t1" is five characters long and yields a tab and '1'. Apart from t, an
            // escaped character stands for itself, so another escape used in the header comment,
            // such as \n, needs a case of its own here.
            out += literal[i] == 't' ? '\t' : literal[i];
        } else {
            out += literal[i];
        }
    }
    return out;
}

long double numberOf(const std::string& text)
{
    // strtold() follows the process locale, so this works with '.' as long as the locale is "C".
    // It also gives an expected value that does not come from the code under test.
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "not a number: " << text;
    return v;
}

// Exactly the examples of numbertext.h's comment, read from the header:
//   "text" -> value, and "text", "text", ... -> EConvertError "message".
TEST(NumberText, HeaderCommentReadingExamples)
{
    const std::string comment = headerComment("Reading, with '.' as separator:", "Writing");
    // A token is a quoted text, an arrow or a bare word; spaces and commas between tokens match
    // nothing and are skipped. The quoted form comes first so that a comma, a space or an arrow
    // inside the quotes stays part of the text.
    static const std::regex token(R"("(?:[^"\\]|\\.)*"|->|[^\s,"]+)");
    const NumberText nt;
    std::vector<std::string> texts; // waiting for their "->"
    int examples = 0;
    for (std::sregex_iterator i(comment.begin(), comment.end(), token), end; i != end; ++i) {
        const std::string t = i->str();
        if (t.front() == '"') {
            texts.push_back(unquoted(t));
        } else if (t == "->") {
            ASSERT_FALSE(texts.empty()) << "'->' without a text";
            // The check itself moves the iterator on to the token after the arrow, and also
            // catches an arrow with nothing behind it.
            ASSERT_NE(++i, end);
            if (i->str() == "EConvertError") {
                ASSERT_NE(++i, end);
                const std::string message = unquoted(i->str());
                // The header states the message with the placeholder <text>, so the comparison is
                // with that literal form. The Messages test checks real texts put in its place.
                ASSERT_EQ(message, "'<text>' is not a valid floating point value");
                for (const std::string& text : texts)
                    expectRead(nt, text, false, 0);
                examples += static_cast<int>(texts.size());
            } else {
                // Several texts may share one error but not one value: a list before a value would
                // leave it unclear which text the value belongs to.
                ASSERT_EQ(texts.size(), 1u) << "several texts before a value";
                expectRead(nt, texts.front(), true, numberOf(i->str()));
                ++examples;
            }
            texts.clear();
        } else {
            // Stops at an unknown word instead of passing over it, so a new kind of remark in the
            // header cannot hide an example.
            ASSERT_TRUE(t == "(extended)") << "a word the test does not know: " << t;
        }
    }
    // Texts left over here were listed without an arrow and have not been checked.
    EXPECT_TRUE(texts.empty());
    EXPECT_GT(examples, 0);
}

// The value of an example's left-hand side: a number, "aL/b" (extended) or
// "a + b (double)".
long double valueOf(const std::string& expression)
{
    // For "1L/3" both parts are read as long double and divided as such, which gives the extended
    // quotient, not a widened double one.
    static const std::regex quotient(R"((\S+)L\s*/\s*(\S+))");
    static const std::regex doubleSum(R"((\S+) \+ (\S+) \(double\))");
    std::smatch m;
    if (std::regex_match(expression, m, quotient))
        return numberOf(m[1]) / numberOf(m[2]);
    // Both terms go through strtod() and are added as doubles: 0.1 + 0.2 then has the double's
    // error, just above 0.3, which the written text must round away. Terms read as long double
    // would not show that.
    if (std::regex_match(expression, m, doubleSum))
        return std::strtod(m[1].str().c_str(), nullptr) + std::strtod(m[2].str().c_str(), nullptr);
    // Comes last because numberOf() reports a failure for the two compound forms.
    return numberOf(expression);
}

TEST(NumberText, HeaderCommentWritingExamples)
{
    const std::string comment = headerComment("Writing, with '.' as separator:", "");
    // The left side is lazy and ends at the first arrow. As '.' does not match a line break, an
    // expression cannot run on from one line to the next.
    static const std::regex example(R"(\s*(.+?)\s*->\s*("(?:[^"\\]|\\.)*"))");
    const NumberText nt;
    int examples = 0;
    auto from = comment.cbegin();
    std::smatch m;
    while (std::regex_search(from, comment.cend(), m, example)) {
        // The search jumps over whatever it cannot match, so the gap between two examples must be
        // blank; otherwise an example in an unknown form would be dropped in silence.
        EXPECT_EQ(std::string(from, m[0].first).find_first_not_of(" \n"), std::string::npos)
            << "a part the test does not know: " << std::string(from, m[0].first);
        const long double value = valueOf(m[1]);
        EXPECT_EQ(nt.write(extendedOf(value)), unquoted(m[2])) << m[1];
        ++examples;
        from = m[0].second;
    }
    // The same check for what follows the last example, which the loop does not see.
    EXPECT_EQ(std::string(from, comment.cend()).find_first_not_of(" \n"), std::string::npos);
    EXPECT_GT(examples, 0);
}

TEST(NumberText, Messages)
{
    const NumberText nt;
    // The message quotes the text as it was given, spaces included. The "%s%n%d" row would come
    // out changed, or worse, if the text were used as a printf format, and the lone quote shows
    // that quotes are not escaped.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "'' is not a valid floating point value"},
        {"   ", "'   ' is not a valid floating point value"},
        {" 1,5 ", "' 1,5 ' is not a valid floating point value"},
        {"%s%n%d", "'%s%n%d' is not a valid floating point value"},
        {"1E5000", "'1E5000' is not a valid floating point value"},
        {"'", "''' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            (void)nt.read(c.text);
            ADD_FAILURE() << "no error for '" << c.text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), c.message);
            const x3cos::Exception& base = e; // shown by the error box as any of ours
            EXPECT_EQ(base.what(), c.message);
        }
    }
}

TEST(NumberText, CommaSeparator)
{
    const NumberText nt(U',');
    EXPECT_EQ(nt.separator(), U',');
    expectRead(nt, "0,5", true, 0.5L);
    expectRead(nt, "-0,5", true, -0.5L);
    expectRead(nt, "0.5", false, 0);
    // The comma separates here and does not group thousands, so the zeros are a fraction and the
    // value is 1.
    expectRead(nt, "1,000", true, 1.0L);
    expectRead(nt, "1,2,3", false, 0);
    EXPECT_EQ(nt.write(extendedOf(0.5L)), "0,5");
    EXPECT_EQ(nt.write(extendedOf(1.234e-20L)), "1,234E-20");
    EXPECT_EQ(nt.write(extendedOf(12.0L)), "12");
}

// A separator of several bytes is matched as a whole.
TEST(NumberText, MultiByteSeparator)
{
    for (const auto& [separator, utf8] : {std::pair{U'\u066B', std::string("\xD9\xAB")},
                                         {U'\u2396', std::string("\xE2\x8E\x96")},
                                         {U'\U0001F600', std::string("\xF0\x9F\x98\x80")}}) {
        const NumberText nt(separator);
        expectRead(nt, "0" + utf8 + "5", true, 0.5L);
        expectRead(nt, "-" + utf8, true, -0.0L);
        // Three ways to cut a separator short: its first byte alone, all but its first byte, and
        // all but its last byte at the end of the text. In the last one the text ends before the
        // comparison is complete.
        expectRead(nt, "0" + utf8.substr(0, 1) + "5", false, 0);
        expectRead(nt, "0" + utf8.substr(1) + "5", false, 0);
        expectRead(nt, "0" + utf8.substr(0, utf8.size() - 1), false, 0);
        EXPECT_EQ(nt.write(extendedOf(0.5L)), "0" + utf8 + "5");
        EXPECT_EQ(nt.write(extendedOf(-1.25e-30L)), "-1" + utf8 + "25E-30");
    }
}

TEST(NumberText, DefaultSeparatorIsDot)
{
    EXPECT_EQ(NumberText().separator(), U'.');
    EXPECT_EQ(NumberText().write(extendedOf(0.5L)), "0.5");
}

// A separator that is no Unicode scalar value is written as U+FFFD.
TEST(NumberText, InvalidSeparatorCodePoint)
{
    EXPECT_EQ(NumberText(char32_t{0xD800}).write(extendedOf(0.5L)), "0\xEF\xBF\xBD" "5");
    EXPECT_EQ(NumberText(char32_t{0x110000}).write(extendedOf(0.5L)), "0\xEF\xBF\xBD" "5");
    // The replacement character counts in reading as well, so a text written with such a separator
    // reads back.
    expectRead(NumberText(char32_t{0x110000}), "0\xEF\xBF\xBD" "5", true, 0.5L);
}

// write(double) takes the double's bits apart itself: the same text as
// writing its exact extended value, for every kind of double.
TEST(NumberText, WritesADoubleAsItsExtendedValue)
{
    const NumberText nt;
    const NumberText comma(U',');
    // Chosen at the edges: 1e-4 and 1e15, where the notation changes or is about to, both ends of
    // the normal range, the largest subnormal (DBL_MIN - DBL_TRUE_MIN), and infinities and NaNs of
    // both signs.
    std::vector<double> values{0.0, -0.0, 1.0, -1.0, 0.1, 1e15, 1e-4, 1e-3, 123456789012345678.0,
                               DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, -DBL_TRUE_MIN,
                               DBL_MIN - DBL_TRUE_MIN, 0x1p-1050, 0x1.8p-1070,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed makes each run check the same doubles, so a failure can be repeated.
    x3cos::test::Random random(1234567);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random.next();
        // Of every four values, two keep their random bits. This mask keeps the 52 fraction bits
        // and the sign and clears the exponent; the next branch sets all 11 exponent bits. Random
        // bits alone would rarely give either kind.
        if (i % 4 == 1)
            bits &= (std::uint64_t{1} << 52) - 1 + (std::uint64_t{1} << 63); // subnormal
        else if (i % 4 == 2)
            bits |= std::uint64_t{0x7FF} << 52; // infinite or NaN
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
    }
    for (const double d : values) {
        SCOPED_TRACE(hexOf(Extended(d)));
        EXPECT_EQ(nt.write(d), nt.write(Extended(d)));
        EXPECT_EQ(comma.write(d), comma.write(Extended(d)));
    }
}

TEST(NumberText, LongTexts)
{
    const NumberText nt;
    expectRead(nt, "0." + std::string(100000, '3'), true, 1.0L / 3);
    expectRead(nt, "0." + std::string(100000, '0') + "1", true, 0.0L);
    expectRead(nt, "-0." + std::string(100000, '0') + "1E4999", true, -0.0L);
    expectRead(nt, std::string(4000, '0') + "1" + std::string(4000, '0') + "E-4000", true, 1.0L);
    expectRead(nt, "0." + std::string(100000, '9'), true, 1.0L);
    // The value decides, not the exponent alone: 67 zeros and a 1 make 1e-68, and times 1e4999
    // that is 1e4931, which fits, although "1E4999" is refused.
    expectRead(nt, "0." + std::string(67, '0') + "1E4999", true, 1e4931L);
    expectRead(nt, "1" + std::string(5000, '0'), false, 0);
    expectRead(nt, "1" + std::string(100000, '0') + "E-100000", false, 0); // the exponent stops at 1000
    expectRead(nt, std::string(200000, ' ') + "2" + std::string(200000, ' '), true, 2.0L);
    // 1/2 + 2^-65 lies halfway between 1/2 and the next value up: to even,
    // unless a digit far out makes it larger
    const std::string halfway = "0.50000000000000000002710505431213761085018632002174854278564453125";
    expectRead(nt, halfway, true, 0.5L);
    expectRead(nt, halfway + std::string(150000, '0'), true, 0.5L);
    // The last digit stands after 150000 zeros and still decides the rounding: without it the tie
    // goes to 0.5, with it to 0.5 + 2^-64, the next extended value. A reader that dropped the
    // digits beyond some length would fail here.
    expectRead(nt, halfway + std::string(150000, '0') + "1", true, 0.5L + 0x1p-64L);
    expectRead(nt, "-" + halfway + std::string(150000, '0') + "1", true, -0.5L - 0x1p-64L);
}

TEST(NarrowToDouble, RoundsToNearest)
{
    // The subnormal rows count in units of 2^-1074: 2^-1075 is half a unit and goes to 0, a little
    // more goes to 1 unit, and 3 * 2^-1075 is one and a half and goes to 2, the even one.
    const struct {
        long double value;
        double expected;
    } cases[] = {
        {0.5L, 0.5},
        {-0.0L, -0.0},
        {0.0L, 0.0},
        {0.1L, 0.1},
        {1.0L + 0x1p-53L, 1.0},                        // tie: to even
        {1.0L + 0x1p-53L + 0x1p-63L, 1.0 + 0x1p-52},   // above the tie
        {1.0L + 3 * 0x1p-53L, 1.0 + 2 * 0x1p-52},      // tie: to even, up
        {0x1p-1075L, 0.0},                             // half the smallest subnormal: to even
        {-0x1p-1075L, -0.0},
        {0x1p-1075L + 0x1p-1100L, 0x1p-1074},
        {3 * 0x1p-1075L, 2 * 0x1p-1074},
        {1e-400L, 0.0},
        {-1e-400L, -0.0},
        {static_cast<long double>(DBL_MAX), DBL_MAX},
        {static_cast<long double>(DBL_MAX) + 0x1p970L - 0x1p960L, DBL_MAX}, // just below the boundary
        {-(static_cast<long double>(DBL_MAX) + 0x1p970L - 0x1p960L), -DBL_MAX},
    };
    for (const auto& c : cases) {
        const double d = x3cos::narrowToDouble(extendedOf(c.value));
        EXPECT_EQ(d, c.expected) << hexOf(c.value);
        // Compared separately because -0.0 == 0.0 holds, so the check above would miss a lost
        // sign.
        EXPECT_EQ(std::signbit(d), std::signbit(c.expected)) << hexOf(c.value);
    }
}

TEST(NarrowToDouble, ThrowsBeyondTheDoubleRange)
{
    // This is 2^1024 - 2^970, halfway between DBL_MAX and 2^1024. The tie goes to the even
    // neighbour 2^1024, which no double can hold, so the boundary itself already overflows.
    const long double boundary = static_cast<long double>(DBL_MAX) + 0x1p970L; // DBL_MAX + half an ulp
    // An infinity throws as well; it is not passed on as a double infinity.
    for (const long double v : {boundary, -boundary, boundary + 0x1p960L, 1e400L, -1e400L, 1e500L, x3cos::test::kExtendedMax, kInf,
                                -kInf}) {
        try {
            (void)x3cos::narrowToDouble(extendedOf(v));
            ADD_FAILURE() << "no overflow for " << hexOf(v);
        } catch (const EOverflow& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
}

// The two ways to a stored double: read() then narrowToDouble(), and
// readDouble() in one call. Both give the same double or the same error.
TEST(ReadDouble, SameAsReadThenNarrowToDouble)
{
    const NumberText nt;
    for (const char* text : {"1e400", "1E0500", "-1e309", "1.7976931348623159e308"}) {
        // This read must succeed: the values fit the extended format, and the overflow first
        // appears on narrowing.
        const Extended v = nt.read(text);
        EXPECT_THROW((void)x3cos::narrowToDouble(v), EOverflow) << text;
        EXPECT_THROW((void)nt.readDouble(text), EOverflow) << text;
    }
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2e-324", 0.0},
        {"0.1", 0.1},
        {"-0", -0.0},
        {"1.7976931348623158e308", DBL_MAX},
        {"4.9406564584124654e-324", 0x1p-1074},
        // Read as (2^53 + 1) * 2^103 and (2^53 + 3) * 2^103 exactly, ties
        // of the double, so to even; the texts' own nearest double is
        // 0x1.0000000000001p156 for both.
        {"9.134385233318144253e+46", 0x1p156},
        {"9.134385233318146281e+46", 0x1.0000000000002p156},
    };
    for (const auto& c : cases) {
        // Both ways are held against the same expected double, so they cannot agree on a wrong
        // result. "2e-324" lies below half the smallest subnormal, about 2.47e-324, and gives 0.
        for (const double d : {x3cos::narrowToDouble(nt.read(c.text)), nt.readDouble(c.text)}) {
            EXPECT_EQ(d, c.expected) << c.text;
            EXPECT_EQ(std::signbit(d), std::signbit(c.expected)) << c.text;
        }
    }
    // A text that is no number, or one beyond the extended range, is an
    // EConvertError before the double's range is looked at.
    for (const char* text : {"", "1e400x", "--1e400", "1E4933", "-1.2e4932", "1.18973149535723176508e4932"}) {
        // "1E4933" exceeds both ranges, and the extended one is what counts: it gives
        // EConvertError, where "1e400" gives EOverflow.
        try {
            (void)nt.readDouble(text);
            ADD_FAILURE() << "no error for \"" << text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid floating point value") << text;
        }
    }
}

} // namespace
