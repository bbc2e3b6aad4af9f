#include "app/Program.h"

#include <csignal>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Script.h"
#include "economy/IncrementalData.h"
#include "platform/Renderer.h"
#include "platform/Window.h"
#include "race/RaceView.h"

namespace heave {
namespace {

constexpr int SCREENSHOT_WIDTH = 540, SCREENSHOT_HEIGHT = 960;

enum class Outcome { Continue, Stop, Fail };

/// Runs one command. Fail ends a script with exit code 2 (a button that does not exist).
Outcome Execute(GameSession& session, const ScriptCommand& command, std::ostream& out, std::ostream& err) {
    switch (command.Type) {
        case ScriptCommand::Kind::Frames: session.RunFrames(command.Count); break;
        case ScriptCommand::Kind::Seconds: session.RunSeconds(command.Seconds); break;
        case ScriptCommand::Kind::Tap: session.Tap(); break;
        case ScriptCommand::Kind::State: out << session.State().dump() << '\n'; break;
        case ScriptCommand::Kind::Prefs: out << session.Prefs().dump() << '\n'; break;
        case ScriptCommand::Kind::Ui: out << session.Ui().dump() << '\n'; break;
        case ScriptCommand::Kind::Click: {
            const PressResult result = session.Click(command.Name);
            if (result == PressResult::NotFound) {
                err << "heave: line " << command.Line << ": no button is named '" << command.Name << "'\n";
                return Outcome::Fail;
            }
            // As on screen: a hidden or locked button ignores the press, and the run goes on.
            if (result != PressResult::Clicked)
                err << "heave: line " << command.Line << ": button '" << command.Name << "' ignored the press ("
                    << PressResultName(result) << ")\n";
            break;
        }
        case ScriptCommand::Kind::Buy:
            if (!session.Buy(*ParseDataType(command.Name)))
                err << "heave: line " << command.Line << ": could not buy " << command.Name << '\n';
            break;
        case ScriptCommand::Kind::Money: session.AddMoney(command.Seconds); break;
        case ScriptCommand::Kind::AutoTap: session.SetAutoTap(command.On); break;
        case ScriptCommand::Kind::Help: out << ScriptHelp() << '\n'; break;
        case ScriptCommand::Kind::Quit: return Outcome::Stop;
    }
    out.flush();
    return GameSession::StopSignal() == 0 ? Outcome::Continue : Outcome::Stop;
}

/// The terminal mode: commands as they are typed; a bad line is reported and the run goes on.
void Converse(GameSession& session, std::istream& in, std::ostream& out, std::ostream& err, bool prompt) {
    if (prompt) out << "Heave (terminal mode). " << ScriptHelp() << '\n';
    std::string text;
    for (int line = 1;; ++line) {
        if (prompt) out << "> " << std::flush;
        if (!std::getline(in, text)) break;
        ScriptLine parsed = ParseScriptLine(text, line, true);
        if (!parsed.Error.empty()) {
            err << "heave: " << parsed.Error << '\n';
            continue;
        }
        if (parsed.Command && Execute(session, *parsed.Command, out, err) == Outcome::Stop) break;
    }
}

void OnStopSignal(int signal) { GameSession::RequestStop(signal); }

/// The game's own marks (workers, vehicles, rank labels) over the engine's drawing.
void AddGameMarks(Renderer& renderer) { renderer.AddMarkSource(&RaceView::Collect); }

/// Plays in a window until it is closed; the session saves as it goes and when it ends.
int PlayInWindow(GameSession& session, std::ostream& err) {
    Renderer renderer;
    AddGameMarks(renderer);
    Window window(renderer);
    WindowOptions options;
    options.keyPressPoint = {GameSession::TAP_X, GameSession::TAP_Y};
    options.keepRunning = [] { return GameSession::StopSignal() == 0; };
    std::string error;
    if (!window.Run(session.GetScene(), options, error)) {
        err << "heave: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int RunHeave(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const CommandLineResult parsed = ParseCommandLine(args);
    if (!parsed.Run) {
        (parsed.OutputIsError ? err : out) << parsed.Output;
        return parsed.ExitCode;
    }
    const Options& options = *parsed.Run;

    // A script is read and checked whole before anything runs.
    Script script;
    if (!options.ScriptFile.empty()) {
        std::ifstream file;
        if (options.ScriptFile != "-") {
            file.open(options.ScriptFile);
            if (!file) {
                err << "heave: cannot read script " << options.ScriptFile << '\n';
                return 2;
            }
        }
        script = ParseScript(options.ScriptFile == "-" ? in : file);
        if (!script.Error.empty()) {
            err << "heave: script " << options.ScriptFile << ": " << script.Error << '\n';
            return 2;
        }
    }
    const bool timed = options.Frames || options.Seconds;
    const bool window = WantsWindow(options);
    const bool conversation = options.ScriptFile.empty() && !timed && !window && options.Screenshot.empty();

    GameSession::ClearStop();
    GameSession session(options);
    if (!session.Start()) {
        err << "heave: the scene could not be built (see the log in the save folder)\n";
        return 1;
    }
    if (window) {
        const int code = PlayInWindow(session, err);
        if (code != 0) return code;
    }
    if (options.Frames) session.RunFrames(*options.Frames);
    if (options.Seconds) session.RunSeconds(*options.Seconds);
    for (const ScriptCommand& command : script.Commands) {
        const Outcome outcome = Execute(session, command, out, err);
        if (outcome == Outcome::Fail) return 2;
        if (outcome == Outcome::Stop) break;
    }
    if (conversation && GameSession::StopSignal() == 0) Converse(session, in, out, err, &in == &std::cin && isatty(0));
    if (timed) out << session.State().dump() << '\n';
    if (!options.Screenshot.empty()) {
        Renderer renderer;
        AddGameMarks(renderer);
        if (!renderer.SavePng(session.GetScene(), SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, options.Screenshot)) {
            err << "heave: the screenshot " << options.Screenshot << " could not be written\n";
            return 1;
        }
    }

    if (!session.Save()) err << "heave: the save could not be written (see the log in the save folder)\n";
    if (int signal = GameSession::StopSignal()) {
        err << "heave: stopped by signal " << signal << "; progress saved\n";
        return 128 + signal;
    }
    return 0;
}

int RunHeave(int argc, char** argv) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunHeave(args, std::cin, std::cout, std::cerr);
}

}  // namespace heave
