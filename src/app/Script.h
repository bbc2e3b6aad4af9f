#pragma once
// Scripts that drive a headless run: one command per line, '#' starts a comment.
//
//   frames N     run N frames            seconds S   run S seconds of game time
//   tap          press the primary pointer on the next frame, away from any button
//   state        print the game state as one JSON line
//   prefs        print every preference key and value as one JSON line
//   click NAME   press the button with that object name
//   ui           print the screens and the visible buttons as one JSON line
//   buy TYPE     buy one level of an upgrade: Income, NewWorker, Power or Merge
//   money N      add N money (as the debug menu does)
//   autotap on|off  switch the tap manager's automatic tapping (its test mode)
//   set KEY VALUE   store a preference: a whole number as an int, another number as a float, anything
//                   else (or a "quoted" JSON string) as a string; what the game reads at start-up
//                   takes effect in the next run
//   remote       print every remote value the game read (key, service key, value) as one JSON line
//   scroll N     scroll the leaderboard strip by N cells (negative: back), as a drag would
//   ads MODE     the simulated ad network from now on: sim, always, never, skip or fail
//   ad END       end the full-screen ad on screen now: finish, skip or fail
//   status       print a short summary of the game for a person
//   skill KIND   press that skill's button (Vehicle, Cheerleader, NewWorker, Income or Discount): a
//                ready skill fires, a cooling-down one offers its video
//   pick KIND    pick that card on the skill-offer screen; `pick all` takes both for one video,
//                `pick none` is no-thanks
//
// Upgrade names are taken in any case ("buy income"); so are button names at the run (`click`).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heave {

struct ScriptCommand {
    enum class Kind {
        Frames,
        Seconds,
        Tap,
        State,
        Prefs,
        Click,
        Ui,
        Buy,
        Money,
        AutoTap,
        Set,
        Remote,
        Fall,
        Status,
        Ads,
        Ad,
        Scroll,
        Skill,
        Pick,
        Debug,
        Help,
        Quit
    };
    Kind Type = Kind::State;
    std::int64_t Count = 0;  // frames; scroll: cells
    double Seconds = 0;      // seconds; money amount
    std::string Name;   // click (as written), buy (the upgrade's own name), ads, ad, skill, pick; set: the
                        // key; debug: "run", "list" or "var" (then Value is the variable, Count its value)
    std::string Value;  // set: the value as written; debug: the action's path
    bool On = false;    // autotap
    int Line = 0;       // 1-based line of the script it came from
};

struct ScriptLine {
    std::optional<ScriptCommand> Command;  // empty for blank lines and comments
    std::string Error;                     // set when the line does not parse
};

/// The longest script line read; a longer one is refused rather than read on without end.
inline constexpr std::size_t MAX_SCRIPT_LINE = 64 * 1024;
/// The most seconds one command or flag may ask for (about 31 years): beyond it a frame's time would
/// vanish in the clock's rounding.
inline constexpr double MAX_RUN_SECONDS = 1e9;
inline constexpr const char* MAX_RUN_SECONDS_TEXT = "1e9";

/// The number readers the script commands and the command-line flags share: plain decimal text, the
/// whole text, no sign where none is meaningful. Nullopt for anything else.
std::optional<std::int64_t> ParseFrameCount(std::string_view word);   // 0 … 2^63 − 1
std::optional<double> ParseRunSeconds(std::string_view word);         // 0 … MAX_RUN_SECONDS
std::optional<double> ParseFiniteAtLeastZero(std::string_view word);  // finite, ≥ 0

/// Parses one line. `interactive` also accepts `help` and `quit`, which a script file has no use for.
ScriptLine ParseScriptLine(std::string_view text, int lineNumber, bool interactive = false);

struct Script {
    std::vector<ScriptCommand> Commands;
    std::string Error;  // "line N: ..." of the first line that does not parse
};

/// Parses a whole script; nothing of it should run when Error is set. A stream that cannot be read (a
/// folder), a line longer than MAX_SCRIPT_LINE or a NUL byte (no text has one: /dev/zero) is an error too;
/// a UTF-8 byte-order mark at the start is skipped.
Script ParseScript(std::istream& in);

/// The commands in one line, for the terminal's greeting.
const char* ScriptSummary();
/// Every command with a line on what it does, for `help` (the button names come from the scene).
const char* ScriptHelp();

}  // namespace heave
