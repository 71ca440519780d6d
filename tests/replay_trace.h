// A game's course frame by frame, for the golden replays: after each presented frame the
// generator's state, the score and a checksum of what the player sees. A replay compares its
// course with the one stored in a small text file and names the first frame where they part.
//
// The file has one line a frame, "frame random score picture" (picture in hex), after a comment
// line. When a change of play is intended, run the replay with REPLAY_UPDATE=1 in the
// environment: it writes the file anew, and the diff shows from which frame on the game changed.
#pragma once
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace replay {

// FNV-1a, fed piece by piece: bytes, or whole pixels at a time (a picture is large).
class Checksum {
  public:
    void add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 16777619u;
    }
    void add_pixels(const std::vector<uint32_t>& pixels) {
        for (uint32_t p : pixels) h_ = (h_ ^ p) * 16777619u;
    }
    uint32_t value() const { return h_; }

  private:
    uint32_t h_ = 2166136261u;
};

struct Frame {
    int random = 0;
    int score = 0;
    uint32_t picture = 0;
    bool operator==(const Frame&) const = default;
};
using Course = std::vector<Frame>;

inline std::string to_text(const Course& course) {
    std::string out = "# frame random score picture\n";
    char line[64];
    for (size_t f = 0; f < course.size(); ++f) {
        std::snprintf(line, sizeof line, "%zu %d %d %08" PRIx32 "\n", f, course[f].random,
                      course[f].score, course[f].picture);
        out += line;
    }
    return out;
}

// The course in a file written by to_text; empty when there is none or it is malformed.
inline Course read_course(const std::string& path) {
    std::ifstream in(path);
    Course course;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        size_t frame = 0;
        Frame f;
        if (!(fields >> frame >> f.random >> f.score >> std::hex >> f.picture) ||
            frame != course.size())
            return {};
        course.push_back(f);
    }
    return course;
}

// "" when the two courses agree; else where and how they part first.
inline std::string first_difference(const Course& got, const Course& golden) {
    size_t same = 0;
    while (same < got.size() && same < golden.size() && got[same] == golden[same]) ++same;
    if (same == got.size() && same == golden.size()) return "";
    if (same == got.size() || same == golden.size()) {
        return "the replay made " + std::to_string(got.size()) + " frames, the stored one " +
               std::to_string(golden.size());
    }
    const Frame &a = got[same], &b = golden[same];
    std::ostringstream out;
    out << "the replay parts from the stored one at frame " << same << ":";
    if (a.random != b.random) out << " random state " << a.random << " (stored " << b.random << ")";
    if (a.score != b.score) out << " score " << a.score << " (stored " << b.score << ")";
    if (a.picture != b.picture)
        out << std::hex << " picture " << a.picture << " (stored " << b.picture << ")";
    return out.str();
}

// Compares course with the one stored at path (under the source tree), or stores it there
// when REPLAY_UPDATE is set.
inline void expect_stored(const Course& course, const std::string& path) {
    if (std::getenv("REPLAY_UPDATE")) {
        std::ofstream(path) << to_text(course);
        std::printf("replay: wrote %zu frames to %s\n", course.size(), path.c_str());
        return;
    }
    Course golden = read_course(path);
    ASSERT_FALSE(golden.empty()) << "no stored course in " << path;
    std::string parted = first_difference(course, golden);
    EXPECT_TRUE(parted.empty()) << parted << "\n(after an intended change of play, run the replay "
                                << "with REPLAY_UPDATE=1 to store the new course)";
}

}  // namespace replay
