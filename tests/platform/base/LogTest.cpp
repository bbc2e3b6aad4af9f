#include "platform/base/Log.h"

#include <string>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace heave
