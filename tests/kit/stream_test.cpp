// File streams: line reading, end of data at the size seen at opening, integers, atomic saves.
#include "platform/stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class Streams : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kit-streams-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

TEST_F(Streams, ReadLineEndsAtLineFeedZeroByteOrEnd) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nbc\r\n", {"a", "bc"}},
        {"a\nbc\n", {"a", "bc"}},
        {"a\nbc", {"a", "bc"}},  // no final line end
        {std::string("a\0b\n", 4), {"a", "b"}},
        {"a\rb\r\n\r", {"ab", ""}},  // CR dropped wherever it stands
        {"\n\n", {"", ""}},
        {"\xAF\xFF\x01\n", {"\xAF\xFF\x01"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto in = kit::ReadStream::open(write("lines", c.bytes));
        ASSERT_TRUE(in);
        std::vector<std::string> lines;
        while (!in->eof()) lines.push_back(in->read_line());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(in->read_line(), "");  // reading at the end gives empty lines
        EXPECT_EQ(in->read_line(), "");
    }
}

TEST_F(Streams, MissingFileGivesNoStream) {
    EXPECT_FALSE(kit::ReadStream::open(dir_ + "/missing"));
    EXPECT_FALSE(kit::WriteStream::open(dir_ + "/no/such/folder"));
    EXPECT_FALSE(kit::read_file(dir_ + "/missing"));
}

TEST_F(Streams, IntegersAreFourBytesLittleEndian) {
    std::string path = dir_ + "/ints";
    {
        auto out = kit::WriteStream::open(path);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->write_int(0x04030201));
        EXPECT_TRUE(out->write_int(-2));
        EXPECT_TRUE(out->write_bytes("\x7F", 1));
        EXPECT_TRUE(out->close());
    }
    EXPECT_EQ(kit::read_file(path), std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF\x7F", 9));
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->read_int(), 0x04030201);
    EXPECT_EQ(in->read_int(), -2);
    EXPECT_EQ(in->read_int(), std::nullopt);  // one byte left: a short read, reported
    EXPECT_FALSE(in->eof());
    EXPECT_EQ(in->read_line(), "\x7F");
    EXPECT_TRUE(in->eof());
}

TEST_F(Streams, OpeningForWritingEmptiesTheFile) {
    std::string path = write("old", "previous content");
    auto out = kit::WriteStream::open(path);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->close());
    EXPECT_EQ(kit::read_file(path), "");
}

TEST_F(Streams, EndOfDataIsTheSizeAtOpening) {
    std::string path = write("grows", "one\ntwo\n");
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    std::ofstream(path, std::ios::binary | std::ios::app) << "three\n";
    EXPECT_EQ(in->read_line(), "one");
    EXPECT_EQ(in->read_line(), "two");
    EXPECT_TRUE(in->eof());
    EXPECT_EQ(in->read_line(), "");
}

TEST_F(Streams, FileThatShrinksAfterOpeningStillEnds) {
    std::string path = write("shrinks", "one\ntwo\nthree\n");
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    ASSERT_EQ(truncate(path.c_str(), 2), 0);
    std::vector<std::string> lines;
    while (!in->eof() && lines.size() < 10) lines.push_back(in->read_line());
    EXPECT_EQ(lines, std::vector<std::string>{"on"});
    EXPECT_EQ(in->read_int(), std::nullopt);
}

TEST_F(Streams, SaveAtomicallyReplacesTheFileAndLeavesNoTemporary) {
    std::string path = write(".HS", "old!");
    EXPECT_TRUE(kit::save_file_atomically(path, std::string("\x10\0\0\0", 4)));
    EXPECT_EQ(kit::read_file(path), std::string("\x10\0\0\0", 4));
    EXPECT_TRUE(kit::save_file_atomically(dir_ + "/new", "fresh"));
    EXPECT_EQ(kit::read_file(dir_ + "/new"), "fresh");
    EXPECT_EQ(files(), (std::vector<std::string>{".HS", "new"}));
}

TEST_F(Streams, FailedSaveLeavesTargetAndFolderAlone) {
    // A folder where the file should be: the rename fails after the data was written.
    std::string target = dir_ + "/target";
    ASSERT_TRUE(std::filesystem::create_directory(target));
    EXPECT_FALSE(kit::save_file_atomically(target, "data"));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(files(), std::vector<std::string>{"target"});

    EXPECT_FALSE(kit::save_file_atomically(dir_ + "/no/such/folder/file", "data"));
}

}  // namespace
