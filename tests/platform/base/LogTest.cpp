#include "platform/base/Log.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace heave {
namespace {

// The colour tags of the game's log lines become ANSI colours on a terminal that wants them, and leave
// nothing behind on one that does not (or in a pipe). Malformed tags stay as text.
TEST(LogTest, ColourTagsBecomeTerminalColoursOrNothing) {
    struct Case {
        const char* Message;
        const char* Coloured;
        const char* Plain;
    };
    const Case cases[] = {
        {"<color=yellow>[PlayerContainer]</color> Not Contains 0",
         "\x1b[33m[PlayerContainer]\x1b[0m Not Contains 0", "[PlayerContainer] Not Contains 0"},
        {"<color=red>[A]</color> and <color=green>[B]</color>", "\x1b[31m[A]\x1b[0m and \x1b[32m[B]\x1b[0m",
         "[A] and [B]"},
        {"<color=mauve>[C]</color> x", "[C]\x1b[0m x", "[C] x"},  // an unknown colour: the tag goes
        {"no tags at all", "no tags at all", "no tags at all"},
        {"<color=red unterminated", "<color=red unterminated", "<color=red unterminated"},
        {"a < b and </colour>", "a < b and </colour>", "a < b and </colour>"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::ForTerminal(c.Message, true), c.Coloured) << c.Message;
        EXPECT_EQ(Log::ForTerminal(c.Message, false), c.Plain) << c.Message;
    }
}

// The stream (and so the log file and analytics) keeps the text as it was written.
TEST(LogTest, TheStreamKeepsTheTags) {
    std::string received;
    const Connection c =
        Log::MessageReceived.Add([&](const std::string& m, const std::string&, LogType) { received = m; });
    Log::Warning("<color=yellow>[X]</color> y");
    Log::MessageReceived.Remove(c);
    EXPECT_EQ(received, "<color=yellow>[X]</color> y");
}

// A long run keeps at most the current file and one older one: past the size the file moves aside
// (replacing the older one) and a new file starts, and every line is on disk once the file is flushed.
TEST(LogTest, TheFileRotatesPastItsSizeKeepingOneOldFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("heave-log-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "heave.log").string();
    Log::SetConsoleEnabled(false);
    ASSERT_TRUE(Log::OpenFile(path));
    const std::string line(100, 'x');
    const long lines = 2 * Log::ROTATE_BYTES / 100 + 10;  // two rotations and a little more
    for (long i = 0; i < lines; ++i) Log::Info(line);
    Log::Info("the last line");
    Log::Flush();
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_LE(fs::file_size(path + ".1"), static_cast<std::uintmax_t>(Log::ROTATE_BYTES + 200));
    EXPECT_LT(fs::file_size(path), static_cast<std::uintmax_t>(Log::ROTATE_BYTES));
    std::ifstream current(path);
    std::string text((std::istreambuf_iterator<char>(current)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Log] the last line\n"), std::string::npos);
    Log::CloseFile();
    Log::SetConsoleEnabled(true);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace heave
