// The data checker: each kind of mistake in l.txt, c.txt or m.txt is reported with its file and
// line, and a sound set of files gives no report at all.
#include <gtest/gtest.h>

#include <functional>

#include "gridsiege_check/check.h"
#include "gs_helpers.h"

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
    GameFolder folder("gridsiege-check");
    folder.write("l.txt", Files::join(f.l));
    folder.write("c.txt", Files::join(f.c));
    folder.write("m.txt", Files::join(f.m));
    return gscheck::checkfolder(folder.path().string());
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

// Only the lines about spawn positions.
std::vector<std::string> spawn_reports(const Files& f) {
    std::vector<std::string> out;
    for (const std::string& line : check(f))
        if (line.find("out of reach") != std::string::npos) out.push_back(line);
    return out;
}

// Shots fly in columns 1..61 and rows 1..36 and hit a monster within 4 columns of its x and
// within the 8 rows from its top y, so a monster can be hit only while -3 < x < 65 and
// -7 < y < 36. One starting beyond that turns back every frame and comes no further in than
// its first move, at most its speed spread; x = U(low, high) takes low but never high.
TEST(CheckData, SpawnsOutOfReachOfTheShotsAreNamedByField) {
    struct Case {
        const char* what;
        std::string x, y;    // x low and high, y low and high: six characters each
        std::string xd, yd;  // sideways and vertical speed spread
        std::vector<std::string> reports;
    };
    auto off = [](const std::string& field, const std::string& bounds) {
        return "m.txt:6: wave 5: " + field +
               " starts monsters out of reach of every shot (the start must lie above " + bounds +
               "): there they turn back every frame, and the wave never ends";
    };
    const Case cases[] = {
        {"inside", "010020", "003005", "000", "000", {}},
        {"low above high", "050003", "012002", "000", "000", {}},
        {"x high 70", "010070", "003005", "000", "000", {off("x high 70", "-3 and below 65")}},
        {"x at 999",
         "999999",
         "003005",
         "000",
         "000",
         {off("x low 999", "-3 and below 65"), off("x high 999", "-3 and below 65")}},
        {"x high 65 is never taken", "010065", "003005", "000", "000", {}},
        {"x high 66", "010066", "003005", "000", "000", {off("x high 66", "-3 and below 65")}},
        {"x of exactly 65",
         "065065",
         "003005",
         "000",
         "000",
         {off("x low 65", "-3 and below 65"), off("x high 65", "-3 and below 65")}},
        {"x low -3", "-03010", "003005", "000", "000", {off("x low -3", "-3 and below 65")}},
        {"x low -2", "-02010", "003005", "000", "000", {}},
        {"the first move brings it in", "068068", "003005", "500", "000", {}},
        {"a negative spread moves as far",
         "069069",
         "003005",
         "-50",
         "000",
         {off("x low 69", "-3.5 and below 65.5"), off("x high 69", "-3.5 and below 65.5")}},
        {"y high 40", "010020", "003040", "000", "000", {off("y high 40", "-7 and below 36")}},
        {"y up to 36", "010020", "035036", "000", "000", {}},
        {"y low -7", "010020", "-07002", "000", "000", {off("y low -7", "-7 and below 36")}},
        {"y low -7, spread 1", "010020", "-07002", "000", "100", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        f.m[5].replace(3, 12, c.x + c.y);
        f.m[5].replace(15, 6, c.xd + c.yd);
        EXPECT_EQ(spawn_reports(f), c.reports);
    }
    // A wave of no monster places nothing.
    Files f;
    f.m[5].replace(0, 9, "-01999999");
    EXPECT_EQ(spawn_reports(f), std::vector<std::string>{});
}

TEST(CheckData, MissingFilesAreNamed) {
    GameFolder folder("gridsiege-check-missing");
    folder.write("l.txt", Files::join(Files().l));
    EXPECT_EQ(all(gscheck::checkfolder(folder.path().string())),
              folder.file("c.txt") + ": cannot be opened\n" + folder.file("m.txt") +
                  ": cannot be opened\n");
}

}  // namespace
