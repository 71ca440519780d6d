// Parts of lines and lines passed over: what is kept must be exactly what read_line would have
// given, the rest of a line is passed over, and the next read starts at the next line, whether
// a line is short, crosses the blocks the reader passes over or is megabytes long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kit/stream.h"
#include "temp_folder.h"

namespace {

class LineParts : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_folder("kit-line-parts");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A file and a memory stream of the same bytes; both must read alike.
    std::vector<std::unique_ptr<kit::ReadStream>> streams(const std::string& bytes) {
        std::string path = dir_ + "/lines";
        std::ofstream(path, std::ios::binary) << bytes;
        std::vector<std::unique_ptr<kit::ReadStream>> out;
        out.push_back(kit::ReadStream::open(path));
        out.push_back(kit::ReadStream::from_bytes(bytes));
        EXPECT_TRUE(out[0]);
        return out;
    }
    // The lines read_line gives, to the end of the data.
    static std::vector<std::string> whole_lines(const std::string& bytes) {
        auto in = kit::ReadStream::from_bytes(bytes);
        std::vector<std::string> lines;
        while (!in->eof()) lines.push_back(in->read_line());
        return lines;
    }

    std::string dir_;
};

// Lines of many shapes; the long ones cross the 64 KiB blocks the reader passes over them in,
// with carriage returns and line ends placed around block edges.
std::vector<std::string> sample_data() {
    std::string long_line(70000, 'x');
    for (size_t i = 0; i < long_line.size(); i += 997) long_line[i] = '\r';
    long_line[5] = 'A';
    std::string crs_at_end = std::string(66000, 'y') + "ab\r\r\r";
    std::string zero_after_block = std::string(65536 + 300, 'z');
    zero_after_block[65536 + 100] = '\0';
    return {
        "",
        "short\nlines\r\nand \r a\rlone CR\n\n\n",
        "no final line end",
        std::string("zero\0byte\0\0ends\n", 17),
        "\xAF\xFF\x01 bytes\n" + std::string(400, 'q') + "\n",
        long_line + "\n" + long_line + "\r\nafter\n",
        crs_at_end + "\n" + crs_at_end,
        zero_after_block + "\nlast\n",
        "\r",
    };
}

TEST_F(LineParts, KeepExactlyWhatReadLineGivesOfTheLine) {
    struct Ask {
        int64_t first;
        size_t count, tail;
    };
    const Ask asks[] = {{0, 63, 3},       {0, 0, 0},      {0, 21, 0},
                        {5, 10, 2},       {-4, 3, 1},     {100000, 5, 4},
                        {65530, 20, 300}, {69990, 64, 0}, {0, 1 << 20, 70000}};
    for (const std::string& data : sample_data()) {
        const std::vector<std::string> want = whole_lines(data);
        for (const Ask& ask : asks) {
            SCOPED_TRACE(testing::Message()
                         << "data of " << data.size() << " bytes, first " << ask.first << ", count "
                         << ask.count << ", tail " << ask.tail);
            for (auto& in : streams(data)) {
                for (const std::string& line : want) {
                    ASSERT_FALSE(in->eof());
                    kit::LinePart part = in->read_line_part(ask.first, ask.count, ask.tail);
                    size_t from = std::min<size_t>(std::max<int64_t>(ask.first, 0), line.size());
                    ASSERT_EQ(part.text, line.substr(from, ask.count));
                    ASSERT_EQ(part.tail,
                              line.substr(line.size() - std::min(line.size(), ask.tail)));
                    ASSERT_EQ(part.length, static_cast<int64_t>(line.size()));
                }
                EXPECT_TRUE(in->eof());
                kit::LinePart end = in->read_line_part(0, 10, 10);  // at the end: an empty line
                EXPECT_EQ(end.text, "");
                EXPECT_EQ(end.length, 0);
            }
        }
    }
}

// A line of megabytes: the part asked for, the line's true length, and the next line read from
// its own first byte on; nothing of the rest of the long line was kept.
TEST_F(LineParts, AHugeLineIsPassedOverToTheNextLine) {
    const std::string head = "first part of a very long line";
    const std::string data = head + std::string(6 << 20, '#') + "016\nnext 007\n";
    for (auto& in : streams(data)) {
        kit::LinePart part = in->read_line_part(0, 63, 3);
        EXPECT_EQ(part.text, head + std::string(63 - head.size(), '#'));
        EXPECT_EQ(part.tail, "016");
        EXPECT_EQ(part.length, static_cast<int64_t>(head.size()) + (6 << 20) + 3);
        EXPECT_LT(part.text.capacity(), size_t{1024});
        EXPECT_EQ(in->position(), static_cast<int64_t>(data.size()) - 9);
        EXPECT_EQ(in->read_line(), "next 007");
        EXPECT_TRUE(in->eof());
    }
}

// pass_lines counts the lines a read_line loop would read and the longest of them, stops after
// as many as asked with the next line still to read, and rewind starts the data again.
TEST_F(LineParts, PassingOverLinesCountsThemAsReadLineDoes) {
    for (const std::string& data : sample_data()) {
        SCOPED_TRACE(testing::Message() << "data of " << data.size() << " bytes");
        const std::vector<std::string> want = whole_lines(data);
        size_t longest = 0;
        for (const std::string& line : want) longest = std::max(longest, line.size());
        for (auto& in : streams(data)) {
            int64_t widest = -1;
            EXPECT_EQ(in->pass_lines(INT64_MAX, &widest), static_cast<int64_t>(want.size()));
            EXPECT_EQ(widest, static_cast<int64_t>(longest));
            EXPECT_TRUE(in->eof());
            for (size_t skip = 0; skip < want.size(); ++skip) {
                ASSERT_TRUE(in->rewind());
                EXPECT_EQ(in->pass_lines(static_cast<int64_t>(skip)), static_cast<int64_t>(skip));
                EXPECT_EQ(in->read_line(), want[skip]) << "after passing " << skip;
            }
            EXPECT_EQ(in->pass_lines(5), 0);  // nothing left to pass
        }
    }
}

}  // namespace
