// The string functions: positions from 1, clipping, and text to integer with its wrap.
#include "kit/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The length counts from the requested start, even where no text lies there: start -1 with length
// 3 covers positions -1, 0 and 1, so only "h" is left. A zero or negative length gives the empty
// string wherever the start is.
TEST(Text, MidCountsFromOneAndClips) {
    struct Case {
        const char* text;
        int start, length;
        const char* want;
    } cases[] = {
        {"hello", 2, 3, "ell"},
        {"hello", 1, 5, "hello"},
        {"hello", 0, 3, "he"},  // a start below 1 shortens the length by the missing positions
        {"hello", -1, 3, "h"},
        {"hello", -2, 3, ""},
        {"hello", 5, 10, "o"},  // the end is clipped to the text
        {"hello", 6, 1, ""},    // a start past the end
        {"hello", 2, 0, ""},
        {"hello", 2, -4, ""},
        {"", 1, 1, ""},
        {"hello", 1, INT_MAX, "hello"},
        {"hello", INT_MIN, INT_MAX, ""},  // no overflow at the extremes
        {"hello", INT_MAX, INT_MAX, ""},
        {"hello", INT_MIN + 1, INT_MIN, ""},
    };
    for (const Case& c : cases) {
        // The rows share one expectation, so the trace tells which inputs failed.
        SCOPED_TRACE(testing::Message() << c.text << " " << c.start << " " << c.length);
        EXPECT_EQ(kit::mid(c.text, c.start, c.length), c.want);
    }
}

// One number serves as a count for left and right and as a position for char_at. Beyond the five
// letters they differ: at 6 the counts clip to the whole text, while the position holds no
// character and gives "".
TEST(Text, LeftRightAndCharAt) {
    struct Case {
        int n;
        const char *left, *right, *at;
    } cases[] = {
        {INT_MIN, "", "", ""},     {-1, "", "", ""},
        {0, "", "", ""},           {1, "a", "e", "a"},
        {3, "abc", "cde", "c"},    {5, "abcde", "abcde", "e"},
        {6, "abcde", "abcde", ""}, {INT_MAX, "abcde", "abcde", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(kit::left("abcde", c.n), c.left);
        EXPECT_EQ(kit::right("abcde", c.n), c.right);
        EXPECT_EQ(kit::char_at("abcde", c.n), c.at);
    }
}

TEST(Text, CharacterCodesAreBytes) {
    EXPECT_EQ(kit::chr(65), "A");
    EXPECT_EQ(kit::chr(175), "\xAF");  // "¯" is one character, one byte
    // Built with an explicit length because a plain "\0" literal would be read as an empty string,
    // losing the one zero byte expected.
    EXPECT_EQ(kit::chr(0), std::string(1, '\0'));
    // Codes wrap at 256: 322 leaves 66, which is "B".
    EXPECT_EQ(kit::chr(256 + 66), "B");
    EXPECT_EQ(kit::char_at("a\xAF-", 2), "\xAF");
    EXPECT_EQ(kit::mid("\xAF\xAF\xFF", 2, 2), "\xAF\xFF");
    // Holds even where plain char is signed and \xAF would be -81, since std::string orders char
    // as unsigned: 97 is below 175.
    EXPECT_LT(std::string("a"), std::string("\xAF"));  // compared as codes 0..255
}

// Blanks may come first, then a sign, then $ or %, then digits up to the first that doesn't fit
// the base. With no digit there the result is 0, so "- 5" gives 0 but "-$10" gives -16. The twenty
// nines exceed even 64 bits, so a parser that saturates fails that row; the expected value is the
// number modulo 2^32.
TEST(Text, ToIntReadsDecimalHexAndBinaryWrappingAt32Bits) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"42", 42},
        {"", 0},
        {"abc", 0},
        {"  \t-17x", -17},
        {"+8", 8},
        {" 16", 16},
        {"x16", 0},
        {"007", 7},
        {"12 34", 12},
        {"1.9", 1},
        {"- 5", 0},
        {"--5", 0},
        {"$ff", 255},
        {"$FF", 255},
        {"$1g", 1},
        {"$", 0},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$1FFFFFFFF", -1},
        {"%101", 5},
        {"%102", 2},
        {"-%11", -3},
        {"%", 0},
        {"\xAF-5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},  // wraps at 32 bits
        {"-2147483648", INT_MIN},
        {"4294967296", 0},
        {"99999999999999999999", 1661992959},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::to_int(c.text), c.want);
    }
}

TEST(Text, ToTextWritesDecimalWithASignOnlyWhenNegative) {
    EXPECT_EQ(kit::to_text(0), "0");
    EXPECT_EQ(kit::to_text(1234), "1234");
    EXPECT_EQ(kit::to_text(-5), "-5");
    // The magnitude, 2147483648, is one more than an int can hold, so negating first would
    // overflow.
    EXPECT_EQ(kit::to_text(INT_MIN), "-2147483648");
}

}  // namespace
