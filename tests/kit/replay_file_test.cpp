// Replay files: what a run recorded comes back whole, and no bytes that are not a whole replay
// of this format are taken for one.
#include "core/replay_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::detail::read_replay;
using kit::detail::ReplayEnd;
using kit::detail::ReplayFile;
using kit::detail::ReplayKey;
using kit::detail::write_replay;

// A run with a bit of everything: more keys than have short numbers, changes in the middle of a
// frame, the focus lost, a clock on the 16/17/17 ms schedule with late frames and a wrap of its
// 32 bits, values of both signs and a checksum a second.
ReplayFile busy_run() {
    ReplayFile r;
    r.game = "gridsiege";
    r.game_version = "1.2.3";
    r.data_hash = 0x0123456789ABCDEFull;
    r.date = 1798000000;
    r.game_number = 2;
    r.game_start = 100;
    r.end = {5000, 3};
    r.end_kind = ReplayEnd::Program;
    r.score = -20;
    r.wave = 21;
    r.checksum = 0xDEADBEEF;
    const uint8_t keys[] = {37, 39, 162, 160, 80, 27, 13, 32, 38, 40, 87};
    for (uint32_t i = 0; i < 400; ++i)
        r.keys.push_back(
            ReplayKey{{10 + i * 11, i % 5 == 0 ? i % 3 : 0}, keys[i % 11], i % 2 == 0});
    r.keys.push_back(ReplayKey{{4500, 0}, 0, false});  // every key cleared
    uint32_t t = 0xFFFFF000u;
    const int steps[] = {16, 17, 17};
    for (int i = 0; i < 5000; ++i) {
        t += steps[i % 3] + (i % 700 == 0 ? 40 : 0);
        r.clock.push_back(t);
    }
    r.values = {0, 1, -1, 2147483647, -2147483647 - 1};
    for (uint32_t i = 0; i < 5000 / 60; ++i) r.checks.push_back(i * 2654435761u);
    return r;
}

void expect_same(const ReplayFile& a, const ReplayFile& b) {
    EXPECT_EQ(a.game, b.game);
    EXPECT_EQ(a.game_version, b.game_version);
    EXPECT_EQ(a.data_hash, b.data_hash);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.game_number, b.game_number);
    EXPECT_EQ(a.game_start, b.game_start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.end_kind, b.end_kind);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.wave, b.wave);
    EXPECT_EQ(a.checksum, b.checksum);
    ASSERT_EQ(a.keys.size(), b.keys.size());
    for (size_t i = 0; i < a.keys.size(); ++i) {
        EXPECT_EQ(a.keys[i].spot, b.keys[i].spot) << "key " << i;
        EXPECT_EQ(a.keys[i].key, b.keys[i].key) << "key " << i;
        EXPECT_EQ(a.keys[i].down, b.keys[i].down) << "key " << i;
    }
    EXPECT_EQ(a.clock, b.clock);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.checks, b.checks);
}

// The check sum at the end made right again after a change, as a damaged file would not have.
std::string with_check_sum(std::string bytes) {
    const uint32_t crc = kit::detail::replay_check_sum(bytes, bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = char((crc >> (8 * i)) & 255);
    return bytes;
}

TEST(ReplayFile, WhatARunRecordedComesBackWhole) {
    const ReplayFile runs[] = {busy_run(), [] {
                                   ReplayFile empty;  // a run that ended before its first frame
                                   empty.game = "glyphraid";
                                   empty.game_version = "0";
                                   empty.game_number = 1;
                                   return empty;
                               }()};
    for (const ReplayFile& run : runs) {
        SCOPED_TRACE(run.game);
        ReplayFile back;
        std::string why;
        ASSERT_TRUE(read_replay(write_replay(run), &back, &why)) << why;
        expect_same(run, back);
    }
}

TEST(ReplayFile, ASteadyClockAndTheFewKeysOfAGameTakeAByteOrLessEach) {
    ReplayFile r = busy_run();
    const uint8_t keys[] = {37, 39, 162, 160, 80, 27, 13};
    r.keys.clear();
    for (uint32_t i = 0; i < 300; ++i)
        r.keys.push_back(ReplayKey{{5 + i * 5, 0}, keys[i % 7], i % 2 == 0});
    ReplayFile without_keys = r, without_clock = r;
    without_keys.keys.clear();
    without_clock.clock.clear();
    const size_t whole = write_replay(r).size();
    // A byte a key, and two more for each of the first seven, written out once.
    EXPECT_LE(whole - write_replay(without_keys).size(), 300u + 7 * 2 + 1);
    // 5000 readings on the schedule, 8 of them late: a few bytes for each late one.
    EXPECT_LT(whole - write_replay(without_clock).size(), 100u);
}

TEST(ReplayFile, NoBytesThatAreNotAWholeReplayAreTakenForOne) {
    const std::string good = write_replay(busy_run());
    std::string newer = good;
    newer[24] = 2;
    std::string wrong_end = good;
    wrong_end[65] = char(0x7F);  // the kept game begins after its end
    std::string game_name = good;
    for (int i = 8; i < 24; ++i) game_name[i] = 'x';  // no terminator in the name's field
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"nothing", "", "it is not a replay"},
        {"a picture", "\x89PNG\r\n\x1a\n" + std::string(200, '\0'), "it is not a replay"},
        {"the header alone", good.substr(0, 60), "it is cut short"},
        {"cut short", good.substr(0, good.size() - 1), "it is cut short"},
        {"a byte more", good + "x", "it is cut short"},
        {"too large", good + std::string(16u << 20, '\0'), "it is too large for a replay"},
        {"a newer format", with_check_sum(newer),
         "its format 2 is not 1, the one this program reads"},
        {"a byte changed",
         [&] {
             std::string b = good;
             b[good.size() / 2] ^= 0x10;
             return b;
         }(),
         "it is damaged (its check sum does not match)"},
        {"its game begins after its end", with_check_sum(wrong_end), "its header is damaged"},
        {"a name without its end", with_check_sum(game_name), "its header is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFile r;
        std::string why;
        EXPECT_FALSE(read_replay(c.bytes, &r, &why));
        EXPECT_EQ(why, c.says);
        EXPECT_TRUE(r.keys.empty() && r.clock.empty());
    }
    // However it is cut, or whichever byte is changed: refused, with a cause, nothing read
    // beyond the end (the sanitizers watch).
    for (size_t n = 0; n < good.size(); n += 7) {
        ReplayFile r;
        std::string why;
        EXPECT_FALSE(read_replay(good.substr(0, n), &r, &why));
        EXPECT_FALSE(why.empty());
        std::string changed = with_check_sum(good);
        changed[n] ^= 0x5A;
        read_replay(with_check_sum(changed), &r, &why);
    }
}

}  // namespace
