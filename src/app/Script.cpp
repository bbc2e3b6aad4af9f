#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "economy/IncrementalData.h"

namespace heave {
namespace {

enum class Argument { None, Count, Seconds, Word, Upgrade, Amount, Switch, KeyValue, Cells };

struct CommandSpec {
    std::string_view Name;
    ScriptCommand::Kind Kind;
    Argument Arg;
    bool InteractiveOnly;
};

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
    {"scroll", ScriptCommand::Kind::Scroll, Argument::Cells, false},
    {"help", ScriptCommand::Kind::Help, Argument::None, true},
    {"quit", ScriptCommand::Kind::Quit, Argument::None, true},
};

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A word from outside, cut short for an error line.
std::string Shortened(std::string_view word) {
    constexpr std::size_t MAX_SHOWN = 40;
    return word.size() <= MAX_SHOWN ? std::string(word) : std::string(word.substr(0, MAX_SHOWN)) + "...";
}

template <class T>
bool ParseNumber(std::string_view word, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::optional<std::int64_t> ParseFrameCount(std::string_view word) {
    std::int64_t count = 0;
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

std::optional<double> ParseRunSeconds(std::string_view word) {
    const std::optional<double> seconds = ParseFiniteAtLeastZero(word);
    if (!seconds || *seconds > MAX_RUN_SECONDS) return std::nullopt;
    return seconds;
}

ScriptLine ParseScriptLine(std::string_view text, int lineNumber, bool interactive) {
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    const std::vector<std::string_view> words = Words(text);
    if (words.empty()) return {};

    const CommandSpec* entry = nullptr;
    for (const CommandSpec& candidate : COMMANDS)
        if (candidate.Name == words[0] && (interactive || !candidate.InteractiveOnly)) entry = &candidate;
    if (!entry) return {std::nullopt, fmt::format("line {}: unknown command '{}'", lineNumber, words[0])};

    if (entry->Arg == Argument::KeyValue) {
        if (words.size() < 3)
            return {std::nullopt,
                    fmt::format("line {}: '{}' takes a key and a value", lineNumber, entry->Name)};
        // The value is the rest of the line as written, spaces and all (a JSON record, say).
        const std::size_t keyEnd = static_cast<std::size_t>(words[1].data() - text.data()) + words[1].size();
        std::string_view value = text.substr(keyEnd);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        ScriptCommand command{entry->Kind,        0,     0,         std::string(words[1]),
                              std::string(value), false, lineNumber};
        return {command, {}};
    }
    const std::size_t wanted = entry->Arg == Argument::None ? 1 : 2;
    if (words.size() != wanted) {
        return {std::nullopt, fmt::format("line {}: '{}' takes {}", lineNumber, entry->Name,
                                          wanted == 1                       ? "no argument"
                                          : entry->Arg == Argument::Word    ? "one name"
                                          : entry->Arg == Argument::Upgrade ? "one upgrade type"
                                          : entry->Arg == Argument::Switch  ? "on or off"
                                          : entry->Arg == Argument::Cells   ? "a number of cells"
                                                                            : "one number")};
    }
    ScriptCommand command{entry->Kind, 0, 0, {}, {}, false, lineNumber};
    if (entry->Arg == Argument::Switch) {
        if (words[1] != "on" && words[1] != "off")
            return {std::nullopt, fmt::format("line {}: '{}' takes on or off", lineNumber, entry->Name)};
        command.On = words[1] == "on";
    }
    if (entry->Arg == Argument::Word) command.Name = std::string(words[1]);
    if (entry->Arg == Argument::Upgrade) {
        if (!ParseDataType(words[1]))
            return {std::nullopt,
                    fmt::format("line {}: '{}' is no upgrade type (Income, NewWorker, Power or Merge)",
                                lineNumber, words[1])};
        command.Name = std::string(words[1]);
    }
    if (entry->Arg == Argument::Amount) {
        const std::optional<double> amount = ParseFiniteAtLeastZero(words[1]);
        if (!amount)
            return {std::nullopt,
                    fmt::format("line {}: '{}' is not an amount of money", lineNumber, Shortened(words[1]))};
        command.Seconds = *amount;
    }
    if (entry->Arg == Argument::Count) {
        const std::optional<std::int64_t> count = ParseFrameCount(words[1]);
        if (!count)
            return {std::nullopt, fmt::format("line {}: '{}' is not a whole number of frames", lineNumber,
                                              Shortened(words[1]))};
        command.Count = *count;
    }
    if (entry->Arg == Argument::Cells &&
        (!ParseNumber(words[1], command.Count) || command.Count < -1000000 || command.Count > 1000000)) {
        return {std::nullopt,
                fmt::format("line {}: '{}' is not a whole number of cells (-1000000 to 1000000)", lineNumber,
                            Shortened(words[1]))};
    }
    if (entry->Arg == Argument::Seconds) {
        const std::optional<double> seconds = ParseRunSeconds(words[1]);
        if (!seconds)
            return {std::nullopt, fmt::format("line {}: '{}' is not a number of seconds from 0 to {}",
                                              lineNumber, Shortened(words[1]), MAX_RUN_SECONDS_TEXT)};
        command.Seconds = *seconds;
    }
    return {command, {}};
}

namespace {

enum class LineRead { Line, End, TooLong, Binary, Unreadable };

// One line of at most MAX_SCRIPT_LINE bytes, so that an endless line is refused after a bounded read.
LineRead ReadLine(std::istream& in, std::string& text) {
    text.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || in.bad()) return LineRead::Unreadable;
    if (!in.good()) return LineRead::End;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return text.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        // No text holds a NUL; a device like /dev/zero holds nothing else.
        if (c == 0) return LineRead::Binary;
        if (text.size() >= MAX_SCRIPT_LINE) return LineRead::TooLong;
        text.push_back(static_cast<char>(c));
    }
}

}  // namespace

Script ParseScript(std::istream& in) {
    Script script;
    std::string text;
    for (int line = 1;; ++line) {
        const LineRead read = ReadLine(in, text);
        if (read == LineRead::End) break;
        if (read != LineRead::Line) {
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
        ScriptLine parsed = ParseScriptLine(text, line);
        if (!parsed.Error.empty()) {
            script.Error = parsed.Error;
            script.Commands.clear();
            return script;
        }
        if (parsed.Command) script.Commands.push_back(*parsed.Command);
    }
    return script;
}

const char* ScriptHelp() {
    return "commands: frames N | seconds S | tap | click NAME | buy TYPE | money N | autotap on|off | "
           "set KEY VALUE | scroll N | state | ui | prefs | remote | help | quit";
}

}  // namespace heave
