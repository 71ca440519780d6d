// Strings: one character code 0..255 per byte; positions count from 1.
#pragma once
#include <string>

namespace kit {

std::string mid(const std::string& text, int start, int length);  // substring, clipped
std::string left(const std::string& text, int n);
std::string right(const std::string& text, int n);
std::string char_at(const std::string& text, int k);  // the k-th character, "" outside 1..length
std::string chr(int code);                            // one-character string of code & 255
int to_int(
    const std::string& text);    // blanks, sign, "$" hex, "%" binary or decimal; wraps at 32 bits
std::string to_text(int value);  // decimal, "-" for negatives

}  // namespace kit
