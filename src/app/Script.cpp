/*
 * Turns script text into ScriptCommand values and runs none of them. ParseScript pulls bounded
 * lines from a stream and passes each to ParseScriptLine, which drops the comment, splits the rest
 * into words and looks the first one up in a table; the entry's argument kind then decides how the
 * rest is checked. A line yields a command, an error, or neither when it is blank. The first bad
 * line discards the commands gathered so far, so a caller gets a whole script or none.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "economy/IncrementalData.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "skills/SkillData.h"

namespace heave {
namespace {

// The shape of what follows the command word. It picks both the check in ParseScriptLine and the
// wording of the error, so a new kind needs a branch there and, unless "one number" fits, a phrase
// in the message for a wrong word count.
enum class Argument {
    None,
    Count,
    Seconds,
    Word,
    Upgrade,
    Amount,
    Switch,
    KeyValue,
    AdMode,
    AdEnd,
    Cells,
    Skill,
    Pick,
    Debug
};

// One row of the command table: the word as typed, the kind it becomes, the argument it takes, and
// whether only interactive input may use it.
struct CommandSpec {
    std::string_view Name;
    ScriptCommand::Kind Kind;
    Argument Arg;
    bool InteractiveOnly;
};

// Names are matched exactly, in lower case, and are unique, so the order of the rows does not
// matter. Help and quit are the two interactive rows.
constexpr CommandSpec COMMANDS[] = {
    {"frames", ScriptCommand::Kind::Frames, Argument::Count, false},
    {"seconds", ScriptCommand::Kind::Seconds, Argument::Seconds, false},
    {"tap", ScriptCommand::Kind::Tap, Argument::None, false},
    {"state", ScriptCommand::Kind::State, Argument::None, false},
    {"prefs", ScriptCommand::Kind::Prefs, Argument::None, false},
    {"click", ScriptCommand::Kind::Click, Argument::Word, false},
    {"ui", ScriptCommand::Kind::Ui, Argument::None, false},
    {"buy", ScriptCommand::Kind::Buy, Argument::Upgrade, false},
    {"money", ScriptCommand::Kind::Money, Argument::Amount, false},
    {"autotap", ScriptCommand::Kind::AutoTap, Argument::Switch, false},
    {"set", ScriptCommand::Kind::Set, Argument::KeyValue, false},
    {"remote", ScriptCommand::Kind::Remote, Argument::None, false},
    {"fall", ScriptCommand::Kind::Fall, Argument::None, false},
    {"status", ScriptCommand::Kind::Status, Argument::None, false},
    {"ads", ScriptCommand::Kind::Ads, Argument::AdMode, false},
    {"ad", ScriptCommand::Kind::Ad, Argument::AdEnd, false},
    {"scroll", ScriptCommand::Kind::Scroll, Argument::Cells, false},
    {"skill", ScriptCommand::Kind::Skill, Argument::Skill, false},
    {"pick", ScriptCommand::Kind::Pick, Argument::Pick, false},
    {"debug", ScriptCommand::Kind::Debug, Argument::Debug, false},
    {"help", ScriptCommand::Kind::Help, Argument::None, true},
    {"quit", ScriptCommand::Kind::Quit, Argument::None, true},
};

// Splits at spaces, tabs and carriage returns, so a file with CRLF line ends parses like any
// other. The words are views into `text`, not copies: they live only as long as it does, and the
// `set` branch relies on their position in it.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        // Trailing blanks leave `start` at the end of the text, and this test keeps them from
        // adding an empty word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A word from outside, cut short for an error line.
std::string Shortened(std::string_view word) {
    // A word of 40 bytes is shown whole; one of 41 becomes its first 40 and "...".
    constexpr std::size_t MAX_SHOWN = 40;
    return word.size() <= MAX_SHOWN ? std::string(word) : std::string(word.substr(0, MAX_SHOWN)) + "...";
}

// The upgrade a word names, whatever its case ("income", "NEWWORKER").
std::optional<DataType> UpgradeNamed(std::string_view word) {
    // Lengths are compared first because std::equal takes only the start of the second range and
    // would read past a shorter word.
    for (DataType type : ALL_DATA_TYPES) {
        const std::string_view name = DataTypeName(type);
        if (name.size() == word.size() &&
            std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
                // The casts are needed: std::tolower is undefined for a negative char, which a
                // non-ASCII byte can be.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return type;
    }
    return std::nullopt;
}

// Succeeds only if the number fills the whole word: "12x" stops at the x and fails, as does a
// value too large for T. from_chars ignores the locale and takes neither leading blanks nor a plus
// sign.
template <class T>
bool ParseNumber(std::string_view word, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// `debug "PATH"` (the path quoted, as it holds spaces), `debug list`, `debug var NAME VALUE`.
ScriptLine ParseDebugLine(std::string_view text, const std::vector<std::string_view>& words, int lineNumber) {
    // The initialisers follow the member order of ScriptCommand: Type, Count, Seconds, Name,
    // Value, On, Line. A member added in between shifts them here and in ParseScriptLine.
    ScriptCommand command{ScriptCommand::Kind::Debug, 0, 0, {}, {}, false, lineNumber};
    const std::string usage =
        fmt::format("line {}: 'debug' takes \"PATH\" (in quotes), list, or var NAME VALUE", lineNumber);
    if (words.size() < 2) return {std::nullopt, usage};
    // With a further word after `list` this does not match, and the line goes on to the search for
    // quotes.
    if (words[1] == "list" && words.size() == 2) {
        command.Name = "list";
        return {command, {}};
    }
    if (words[1] == "var") {
        // Count is 64 bits wide, but a variable's value has to fit an int, so the limits are
        // checked here.
        if (words.size() != 4 || !ParseNumber(words[3], command.Count) ||
            command.Count < std::numeric_limits<int>::min() ||
            command.Count > std::numeric_limits<int>::max())
            return {
                std::nullopt,
                fmt::format("line {}: 'debug var' takes a variable's name and a whole number", lineNumber)};
        command.Name = "var";
        command.Value = std::string(words[2]);
        return {command, {}};
    }
    const std::size_t open = text.find('"');
    // Without an opening quote `close` becomes npos as well, so the next line covers a missing
    // first quote, a missing second one and an empty path. For `debug "A/B"` the quotes are at 6
    // and 10, and the path is the 3 characters from 7.
    const std::size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos || close == open + 1) return {std::nullopt, usage};
    std::string_view after = text.substr(close + 1);
    // Only blanks may follow the closing quote; anything else gives the usage error.
    while (!after.empty() && (after.front() == ' ' || after.front() == '\t' || after.front() == '\r'))
        after.remove_prefix(1);
    if (!after.empty()) return {std::nullopt, usage};
    command.Name = "run";
    command.Value = std::string(text.substr(open + 1, close - open - 1));
    return {command, {}};
}

}  // namespace

std::optional<std::int64_t> ParseFrameCount(std::string_view word) {
    std::int64_t count = 0;
    // from_chars accepts a minus for signed types, so it is refused by hand; that rules out "-0"
    // too.
    if (word.empty() || word[0] == '-' || !ParseNumber(word, count)) return std::nullopt;
    return count;
}

std::optional<double> ParseFiniteAtLeastZero(std::string_view word) {
    double value = 0;
    // from_chars also reads "nan" and "inf": refused here, as no amount or duration is either.
    if (word.empty() || word[0] == '-' || !ParseNumber(word, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The limit itself is allowed: "1e9" passes.
std::optional<double> ParseRunSeconds(std::string_view word) {
    const std::optional<double> seconds = ParseFiniteAtLeastZero(word);
    if (!seconds || *seconds > MAX_RUN_SECONDS) return std::nullopt;
    return seconds;
}

ScriptLine ParseScriptLine(std::string_view text, int lineNumber, bool interactive) {
    // The cut comes before everything else, so a '#' ends the line even inside a `set` value or a
    // quoted path.
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    const std::vector<std::string_view> words = Words(text);
    // Neither a command nor an error: ParseScript skips such a line.
    if (words.empty()) return {};

    const CommandSpec* entry = nullptr;
    // Outside interactive use, `help` and `quit` are passed over here and end up as unknown
    // commands.
    for (const CommandSpec& candidate : COMMANDS)
        if (candidate.Name == words[0] && (interactive || !candidate.InteractiveOnly)) entry = &candidate;
    if (!entry) return {std::nullopt, fmt::format("line {}: unknown command '{}'", lineNumber, words[0])};

    // `debug` and `set` leave before the word count below, since their arguments may hold spaces.
    if (entry->Arg == Argument::Debug) return ParseDebugLine(text, words, lineNumber);
    if (entry->Arg == Argument::KeyValue) {
        // Three words guarantee that something other than blanks follows the key, so the value
        // cannot come out empty.
        if (words.size() < 3)
            return {std::nullopt,
                    fmt::format("line {}: '{}' takes a key and a value", lineNumber, entry->Name)};
        // The value is the rest of the line as written, spaces and all (a JSON record, say).
        const std::size_t keyEnd = static_cast<std::size_t>(words[1].data() - text.data()) + words[1].size();
        // The key is a view into `text`, so its address gives its offset. In `set a 1 2` it starts
        // at 4 and is 1 long, so the value is cut from 5 and, once trimmed, is "1 2".
        std::string_view value = text.substr(keyEnd);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        // Also drops the carriage return of a CRLF line, which would otherwise be stored with the
        // value.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        ScriptCommand command{entry->Kind,        0,     0,         std::string(words[1]),
                              std::string(value), false, lineNumber};
        return {command, {}};
    }
    // Counts the command word itself: 1 means it stands alone, 2 means exactly one argument.
    const std::size_t wanted = entry->Arg == Argument::None ? 1 : 2;
    if (words.size() != wanted) {
        // The last phrase, "one number", serves the kinds not named above it: Count, Seconds and
        // Amount.
        return {std::nullopt,
                fmt::format("line {}: '{}' takes {}", lineNumber, entry->Name,
                            wanted == 1                       ? "no argument"
                            : entry->Arg == Argument::Word    ? "one name"
                            : entry->Arg == Argument::Upgrade ? "one upgrade type"
                            : entry->Arg == Argument::Switch  ? "on or off"
                            : entry->Arg == Argument::AdMode  ? "sim, always, never, skip or fail"
                            : entry->Arg == Argument::AdEnd   ? "finish, skip or fail"
                            : entry->Arg == Argument::Cells   ? "a number of cells"
                            : entry->Arg == Argument::Skill   ? "one skill kind"
                            : entry->Arg == Argument::Pick    ? "a skill kind, all or none"
                                                              : "one number")};
    }
    // Starts with empty fields; the branch for this argument kind fills the one it uses. Commands
    // without an argument pass through unchanged.
    ScriptCommand command{entry->Kind, 0, 0, {}, {}, false, lineNumber};
    if (entry->Arg == Argument::Switch) {
        if (words[1] != "on" && words[1] != "off")
            return {std::nullopt, fmt::format("line {}: '{}' takes on or off", lineNumber, entry->Name)};
        command.On = words[1] == "on";
    }
    if (entry->Arg == Argument::Word) command.Name = std::string(words[1]);
    if (entry->Arg == Argument::AdMode) {
        // ParseAdMode only validates here: the command keeps the word, not the parsed mode.
        if (!ParseAdMode(words[1]))
            return {std::nullopt,
                    fmt::format("line {}: '{}' is no ad mode (sim, always, never, skip or fail)", lineNumber,
                                words[1])};
        command.Name = std::string(words[1]);
    }
    if (entry->Arg == Argument::AdEnd) {
        if (words[1] != "finish" && words[1] != "skip" && words[1] != "fail")
            return {std::nullopt, fmt::format("line {}: '{}' is no end of an ad (finish, skip or fail)",
                                              lineNumber, words[1])};
        command.Name = std::string(words[1]);
    }
    if (entry->Arg == Argument::Skill || entry->Arg == Argument::Pick) {
        const std::optional<SkillType> type = ParseSkillType(words[1]);
        // "all" and "none" are choices for `pick` alone; `skill all` is refused as no skill kind.
        const bool choice = entry->Arg == Argument::Pick && (words[1] == "all" || words[1] == "none");
        if (!type && !choice)
            return {std::nullopt,
                    fmt::format("line {}: '{}' is no skill kind (Vehicle, Cheerleader, NewWorker, Income or "
                                "Discount{})",
                                lineNumber, Shortened(words[1]),
                                entry->Arg == Argument::Pick ? ", all or none" : "")};
        // A skill is stored under the name SkillTypeName gives it, while "all" and "none" stay as
        // typed.
        command.Name = type ? std::string(SkillTypeName(*type)) : std::string(words[1]);
    }
    if (entry->Arg == Argument::Upgrade) {
        const std::optional<DataType> type = UpgradeNamed(words[1]);
        if (!type)
            return {std::nullopt,
                    fmt::format("line {}: '{}' is no upgrade type (Income, NewWorker, Power or Merge)",
                                lineNumber, Shortened(words[1]))};
        // Stores the type's own name instead of the typed one, so `buy income` and `buy INCOME`
        // give the same command.
        command.Name = std::string(DataTypeName(*type));
    }
    if (entry->Arg == Argument::Amount) {
        const std::optional<double> amount = ParseFiniteAtLeastZero(words[1]);
        if (!amount)
            return {std::nullopt,
                    fmt::format("line {}: '{}' is not an amount of money", lineNumber, Shortened(words[1]))};
        // Money travels in the Seconds field, the only floating-point member of the command.
        command.Seconds = *amount;
    }
    if (entry->Arg == Argument::Count) {
        const std::optional<std::int64_t> count = ParseFrameCount(words[1]);
        if (!count)
            return {std::nullopt, fmt::format("line {}: '{}' is not a whole number of frames", lineNumber,
                                              Shortened(words[1]))};
        command.Count = *count;
    }
    // The number is read straight into the command, and the range is tested only once that has
    // worked. Both limits are allowed, and a negative count scrolls back.
    if (entry->Arg == Argument::Cells &&
        (!ParseNumber(words[1], command.Count) || command.Count < -1000000 || command.Count > 1000000)) {
        return {std::nullopt,
                fmt::format("line {}: '{}' is not a whole number of cells (-1000000 to 1000000)", lineNumber,
                            Shortened(words[1]))};
    }
    if (entry->Arg == Argument::Seconds) {
        const std::optional<double> seconds = ParseRunSeconds(words[1]);
        // The message prints the limit from its own text constant, which has to change along with
        // MAX_RUN_SECONDS.
        if (!seconds)
            return {std::nullopt, fmt::format("line {}: '{}' is not a number of seconds from 0 to {}",
                                              lineNumber, Shortened(words[1]), MAX_RUN_SECONDS_TEXT)};
        command.Seconds = *seconds;
    }
    return {command, {}};
}

namespace {

// How ReadLine finished. Line and End are the normal results; the other three make ParseScript
// reject the whole script.
enum class LineRead { Line, End, TooLong, Binary, Unreadable };

// One line of at most MAX_SCRIPT_LINE bytes, so that an endless line is refused after a bounded read.
LineRead ReadLine(std::istream& in, std::string& text) {
    text.clear();
    std::streambuf* buffer = in.rdbuf();
    // badbit is tested before good(), so a broken stream is reported as unreadable and not taken
    // for the normal end of the script.
    if (!buffer || in.bad()) return LineRead::Unreadable;
    if (!in.good()) return LineRead::End;
    for (;;) {
        // Reading from the buffer directly does not touch the stream's state, so the end of input
        // has to be recorded by hand below.
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts. The eofbit just set makes the next call
            // return End.
            return text.empty() ? LineRead::End : LineRead::Line;
        }
        // The newline is not stored, so a blank line is Line with empty text, which differs from
        // End.
        if (c == '\n') return LineRead::Line;
        // No text holds a NUL; a device like /dev/zero holds nothing else.
        if (c == 0) return LineRead::Binary;
        // Tested before the byte is added: a line of exactly MAX_SCRIPT_LINE bytes passes if its
        // newline or the end comes next, and one more byte is refused.
        if (text.size() >= MAX_SCRIPT_LINE) return LineRead::TooLong;
        text.push_back(static_cast<char>(c));
    }
}

}  // namespace

Script ParseScript(std::istream& in) {
    Script script;
    std::string text;
    // Blank and comment lines are counted too, so the number in an error matches the file as an
    // editor shows it.
    for (int line = 1;; ++line) {
        const LineRead read = ReadLine(in, text);
        if (read == LineRead::End) break;
        if (read != LineRead::Line) {
            // Drops the commands already parsed, so even a caller that overlooks Error finds
            // nothing to run.
            script.Commands.clear();
            script.Error = read == LineRead::TooLong
                               ? fmt::format("line {}: longer than {} bytes", line, MAX_SCRIPT_LINE)
                           : read == LineRead::Binary
                               ? fmt::format("line {}: holds a NUL byte; not a text file", line)
                               : std::string("cannot be read");
            return script;
        }
        // An editor's UTF-8 byte-order mark is no part of the first command.
        if (line == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        // `interactive` keeps its default of false, so `help` and `quit` are errors in a script.
        ScriptLine parsed = ParseScriptLine(text, line);
        if (!parsed.Error.empty()) {
            script.Error = parsed.Error;
            script.Commands.clear();
            return script;
        }
        // Blank and comment lines arrive here with no command and add nothing.
        if (parsed.Command) script.Commands.push_back(*parsed.Command);
    }
    return script;
}

// Written by hand and not built from COMMANDS, as is the help text below, so a new or renamed
// command has to be entered in these as well.
const char* ScriptSummary() {
    return "commands: frames N | seconds S | tap | click NAME | buy TYPE | money N | autotap on|off | "
           "set KEY VALUE | ads MODE | ad finish|skip|fail | fall | scroll N | debug \"PATH\"|list|var NAME "
           "N | "
           "status | state | ui | prefs | "
           "remote | help | quit";
}

// Adjacent literals join into one string, so each line of the output needs its own \n; pieces
// without one continue the same line. The last line has none, which leaves the final line break to
// the caller.
const char* ScriptHelp() {
    return "commands:\n"
           "  tap             press the screen once, away from the buttons: the tap meter climbs for a "
           "second\n"
           "  frames N        run N frames (60 frames are one second of game time)\n"
           "  seconds S       run S seconds of game time\n"
           "  buy TYPE        buy one level of an upgrade: Income, NewWorker, Power or Merge (any case)\n"
           "  click NAME      press a button by its name, as a tap on it would (any case; names below)\n"
           "  money N         add N money, as the debug menu does\n"
           "  autotap on|off  keep the tap meter full (on), or stop (off)\n"
           "  set KEY VALUE   store a saved key; what the game reads at start-up counts from the next run\n"
           "  ads MODE        the simulated ad network from now on: sim, always, never, skip or fail\n"
           "  ad END          end the full-screen ad on screen now: finish, skip or fail\n"
           "  scroll N        drag the leaderboard strip N cells on (negative: back), as a drag would\n"
           "  skill KIND      press a skill's button (Vehicle, Cheerleader, NewWorker, Income, Discount): a\n"
           "                  ready skill fires, a cooling-down one plays its video to fire at once\n"
           "  pick KIND       pick a card on the skill-offer screen; pick all: both for one video; pick "
           "none:\n"
           "                  no thanks\n"
           "  debug \"PATH\"    run the debug menu's action at PATH, e.g. debug \"1.Level/Skip Level\" (only "
           "where "
           "the debug console is enabled)\n"
           "  debug list      the debug menu's current panel and its actions as one JSON line\n"
           "  debug var NAME N  set the debug console's variable (Level: the target of Jump To Level)\n"
           "  fall            the squad's foreman falls (its ragdoll; the state's character member)\n"
           "  status          a short summary of the game: rank, league, money, upgrades, workers, tap\n"
           "  state           the whole game state as one JSON line (for scripts)\n"
           "  ui              the screens and the shown buttons as one JSON line\n"
           "  prefs           every saved key and value as one JSON line\n"
           "  remote          the remote values the game read, with their service keys, as one JSON line\n"
           "  help            this list\n"
           "  quit            save and leave (so does the end of input, or Ctrl-C)";
}

}  // namespace heave
