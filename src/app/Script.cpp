#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "economy/IncrementalData.h"

namespace heave {
namespace {

enum class Argument { None, Count, Seconds, Word, Upgrade, Amount, Switch, KeyValue };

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

template <class T>
bool ParseNumber(std::string_view word, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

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
    if (entry->Arg == Argument::Amount &&
        (!ParseNumber(words[1], command.Seconds) || !std::isfinite(command.Seconds) || command.Seconds < 0)) {
        return {std::nullopt, fmt::format("line {}: '{}' is not an amount of money", lineNumber, words[1])};
    }
    if (entry->Arg == Argument::Count && (!ParseNumber(words[1], command.Count) || command.Count < 0)) {
        return {std::nullopt,
                fmt::format("line {}: '{}' is not a whole number of frames", lineNumber, words[1])};
    }
    if (entry->Arg == Argument::Seconds &&
        (!ParseNumber(words[1], command.Seconds) || !std::isfinite(command.Seconds) || command.Seconds < 0)) {
        return {std::nullopt, fmt::format("line {}: '{}' is not a number of seconds", lineNumber, words[1])};
    }
    return {command, {}};
}

Script ParseScript(std::istream& in) {
    Script script;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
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
           "set KEY VALUE | state | ui | prefs | remote | help | quit";
}

}  // namespace heave
