// The data checker: each kind of mistake in l.txt, c.txt or m.txt is reported with its file and
// line, and a sound set of files gives no report at all.
#include <gtest/gtest.h>

#include <functional>

#include "gs_helpers.h"
#include "gridsiege_check/check.h"

namespace {

// A small, sound set of files: one monster at entries 100..107 in palette row 60, shooting in
// row 196, used by all 99 waves.
struct Files {
    std::vector<std::string> l, c, m;
    Files() {
        l.assign(256, "");
        for (int i = 100; i < 108; ++i) l[i] = "\xAF##V#\xAF" + std::string(57, '\xAF') + "060";
        c = {"000000000000000000000", "060200100050010010010", "196255000000000000000"};
        m.assign(100, "000010020003005000000000100050030196");
        m[0] = "";
    }
    static std::string join(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& line : lines) s += line + "\n";
        return s;
    }
};

std::vector<std::string> check(const Files& f) {
    gs::Folder folder("check");
    folder.write("l.txt", Files::join(f.l));
    folder.write("c.txt", Files::join(f.c));
    folder.write("m.txt", Files::join(f.m));
    return gscheck::checkfolder(folder.path());
}

std::string all(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += line + "\n";
    return s;
}

TEST(CheckData, SoundFilesGiveNoReport) {
    EXPECT_EQ(all(check(Files())), "");
}

TEST(CheckData, EachMistakeIsReportedWithItsLine) {
    struct Case {
        const char* what;
        std::function<void(Files&)> spoil;
        std::string report;
    };
    const Case cases[] = {
        {"art past the table", [](Files& f) { f.m[5].replace(24, 3, "250"); },
         "m.txt:6: wave 5: first art row 250: rows 250..257 run past the text table (0..255)"},
        {"negative first art row", [](Files& f) { f.m[5].replace(24, 3, "-01"); },
         "m.txt:6: wave 5: first art row -1: rows -1..6 run past the text table"},
        {"no monster", [](Files& f) { f.m[7].replace(0, 3, "-01"); },
         "m.txt:8: wave 7: count -1 gives no monster"},
        {"empty art", [](Files& f) { f.m[2].replace(24, 3, "200"); },
         "m.txt:3: wave 2: empty art: rows 200..207"},
        {"shot colour outside", [](Files& f) { f.m[3].replace(33, 3, "300"); },
         "m.txt:4: wave 3: shot colour 300 lies outside the palette (0..255)"},
        {"shot colour unset", [](Files& f) { f.m[3].replace(33, 3, "077"); },
         "m.txt:4: wave 3: shot colour 77 is a palette row c.txt does not set"},
        {"art colour unset", [](Files& f) { f.l[101].replace(63, 3, "061"); },
         "m.txt:2: wave 1: art row 101 (l.txt:102) uses palette row 61, which c.txt does not "
         "set"},
        {"art line too short", [](Files& f) { f.l[103] = "\xAF##V#060"; },
         "wave 1: art row 103 (l.txt:104) is only 8 characters: its palette number is drawn as "
         "part of the art"},
        {"text colour outside", [](Files& f) { f.l[40] = "some text 999"; },
         "l.txt:41: palette row 999 lies outside the palette (0..255)"},
        {"palette row outside", [](Files& f) { f.c.push_back("300255255255000000000"); },
         "c.txt:4: row 300 lies outside the palette (0..255)"},
        {"palette line short", [](Files& f) { f.c[1] = "060200"; },
         "c.txt:2: only 6 characters: the values from character 7 on read as 0"},
        {"palette value", [](Files& f) { f.c[1].replace(6, 3, "x10"); },
         "c.txt:2: value 2 (\"x10\") is not a number: it reads as 0"},
        {"blank palette line", [](Files& f) { f.c.insert(f.c.begin() + 1, ""); },
         "c.txt:2: blank line: it sets palette row 0 to black"},
        {"blank wave", [](Files& f) { f.m[9] = ""; },
         "m.txt:10: wave 9: blank line: the wave is one monster with every value 0"},
        {"short wave", [](Files& f) { f.m[9].resize(30); },
         "m.txt:10: wave 9: only 30 characters: the fields from position 31 on read as 0"},
        {"missing waves", [](Files& f) { f.m.resize(50); },
         "m.txt:51: wave 50: missing: the wave is one monster with every value 0"},
        {"field not a number", [](Files& f) { f.m[4].replace(21, 3, "1O0"); },
         "m.txt:5: wave 4: hit points (\"1O0\") is not a number: it reads as 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        c.spoil(f);
        std::string report = all(check(f));
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
}

TEST(CheckData, MissingFilesAreNamed) {
    gs::Folder folder("check-missing");
    folder.write("l.txt", Files::join(Files().l));
    EXPECT_EQ(all(gscheck::checkfolder(folder.path())),
              folder.path() + "/c.txt: cannot be opened\n" + folder.path() +
                  "/m.txt: cannot be opened\n");
}

}  // namespace
