// Strings: one character code 0..255 per byte; positions count from 1.
#include "kit/text.h"

#include <cstdint>

namespace kit {

// Clips the asked-for range to the text, so no start or length can fail: mid("hello", -1, 4) loses
// two positions before the text and gives "he".
std::string mid(const std::string& text, int start, int length) {
    // 64-bit so that start + length cannot overflow for any pair of ints.
    int64_t first = start;
    int64_t count = length;
    if (first < 1) {
        count -= 1 - first;  // a start before the text eats into the length
        first = 1;
    }
    int64_t size = static_cast<int64_t>(text.size());
    // This test must come before the substr call, which throws when its position is past the end.
    if (count <= 0 || first > size) return "";
    if (count > size - first + 1) count = size - first + 1;
    return text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(count));
}

// Zero and negative counts are turned away before the cast to size_t, which would make a negative
// one huge and return the whole text.
std::string left(const std::string& text, int n) {
    if (n <= 0) return "";
    if (static_cast<size_t>(n) >= text.size()) return text;
    return text.substr(0, static_cast<size_t>(n));
}

std::string right(const std::string& text, int n) {
    if (n <= 0) return "";
    if (static_cast<size_t>(n) >= text.size()) return text;
    return text.substr(text.size() - static_cast<size_t>(n));
}

std::string char_at(const std::string& text, int k) {
    if (k < 1 || static_cast<size_t>(k) > text.size()) return "";
    return std::string(1, text[static_cast<size_t>(k) - 1]);
}

// Only the low eight bits count: 256 gives character 0 and -1 gives character 255.
std::string chr(int code) {
    return std::string(1, static_cast<char>(code & 255));
}

static bool is_blank(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

static int digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Above every base to_int uses, so its single comparison stops at non-digits and at digits too
    // large for the base.
    return 99;
}

// Reads blanks, a sign, a base prefix and then digits up to the first character that is not one:
// "-$1Fz" gives -31, and text without digits gives 0.
int to_int(const std::string& text) {
    size_t i = 0;
    size_t n = text.size();
    while (i < n && is_blank(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < n && text[i] == '%') {
        base = 2;
        ++i;
    }
    // Unsigned arithmetic: an overlong number wraps at 32 bits instead of overflowing.
    uint32_t value = 0;
    for (; i < n; ++i) {
        int d = digit_value(static_cast<unsigned char>(text[i]));
        if (d >= static_cast<int>(base)) break;
        value = value * base + static_cast<uint32_t>(d);
    }
    // Negating while unsigned lets "-2147483648" through without signed overflow.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

std::string to_text(int value) {
    return std::to_string(value);
}

}  // namespace kit
