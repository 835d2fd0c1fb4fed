// SPDX-License-Identifier: MIT
// Separators that are also characters of the number syntax (the exponent
// letter, a sign, a space, a digit, NUL): the reading follows the grammar
// (each part takes all it can, the separator before the exponent letter),
// and a text written with such a separator does not always read back.

#include "extended.h"
#include "exception.h"
#include "expectread.h"
#include "extendedliteral.h"
#include "numbertext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using x3cos::NumberText;

using x3cos::detail::sameBits;

struct ReadRow {
    char32_t separator;
    std::string text;
    bool valid;
    long double value;
};

TEST(SyntaxCharacterAsSeparator, ReadsByTheGrammar)
{
    const std::vector<ReadRow> rows = {
        // 'E': taken as the separator where one can stand
        {U'E', "1E15", true, 1.15L},
        {U'E', "1E5E-7", true, 1.5e-7L},
        {U'E', "E", true, 0.0L},
        {U'E', "-EE5", true, -0.0L},
        {U'E', "1EE", true, 1.0L},
        {U'e', "2e5", true, 2.5L},
        {U'e', "2E5", true, 2e5L},
        // a sign: the sign comes first
        {U'-', "--", true, -0.0L},
        {U'-', "-1-5", true, -1.5L},
        {U'-', "1-5E-1", true, 0.15L},
        {U'-', "-", false, 0},
        {U'+', "++2", true, 0.2L},
        {U'+', "+", false, 0},
        // a space: leading spaces go first, one after the digits separates
        {U' ', "1 5", true, 1.5L},
        {U' ', "- 5", true, -0.5L},
        {U' ', "  1  ", true, 1.0L},
        {U' ', "1  5", false, 0},
        {U' ', "   ", false, 0},
        // a digit: the digits take it, it never separates
        {U'5', "155", true, 155.0L},
        {U'0', "0", true, 0.0L},
        // NUL and code points beyond Unicode (as U+FFFD)
        {U'\0', std::string("1\0" "5", 3), true, 1.5L},
        {U'\0', std::string("\0", 1), true, 0.0L},
        {char32_t{0x1FFFFF}, "1\xEF\xBF\xBD" "25", true, 1.25L},
        {char32_t{0xDFFF}, "\xED\xBF\xBF" "5", false, 0}, // the surrogate itself, as CESU-8
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE("separator U+" + std::to_string(static_cast<unsigned>(row.separator)));
        x3cos::test::expectRead(NumberText(row.separator), row.text, row.valid, row.value);
    }
}

struct WriteRow {
    char32_t separator;
    long double value;
    std::string text;
    long double readBack; // the same value where the text reads back
};

// Written with an 'E' or a digit as separator, a text can read as another
// number; the write fuzzer checks reading back for every other separator.
TEST(SyntaxCharacterAsSeparator, WrittenTextReadsBackOrNot)
{
    const std::vector<WriteRow> rows = {
        {U'E', 1e15L, "1E15", 1.15L},
        {U'E', 1.5e-7L, "1E5E-7", 1.5e-7L},
        {U'E', 0.5L, "0E5", 0.5L},
        {U'5', 0.5L, "055", 55.0L},
        {U'0', 2.5L, "205", 205.0L},
        {U'e', 1e15L, "1E15", 1e15L},
        {U' ', -2.5L, "-2 5", -2.5L},
        {U'-', -2.5e-9L, "-2-5E-9", -2.5e-9L},
    };
    for (const WriteRow& row : rows) {
        const NumberText nt(row.separator);
        const std::string text = nt.write(x3cos::test::extendedOf(row.value));
        EXPECT_EQ(text, row.text);
        EXPECT_TRUE(sameBits(nt.read(text), x3cos::test::extendedOf(row.readBack))) << text;
    }
}

} // namespace
