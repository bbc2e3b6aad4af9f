/*
 * Turns the argument list into either Options for a run or a text and exit code to leave with.
 * ParseCommandLine binds each flag to a variable, and CLI11 fills these while the small checks
 * above it refuse bad text with one short reason. Two word options, --ads and --log-level, pass
 * through local strings and become enumerators only after parsing. The parser throws for help,
 * version and bad arguments; those exceptions end here as results, so the caller handles no CLI11
 * types.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/Script.h"
#include "platform/base/Application.h"

namespace heave {
namespace {

constexpr const char* DESCRIPTION =
    "Heave: pull the heaviest vehicle down the road with a squad of up to twelve workers.\n"
    "Without options it opens a window: click (or press space) to tap, click the panel to buy.\n"
    "--headless alone reads commands from the terminal (type `help`).\n"
    "`heave simulate --help`: the balance simulator (many fast headless games by scripted players).";

// Keeps an error to one terminal line: line breaks become spaces, then trailing spaces go, so
// "a\nb\n" gives "a b".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A flag's value from outside, cut short for the error line.
std::string Shown(const std::string& text) {
    // A text of 40 characters is shown whole; one of 41 becomes its first 40 followed by three
    // dots.
    constexpr std::size_t MAX_SHOWN = 40;
    return text.size() <= MAX_SHOWN ? text : text.substr(0, MAX_SHOWN) + "...";
}

// Checks that refuse what the flag cannot mean with one short reason (CLI11's own range checks accept a
// NaN, wrap a negative seed and print their bounds in full).
CLI::Validator Accepting(std::function<bool(const std::string&)> accepts, std::string range) {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // message. The empty last argument is the validator's description, so the help text gains no
    // extra note.
    return CLI::Validator(
        [accepts = std::move(accepts), range](std::string& text) {
            return accepts(text) ? std::string() : "'" + Shown(text) + "' is not " + range;
        },
        "");
}

// The whole text must be one unsigned 64-bit decimal number. from_chars takes no sign or leading
// space for an unsigned type, so "-1" fails instead of wrapping; "12x" fails because the end is
// not reached, and 18446744073709551616 fails as out of range.
bool IsSeed(const std::string& text) {
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The match is exact and in lower case; an unknown word gives an empty optional, which the
// --log-level check turns into a refusal.
std::optional<TerminalLog> ParseTerminalLog(const std::string& text) {
    static constexpr std::pair<const char*, TerminalLog> LEVELS[] = {{"none", TerminalLog::None},
                                                                     {"error", TerminalLog::Errors},
                                                                     {"warning", TerminalLog::Warnings},
                                                                     {"info", TerminalLog::All}};
    for (const auto& [name, level] : LEVELS)
        if (text == name) return level;
    return std::nullopt;
}

// Zero lies below MIN_TIME_SCALE, so it needs its own case as the stopped clock. Thus 0, 0.01 and
// 100 pass, while 0.005 and 101 do not.
bool IsTimeScale(const std::string& text) {
    const std::optional<double> scale = ParseFiniteAtLeastZero(text);
    return scale && (*scale == 0 || (*scale >= MIN_TIME_SCALE && *scale <= MAX_TIME_SCALE));
}

}  // namespace

std::string DefaultSaveDir() {
    // A variable that is set but empty counts as unset, otherwise the save would land in "/heave".
    // With XDG_DATA_HOME=/data the result is /data/heave; with neither variable the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/heave";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/heave";
    return ".heave";
}

// --window is tested first and so overrides the other reasons. Frames and Seconds are tested for
// being given, not for their value: --frames 0 still means a run without a window.
bool WantsWindow(const Options& options) {
    if (options.Window) return true;
    return !options.Headless && !options.Frames && !options.Seconds && options.ScriptFile.empty() &&
           options.Screenshot.empty();
}

// CLI11 keeps references to the bound variables and writes to them during parse, so options, ads
// and logLevel must live until parsing is over. The checks see the raw text before it is converted
// to the field's type.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    CLI::App app(DESCRIPTION, "heave");
    app.set_version_flag("--version", Application::Version());
    auto* headless = app.add_flag("--headless", options.Headless, "Run without a window");
    // Excluding works in both directions, whichever flag comes first. The pointer to the other
    // option is needed for this, which is why headless, frames and exporting are kept in
    // variables.
    app.add_flag("--window", options.Window,
                 "Open the window even with --frames, --seconds or --script, which then run at its pace")
        ->excludes(headless);
    auto* frames =
        app.add_option("--frames", options.Frames, "Run N frames (0 or more), save, print the state")
            ->check(Accepting([](const std::string& t) { return ParseFrameCount(t).has_value(); },
                              "a whole number of frames"));
    app.add_option(
           "--seconds", options.Seconds,
           fmt::format("Run S seconds of game time (0 to {}), save, print the state", MAX_RUN_SECONDS_TEXT))
        ->check(Accepting([](const std::string& t) { return ParseRunSeconds(t).has_value(); },
                          fmt::format("a number of seconds from 0 to {}", MAX_RUN_SECONDS_TEXT)))
        ->excludes(frames);
    // The default folder appears only in the help text. Without the flag SaveDir stays empty, and
    // the caller has to ask DefaultSaveDir.
    app.add_option("--save-dir", options.SaveDir, "Folder of the save (default " + DefaultSaveDir() + ")");
    // The folder must exist at parse time. The file options below carry no such check, so a bad
    // path for them is not noticed here.
    app.add_option("--resources", options.ResourcesDir, "Folder of the game's resources")
        ->check(CLI::ExistingDirectory);
    app.add_option("--remote-config", options.RemoteConfigFile,
                   "Remote-configuration document {\"userTag\": ..., \"values\": {...}}");
    app.add_option("--script", options.ScriptFile, "Commands to run, one per line ('-' for standard input)");
    app.add_option(
        "--screenshot", options.Screenshot,
        "Write the final frame to this PNG file (drawn off screen; with --window, the window's picture)");
    auto* exporting =
        app.add_option("--export", options.ExportFile,
                       "Write the whole save as one JSON document to FILE ('-' for standard output) "
                       "and exit");
    app.add_option("--import", options.ImportFile,
                   "Check the JSON document FILE whole, back up the save, replace it with the "
                   "document and exit; a document that cannot be used changes nothing")
        ->excludes(exporting);
    app.add_flag("--mute", options.Mute, "Play no sound or music (the settings switches stay as stored)");
    app.add_flag(
        "--idle-test", options.IdleTest,
        "The idle tester plays from the start (tapping, buying, accepting offers); its summary is "
        "printed as one JSON line at the end, its log written to idle_tester.csv in the save folder");
    app.add_option("--seed", options.Seed,
                   "Seed of the random numbers, 0 to 18446744073709551615 (same seed, same run)")
        ->check(Accepting(&IsSeed, "a seed from 0 to 18446744073709551615"));
    // The shared frame count parser ensures a whole number, and the bounds here narrow it: 0 is a
    // valid frame count but no valid rate.
    app.add_option("--fps", options.Fps, "Logic frames per second of the virtual clock (1 to 1000)")
        ->check(Accepting(
            [](const std::string& t) {
                const std::optional<std::int64_t> fps = ParseFrameCount(t);
                return fps && *fps >= 1 && *fps <= 1000;
            },
            "a whole number from 1 to 1000"));
    app.add_option("--time-scale", options.TimeScale,
                   fmt::format("Game time per real second: 0 (a stopped clock) or {:g} to {:g}",
                               MIN_TIME_SCALE, MAX_TIME_SCALE))
        ->check(Accepting(&IsTimeScale,
                          fmt::format("0 or a scale from {:g} to {:g}", MIN_TIME_SCALE, MAX_TIME_SCALE)));
    // Starts as the name of the default mode, so an absent --ads converts back to that mode after
    // parsing.
    std::string ads = AdModeName(options.Ads);
    app.add_option("--ads", ads,
                   "The simulated ad network: sim (like a real one, seeded by --seed), always, never, skip "
                   "or fail")
        ->check(Accepting([](const std::string& t) { return ParseAdMode(t).has_value(); },
                          "an ad mode (sim, always, never, skip or fail)"));

    // Stays empty when the flag is absent, which leaves the default level in options untouched.
    std::string logLevel;
    app.add_option("--log-level", logLevel,
                   "What the terminal shows of the log: none, error (the default), warning or info; "
                   "heave.log in the save folder keeps every line")
        ->check(Accepting([](const std::string& t) { return ParseTerminalLog(t).has_value(); },
                          "none, error, warning or info"));
    app.add_flag("--strict", options.Strict,
                 "A script's buy or click that does nothing is an error (exit code 2), not only a line");

    // CLI11 wants the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // The help and version exceptions derive from ParseError, so they must be caught before it; in
    // the other order --help would be reported as an error with exit code 2.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help(), false};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, Application::Version() + "\n", false};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, "heave: " + OneLine(e.what()) + " (see --help)\n", true};
    }
    // The option's check has already refused unknown words, so the optional holds a value whenever
    // logLevel is not empty.
    if (!logLevel.empty()) options.LogLevel = *ParseTerminalLog(logLevel);
    options.Ads = ParseAdMode(ads).value_or(AdMode::Sim);
    return {options, 0, {}, false};
}

}  // namespace heave
