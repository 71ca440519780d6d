// Full-screen flashes as a viewer sees them: the relative luminance of a frame's background, and
// the flashes in a run of frames, counted as guidance on photosensitive seizures counts them (a
// change of 0.1 or more in relative luminance, up and then down again).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Relative luminance of an sRGB colour 0xAARRGGBB, 0 (black) to 1 (white).
inline double relative_luminance(uint32_t colour) {
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        double c = ((colour >> (16 - 8 * k)) & 255) / 255.0;
        sum += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The luminance of a frame's background: its most common colour, over every 7th pixel (the
// glyphs on it are sparse).
inline double background_luminance(const uint32_t* pixels, size_t count) {
    std::unordered_map<uint32_t, int> counts;
    for (size_t i = 0; i < count; i += 7) ++counts[pixels[i]];
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : relative_luminance(most->first);
}

// The frames in which a flash begins: the luminance has risen by 0.1 or more above its lowest
// since the last flash fell back (by 0.1 from its peak, or to where it began).
inline std::vector<int> flash_starts(const std::vector<double>& luminance) {
    constexpr double kChange = 0.1;
    std::vector<int> starts;
    if (luminance.empty()) return starts;
    double low = luminance[0], high = 0;
    bool lit = false;
    for (size_t f = 0; f < luminance.size(); ++f) {
        double l = luminance[f];
        if (!lit) {
            low = std::min(low, l);
            if (l - low >= kChange) {
                starts.push_back(int(f));
                lit = true;
                high = l;
            }
        } else {
            high = std::max(high, l);
            if (high - l >= kChange || l <= low) {
                lit = false;
                low = l;
            }
        }
    }
    return starts;
}

// The most flashes that begin within any window of frames frames.
inline int most_flashes_within(const std::vector<int>& starts, int frames) {
    int most = 0;
    for (size_t i = 0, j = 0; j < starts.size(); ++j) {
        while (starts[j] - starts[i] >= frames) ++i;
        most = std::max(most, int(j - i + 1));
    }
    return most;
}
