// Ways the fault suites break a data file: each turns the good bytes into damaged ones.
#pragma once
#include <random>
#include <string>

// size bytes of noise, the same for the same seed.
inline std::string random_bytes(size_t size, unsigned seed) {
    std::mt19937 dice(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(dice());
    return bytes;
}

struct Damage {
    const char* name;
    std::string (*apply)(const std::string& good);
    bool cut = false;  // keeps the start of the good bytes, which may still read as far as it goes
};
inline const Damage damages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut in half", [](const std::string& good) { return good.substr(0, good.size() / 2); }, true},
    {"cut mid-line", [](const std::string& good) { return good.substr(0, good.size() / 3 + 1); },
     true},
    {"random bytes", [](const std::string& good) { return random_bytes(good.size(), 7); }},
    {"random short", [](const std::string&) { return random_bytes(37, 11); }},
    {"one long line", [](const std::string&) { return std::string(3000, '#'); }},
};
