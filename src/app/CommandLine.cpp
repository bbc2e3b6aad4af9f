#include "app/CommandLine.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

#include "platform/base/Application.h"

namespace heave {
namespace {

constexpr const char* DESCRIPTION =
    "Heave: pull the heaviest vehicle down the road with a squad of up to twelve workers.\n"
    "Without options it opens a window: click (or press space) to tap, click the panel to buy.\n"
    "--headless alone reads commands from the terminal (type `help`).";

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/heave";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/heave";
    return ".heave";
}

bool WantsWindow(const Options& options) {
    if (options.Window) return true;
    return !options.Headless && !options.Frames && !options.Seconds && options.ScriptFile.empty() &&
           options.Screenshot.empty();
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    CLI::App app(DESCRIPTION, "heave");
    app.set_version_flag("--version", Application::Version());
    auto* headless = app.add_flag("--headless", options.Headless, "Run without a window");
    app.add_flag("--window", options.Window,
                 "Open the window even with --frames, --seconds or --script, which then run at its pace")
        ->excludes(headless);
    auto* frames = app.add_option("--frames", options.Frames, "Run N frames, save, print the state")
                       ->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", options.Seconds, "Run S seconds of game time, save, print the state")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    app.add_option("--save-dir", options.SaveDir, "Folder of the save (default " + DefaultSaveDir() + ")");
    app.add_option("--resources", options.ResourcesDir, "Folder of the game's resources")
        ->check(CLI::ExistingDirectory);
    app.add_option("--remote-config", options.RemoteConfigFile,
                   "Remote-configuration document {\"userTag\": ..., \"values\": {...}}");
    app.add_option("--script", options.ScriptFile, "Commands to run, one per line ('-' for standard input)");
    app.add_option(
        "--screenshot", options.Screenshot,
        "Write the final frame to this PNG file (drawn off screen; with --window, the window's picture)");
    app.add_option("--seed", options.Seed, "Seed of the random numbers (same seed, same run)");
    app.add_option("--fps", options.Fps, "Logic frames per second of the virtual clock")
        ->check(CLI::Range(1, 1000));
    app.add_option("--time-scale", options.TimeScale, "Game time per real second")
        ->check(CLI::Range(0.0f, 100.0f));

    // CLI11 wants the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help(), false};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, Application::Version() + "\n", false};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, "heave: " + OneLine(e.what()) + " (see --help)\n", true};
    }
    return {options, 0, {}, false};
}

}  // namespace heave
