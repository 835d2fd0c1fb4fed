// SPDX-License-Identifier: MIT
// The examples of README.md's "Using x3cos" section, read from README.md
// itself: the numbers that read and those refused, the error box's message
// for them, the range of a double, and the root searches with the text
// Label1 and its tooltip show. An example the test cannot take apart fails,
// so the README and the program cannot drift apart unnoticed.

#include "bisection.h"
#include "exception.h"
#include "extendedliteral.h"
#include "numbertext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using x3cos::NumberText;

std::string readme()
{
    std::ifstream file(X3COS_README);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text from `from` (exclusive) to `to`, with its line breaks as spaces;
// empty, with a failure, when either is missing.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const auto start = text.find(from);
    const auto end = start == std::string::npos ? start : text.find(to, start + from.size());
    if (end == std::string::npos) {
        ADD_FAILURE() << "README.md has no \"" << from << "\" ... \"" << to << "\"";
        return {};
    }
    std::string part = text.substr(start + from.size(), end - start - from.size());
    for (char& c : part)
        if (c == '\n')
            c = ' ';
    return part;
}

// A number as the README writes it, by strtold: U+2212 for the minus sign,
// maybe spaces around it.
x3cos::Extended numberIn(std::string text)
{
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    const std::string minus = "\xE2\x88\x92";
    for (auto at = text.find(minus); at != std::string::npos; at = text.find(minus))
        text.replace(at, minus.size(), "-");
    char* end = nullptr;
    const long double value = std::strtold(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "not a number: " << text;
    return x3cos::test::extendedOf(value);
}

struct Example {
    std::string text;  // as typed into a field
    std::string value; // what the README says it reads as; empty: the text itself
};

// The examples of a list in the README's words: `text`, `text` (value),
// "an empty field" and "a tab before `text`", between commas, "and" and
// "even". Anything else in the list is an example the test does not know.
std::vector<Example> examplesIn(const std::string& list)
{
    static const std::regex item(R"(an empty field|a tab before `([^`]*)`|`([^`]*)`(?:\s*\(([^)]*)\))?)");
    static const std::regex glue(R"((and|even|,|\.|\s)*)");
    std::vector<Example> examples;
    std::string rest;
    auto from = list.cbegin();
    for (std::sregex_iterator i(list.begin(), list.end(), item), end; i != end; ++i) {
        const std::smatch& m = *i;
        rest.append(from, m[0].first);
        rest += ' ';
        from = m[0].second;
        if (m[1].matched)
            examples.push_back({"\t" + m[1].str(), {}});
        else if (m[2].matched)
            examples.push_back({m[2].str(), m[3].str()});
        else
            examples.push_back({"", {}});
    }
    rest.append(from, list.cend());
    EXPECT_TRUE(std::regex_match(rest, glue)) << "examples the test does not know: " << rest;
    EXPECT_FALSE(examples.empty()) << "no examples in: " << list;
    return examples;
}

// The error box's message for a text that is no number, less the full stop
// the box adds: the first row of the README's table of error boxes,
// "'…' is not a valid floating point value."
std::string notANumber(const std::string& text)
{
    const std::string row = between(between(readme(), "### Error boxes", "\n#"), "| `", "` |");
    const std::string ellipsis = "\xE2\x80\xA6";
    const auto at = row.find(ellipsis);
    if (at == std::string::npos || row.empty() || row.back() != '.') {
        ADD_FAILURE() << "the error box table's first row is not the message for a text: " << row;
        return {};
    }
    return row.substr(0, at) + text + row.substr(at + ellipsis.size(), row.size() - at - ellipsis.size() - 1);
}

void expectRefused(const NumberText& reader, const std::string& text)
{
    try {
        (void)reader.read(text);
        ADD_FAILURE() << "read '" << text << "'";
    } catch (const x3cos::EConvertError& e) {
        EXPECT_EQ(e.message(), notANumber(text));
    }
}

TEST(ReadmeExamples, NumbersThatRead)
{
    const NumberText reader(U'.');
    for (const Example& e : examplesIn(between(readme(), "With `.` as separator these read:", "These are refused:"))) {
        SCOPED_TRACE("'" + e.text + "'");
        EXPECT_EQ(reader.read(e.text), numberIn(e.value.empty() ? e.text : e.value));
    }
}

TEST(ReadmeExamples, NumbersRefused)
{
    const NumberText reader(U'.');
    for (const Example& e : examplesIn(between(readme(), "These are refused:", "With `,` as separator")))
        expectRefused(reader, e.text);
}

// "With `,` as separator `0,5` reads, `1,000` is 1 and `0.5` is refused."
TEST(ReadmeExamples, CommaSeparator)
{
    const NumberText reader(U',');
    const std::string sentence = between(readme(), "With `,` as separator", "\n\n") + " ";
    static const std::regex example(R"(`([^`]*)` (reads|is refused|is (\S+?))[,.]? )");
    int seen = 0;
    for (std::sregex_iterator i(sentence.begin(), sentence.end(), example), end; i != end; ++i, ++seen) {
        const std::string text = (*i)[1];
        const std::string verb = (*i)[2];
        SCOPED_TRACE("'" + text + "'");
        if (verb == "is refused") {
            expectRefused(reader, text);
        } else {
            std::string asDot = verb == "reads" ? text : (*i)[3].str();
            for (char& c : asDot)
                if (c == ',')
                    c = '.';
            EXPECT_EQ(reader.read(text), numberIn(asDot));
        }
    }
    EXPECT_EQ(seen, 3) << sentence;
}

TEST(ReadmeExamples, TheRangeOfADouble)
{
    const std::string text = readme();
    const NumberText reader;
    // "up to about ±1.7976931348623157E308": the largest double
    const std::string largest = between(text, "A number must fit a double: up to about \xC2\xB1", ". ");
    EXPECT_EQ(x3cos::narrowToDouble(reader.read(largest)), DBL_MAX) << largest;
    // "One too small for a double becomes 0 (`1e-400` is 0)."
    const std::string tiny = between(text, "becomes 0 (`", "` is 0)");
    EXPECT_EQ(x3cos::narrowToDouble(reader.read(tiny)), 0.0) << tiny;
    // "`Floating point overflow.` | a number is beyond the range of a double, such as `1e400`"
    const std::string message = between(text, "| `Floating point overflow", "` |");
    const std::string huge = between(text, "beyond the range of a double, such as `", "`");
    try {
        (void)x3cos::narrowToDouble(reader.read(huge));
        ADD_FAILURE() << huge << " was stored";
    } catch (const x3cos::EOverflow& e) {
        EXPECT_EQ(e.message() + ".", "Floating point overflow" + message);
    }
}

struct Search {
    std::string a, b, tolerance, shown;
    int halvings = -1;         // -1: not said
    std::string left, right;   // the final interval as the tooltip writes it; empty: not said
};

// The root searches the README tells of: "0, 1 and 0.0001 give ...", "1, 0,
// 0.1 gives 0.8125, as 0, 1, 0.1 does", "... after 54 halvings (the
// tooltip: between A and B)", and the tooltip `13 halvings; the root lies
// between A and B` after the first.
std::string flattened(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"(\s*\n\s*)"), " ");
}

std::vector<Search> searchesIn(const std::string& text)
{
    const std::string flat = flattened(text);
    static const std::regex search(
        R"((-?[0-9][0-9.e-]*), (-?[0-9][0-9.e-]*),? (?:and )?(-?[0-9][0-9.e-]*) gives? ([0-9.]+[0-9]))"
        R"((?:, as (-?[0-9][0-9.e-]*), (-?[0-9][0-9.e-]*), (-?[0-9][0-9.e-]*) does)?)"
        R"((?: after (\d+) halvings \(the tooltip: between (\S+) and (\S+)\))?)"
        R"((?:\. Label1's tooltip tells how it was found: `(\d+) halvings; the root lies between (\S+) and (\S+)`)?)");
    std::vector<Search> searches;
    for (std::sregex_iterator i(flat.begin(), flat.end(), search), end; i != end; ++i) {
        const std::smatch& m = *i;
        Search s{m[1], m[2], m[3], m[4], -1, {}, {}};
        if (m[8].matched) {
            s.halvings = std::stoi(m[8]);
            s.left = m[9];
            s.right = m[10];
        } else if (m[11].matched) {
            s.halvings = std::stoi(m[11]);
            s.left = m[12];
            s.right = m[13];
        }
        searches.push_back(s);
        if (m[5].matched)
            searches.push_back({m[5], m[6], m[7], m[4], -1, {}, {}});
    }
    return searches;
}

TEST(ReadmeExamples, RootSearches)
{
    const NumberText text;
    const std::vector<Search> searches = searchesIn(readme());
    // Three numbers in a row ("A, B, C" or "A, B and C") where the README
    // tells how to use x3cos are the fields of a search: each must be one
    // of the searches taken apart above.
    const std::string part = flattened(between(readme(), "## Using x3cos", "### The graph"));
    static const std::regex fields(R"((-?[0-9][0-9.e-]*), (-?[0-9][0-9.e-]*),? (?:and )?(-?[0-9][0-9.e-]*))");
    int told = 0;
    for (std::sregex_iterator i(part.begin(), part.end(), fields), end; i != end; ++i, ++told) {
        const std::smatch& m = *i;
        EXPECT_TRUE(std::any_of(searches.begin(), searches.end(), [&m](const Search& s) {
            return s.a == m[1] && s.b == m[2] && s.tolerance == m[3];
        })) << "a search the test cannot take apart: " << m.str() << "...";
    }
    EXPECT_GE(told, 1) << "no search in README.md's \"Using x3cos\"";
    for (const Search& s : searches) {
        SCOPED_TRACE(s.a + ", " + s.b + ", " + s.tolerance);
        const x3cos::Bisection r = x3cos::bisect(x3cos::narrowToDouble(text.read(s.a)),
                                                 x3cos::narrowToDouble(text.read(s.b)),
                                                 x3cos::narrowToDouble(text.read(s.tolerance)));
        EXPECT_EQ(text.write(r.root), s.shown);
        if (s.halvings >= 0) {
            EXPECT_EQ(r.halvings, s.halvings);
            EXPECT_EQ(text.write(r.left), s.left);
            EXPECT_EQ(text.write(r.right), s.right);
        }
    }
}

} // namespace
