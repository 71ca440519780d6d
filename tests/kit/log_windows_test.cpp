// The log of a Windows program whose standard error no one reads (started from Explorer or the
// Start menu, with no console): its lines land in the player's application data folder, each run
// after a dated line, and a log grown past its bound becomes the old log.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backend.h"
#include "windows/messages_windows.h"

namespace {

namespace fs = std::filesystem;

// This program run again by run_child: the log starts, a line is written, and the program ends
// before any test, 0 when the log was opened.
[[maybe_unused]] const bool child_ran = [] {
    if (!std::getenv("KIT_LOG_TEST_CHILD")) return false;
    kit::detail::start_log();
    std::fprintf(stderr, "a line for the log\n");
    ExitProcess(kit::detail::log_path().empty() ? 2 : 0);
    return true;
}();

// Runs this program again as Explorer starts one: no console, no standard handles. Its exit code.
DWORD run_child() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;  // and all three null
    PROCESS_INFORMATION process{};
    SetEnvironmentVariableW(L"KIT_LOG_TEST_CHILD", L"1");
    const BOOL made = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE,
                                     DETACHED_PROCESS, nullptr, nullptr, &start, &process);
    SetEnvironmentVariableW(L"KIT_LOG_TEST_CHILD", nullptr);
    if (!made) return 1000;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1001;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WindowsLog : public testing::Test {
  protected:
    void SetUp() override {
        program_ = kit::backend::program_name();
        char* pref = SDL_GetPrefPath(nullptr, program_.c_str());
        ASSERT_NE(pref, nullptr);
        const std::u8string text(pref, pref + std::char_traits<char>::length(pref));
        SDL_free(pref);
        folder_ = fs::path(text).parent_path();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        log_ = folder_ / (program_ + ".log");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string program_;
    fs::path folder_, log_;
};

TEST_F(WindowsLog, LinesNoOneReadsGoToTheLogAndTheLatestRunsAreKept) {
    ASSERT_EQ(run_child(), 0u);
    ASSERT_EQ(run_child(), 0u);
    const std::string two_runs = content(log_);
    EXPECT_NE(two_runs.find("-- " + program_ + " started "), std::string::npos) << two_runs;
    const size_t first = two_runs.find("a line for the log\n");
    ASSERT_NE(first, std::string::npos) << two_runs;
    EXPECT_NE(two_runs.find("a line for the log\n", first + 1), std::string::npos) << two_runs;

    // Past its bound the log is the old one, and the run starts a new log.
    const std::string long_log(300 * 1024, 'x');
    std::ofstream(log_, std::ios::binary) << long_log;
    ASSERT_EQ(run_child(), 0u);
    EXPECT_EQ(content(folder_ / (program_ + ".log.old")), long_log);
    const std::string fresh = content(log_);
    EXPECT_EQ(fresh.find('x'), std::string::npos);
    EXPECT_NE(fresh.find("a line for the log\n"), std::string::npos) << fresh;
}

}  // namespace
