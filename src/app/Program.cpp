#include "app/Program.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/SaveTransfer.h"
#include "app/Script.h"
#include "app/Simulator.h"
#include "app/StatusText.h"
#include "app/StopSignals.h"
#include "app/TerminalInput.h"
#include "economy/IncrementalData.h"
#include "platform/base/Log.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/physics/RopeSolver.h"
#include "platform/store/Resources.h"
#include "view/AdView.h"
#include "view/RaceView.h"
#include "view/ViewModule.h"
#include "view/Window.h"

namespace heave {
namespace {

constexpr int SCREENSHOT_WIDTH = 540, SCREENSHOT_HEIGHT = 960;

void ApplyTerminalLog(TerminalLog level) {
    Log::SetConsoleEnabled(level != TerminalLog::None);
    Log::SetConsoleLevel(level == TerminalLog::All        ? LogType::Log
                         : level == TerminalLog::Warnings ? LogType::Warning
                                                          : LogType::Error);
}

enum class Outcome { Continue, Stop, Fail };

/// Where a command comes from: a script (whose lines are named in messages, and which --strict holds to
/// every purchase) or the terminal.
struct CommandContext {
    bool Terminal = false;
    bool Strict = false;
};

/// A buy or a click that did nothing says why on one line; with --strict it also ends a script with exit
/// code 2.
Outcome Refused(const ScriptCommand& command, const std::string& reason, const CommandContext& context,
                std::ostream& err) {
    if (context.Terminal)
        err << reason << '\n';
    else
        err << "heave: line " << command.Line << ": " << reason << '\n';
    return context.Strict && !context.Terminal ? Outcome::Fail : Outcome::Continue;
}

/// Runs one command. Fail ends a script with exit code 2 (a button that does not exist).
Outcome Execute(GameSession& session, const ScriptCommand& command, std::ostream& out, std::ostream& err,
                const CommandContext& context) {
    Outcome outcome = Outcome::Continue;
    switch (command.Type) {
        case ScriptCommand::Kind::Frames:
            session.RunFrames(command.Count);
            break;
        case ScriptCommand::Kind::Seconds:
            session.RunSeconds(command.Seconds);
            break;
        case ScriptCommand::Kind::Tap:
            session.Tap();
            break;
        case ScriptCommand::Kind::State:
            out << session.State().dump() << '\n';
            break;
        case ScriptCommand::Kind::Prefs:
            out << session.Prefs().dump() << '\n';
            break;
        case ScriptCommand::Kind::Ui:
            out << session.Ui().dump() << '\n';
            break;
        case ScriptCommand::Kind::Status:
            out << StatusText(session.GetScene()) << '\n';
            break;
        case ScriptCommand::Kind::Click: {
            std::string whyNot;
            const PressResult result = session.Click(command.Name, &whyNot);
            if (result == PressResult::NotFound) {
                if (context.Terminal)
                    err << "no button is named '" << command.Name << "' (help lists them)\n";
                else
                    err << "heave: line " << command.Line << ": no button is named '" << command.Name
                        << "'\n";
                if (!context.Terminal) return Outcome::Fail;
                break;
            }
            // As on screen: a hidden or locked button ignores the press, and the run goes on.
            if (!whyNot.empty()) outcome = Refused(command, whyNot, context, err);
            break;
        }
        case ScriptCommand::Kind::Buy: {
            std::string whyNot;
            if (!session.Buy(*ParseDataType(command.Name), &whyNot))
                outcome = Refused(command, whyNot, context, err);
            break;
        }
        case ScriptCommand::Kind::Skill: {
            std::string whyNot;
            if (!session.PressSkill(command.Name, &whyNot)) outcome = Refused(command, whyNot, context, err);
            break;
        }
        case ScriptCommand::Kind::Pick: {
            std::string whyNot;
            if (!session.PickSkill(command.Name, &whyNot)) outcome = Refused(command, whyNot, context, err);
            break;
        }
        case ScriptCommand::Kind::Money:
            session.AddMoney(command.Seconds);
            break;
        case ScriptCommand::Kind::AutoTap:
            session.SetAutoTap(command.On);
            break;
        case ScriptCommand::Kind::Set:
            session.SetPref(command.Name, command.Value);
            break;
        case ScriptCommand::Kind::Scroll:
            // As on screen: a strip that is not shown (still setting up, or hidden) does not move.
            if (!session.ScrollLeaderboard(static_cast<int>(command.Count)))
                err << "heave: line " << command.Line << ": the leaderboard is not shown; nothing scrolled\n";
            break;
        case ScriptCommand::Kind::Remote:
            out << session.RemoteReads().dump() << '\n';
            break;
        case ScriptCommand::Kind::Fall:
            if (!session.Fall())
                err << "heave: line " << command.Line << ": the squad has no foreman to fall\n";
            break;
        case ScriptCommand::Kind::Ads:
            session.SetAdMode(*ParseAdMode(command.Name));
            break;
        case ScriptCommand::Kind::Ad: {
            const KelsoRewardedAdResult how = command.Name == "finish" ? KelsoRewardedAdResult::Finished
                                              : command.Name == "skip" ? KelsoRewardedAdResult::Skipped
                                                                       : KelsoRewardedAdResult::Failed;
            // As `click` on a hidden button: reported, and the run goes on.
            if (!session.CompleteAd(how))
                err << "heave: line " << command.Line << ": no ad is on screen to " << command.Name << '\n';
            break;
        }
        case ScriptCommand::Kind::Debug: {
            const nlohmann::json list = session.DebugList();
            std::string whyNot;
            if (command.Name == "list" && list.is_object() && list.value("enabled", false)) {
                out << list.dump() << '\n';
                break;
            }
            if (command.Name == "list") whyNot = "the debug console is disabled on this device";
            const bool done =
                command.Name == "list" ? false
                : command.Name == "var"
                    ? session.SetDebugVariable(command.Value, static_cast<int>(command.Count), &whyNot)
                    : session.RunDebugAction(command.Value, &whyNot);
            if (!done) {
                // As a bad line: the script stops with exit code 2; the terminal goes on.
                if (context.Terminal) {
                    err << whyNot << '\n';
                    break;
                }
                err << "heave: line " << command.Line << ": " << whyNot << '\n';
                return Outcome::Fail;
            }
            break;
        }
        case ScriptCommand::Kind::Help:
            out << ScriptHelp() << '\n' << ButtonList(session.GetScene()) << '\n';
            break;
        case ScriptCommand::Kind::Quit:
            return Outcome::Stop;
    }
    out.flush();
    if (outcome == Outcome::Fail) return outcome;
    return GameSession::StopSignal() == 0 ? Outcome::Continue : Outcome::Stop;
}

/// A long run at the terminal: what it brought, once it is over (a person waiting wants to know).
constexpr double PROGRESS_AFTER_WALL_SECONDS = 1.0;

/// The terminal mode: commands as they are typed; a bad line is reported and the run goes on. The real
/// terminal is waited on so that a stop signal ends the wait at once; any other stream (a test's) is read
/// line by line.
void Converse(GameSession& session, std::istream& in, std::ostream& out, std::ostream& err, bool prompt) {
    if (prompt) out << "Heave (terminal mode). " << ScriptSummary() << " (help explains them)\n";
    std::optional<TerminalInput> terminal;
    if (&in == &std::cin) terminal.emplace(STDIN_FILENO, StopSignals::WakeDescriptor(), MAX_SCRIPT_LINE);
    const CommandContext context{.Terminal = true};
    std::string text;
    for (int line = 1; GameSession::StopSignal() == 0; ++line) {
        if (prompt) out << "> " << std::flush;
        if (terminal) {
            const TerminalInput::Result read = terminal->Next(text);
            if (read == TerminalInput::Result::TooLong) {
                err << "heave: line " << line << ": longer than " << MAX_SCRIPT_LINE << " bytes\n";
                continue;
            }
            if (read != TerminalInput::Result::Line) break;
        } else if (!std::getline(in, text)) {
            break;
        }
        ScriptLine parsed = ParseScriptLine(text, line, true);
        if (!parsed.Error.empty()) {
            err << "heave: " << parsed.Error << '\n';
            continue;
        }
        if (!parsed.Command) continue;
        const bool running = parsed.Command->Type == ScriptCommand::Kind::Frames ||
                             parsed.Command->Type == ScriptCommand::Kind::Seconds;
        const ProgressMark before = running && prompt ? MarkProgress(session.GetScene()) : ProgressMark{};
        const auto started = std::chrono::steady_clock::now();
        if (Execute(session, *parsed.Command, out, err, context) == Outcome::Stop) break;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (running && prompt && wall > PROGRESS_AFTER_WALL_SECONDS)
            out << ProgressLine(before, MarkProgress(session.GetScene()), wall) << '\n';
    }
    if (prompt && GameSession::StopSignal() != 0) out << '\n';
}

/// The view, loaded only now: a run without a window or a screenshot never reads the window libraries.
/// It comes with the game's own marks (workers, vehicles, rank labels) over the engine's drawing, the
/// backend's font measure for texts that fit their boxes, and the looks of its pictures
/// (resources/pictures.json; without it the built-in flat colours).
struct GameView {
    std::unique_ptr<ViewBackend> backend;
    DrawListBuilder builder;

    bool Load(std::ostream& err) {
        std::string error;
        backend = LoadViewBackend(error);
        if (!backend) {
            Log::Info(error);  // the player reads it on the error stream, once
            err << "heave: " << error << '\n';
            return false;
        }
        builder.AddMarkSource(&RaceView::Collect);
        builder.SetTextMeasure(&backend->Texts());
        builder.AddOverlaySource(&AdView::Draw);
        if (const std::optional<std::string> text = Resources::LoadText("pictures"))
            if (const std::optional<PictureLooks> looks = ParsePictureLooks(*text))
                backend->SetPictureLooks(*looks);
        return true;
    }
};

/// Runs script commands between the window's frames: the commands that wait (frames, seconds) hold the
/// script while the window steps the game, the others run at once, as they would headless.
class ScriptPlayer {
public:
    ScriptPlayer(GameSession& session, std::vector<ScriptCommand> commands, CommandContext context,
                 std::ostream& out, std::ostream& err)
        : m_session(session), m_commands(std::move(commands)), m_context(context), m_out(out), m_err(err) {}

    /// Before each frame of the window: true while the script wants that frame.
    bool BeforeFrame() {
        const Clock& clock = m_session.GetScene().GetClock();
        if (m_framesLeft > 0) {
            --m_framesLeft;
            return true;
        }
        // As headless: the frame that starts the wait, then frames until the clock reaches the target.
        if (m_until) {
            if (clock.Time < *m_until - 1e-6) return true;
            m_until.reset();
        }
        while (m_next < m_commands.size()) {
            const ScriptCommand& command = m_commands[m_next++];
            if (command.Type == ScriptCommand::Kind::Frames) {
                if (command.Count <= 0) continue;
                m_framesLeft = command.Count - 1;
                return true;
            }
            if (command.Type == ScriptCommand::Kind::Seconds) {
                if (command.Seconds <= 0) continue;
                if (clock.TimeScale <= 0) {  // a stopped clock: real seconds, as headless
                    m_framesLeft = m_session.StoppedClockFrames(command.Seconds);
                    if (m_framesLeft-- <= 0) continue;
                    return true;
                }
                m_until = clock.Time + command.Seconds;
                return true;
            }
            const Outcome outcome = Execute(m_session, command, m_out, m_err, m_context);
            if (outcome == Outcome::Fail) m_failed = true;
            if (outcome != Outcome::Continue) return false;
        }
        return false;
    }

    bool Failed() const { return m_failed; }

private:
    GameSession& m_session;
    std::vector<ScriptCommand> m_commands;
    CommandContext m_context;
    std::ostream& m_out;
    std::ostream& m_err;
    std::size_t m_next = 0;
    std::int64_t m_framesLeft = 0;
    std::optional<double> m_until;
    bool m_failed = false;
};

/// Plays in a window until it is closed (or `player`'s script ends); the session saves as it goes and
/// when it ends. `picture`: where the window's last picture goes (empty: nowhere).
int PlayInWindow(GameView& view, GameSession& session, ScriptPlayer* player, const std::string& picture,
                 std::ostream& err) {
    Window window(*view.backend, view.builder);
    WindowOptions options;
    options.keyPressPoint = {GameSession::TAP_X, GameSession::TAP_Y};
    options.keepRunning = [] { return GameSession::StopSignal() == 0; };
    // A reload the debug menu asked for is done between the window's frames.
    options.beforeStep = [player, &session] {
        session.ApplyPendingReload();
        return !player || player->BeforeFrame();
    };
    // Presses on an ad go to the ad; in a window the player closes it (a script's viewer does it alone).
    options.takesPress = [&session](Vector2 point) { return session.PressOverlay(point); };
    if (!player) session.SetAdViewer(AdViewer::Player);
    options.finalPicture = picture;
    std::string error;
    if (!window.Run(session.GetScene(), options, error)) {
        err << "heave: " << error << '\n';
        return 1;
    }
    return player && player->Failed() ? 2 : 0;
}

}  // namespace

int RunHeave(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // The balance simulator is a program of its own that shares the game.
    if (!args.empty() && args.front() == "simulate")
        return RunSimulate(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    const CommandLineResult parsed = ParseCommandLine(args);
    if (!parsed.Run) {
        (parsed.OutputIsError ? err : out) << parsed.Output;
        return parsed.ExitCode;
    }
    const Options& options = *parsed.Run;
    ApplyTerminalLog(options.LogLevel);
    // Moving the save out or in is all such a run does.
    const std::string saveDir = options.SaveDir.empty() ? DefaultSaveDir() : options.SaveDir;
    if (!options.ExportFile.empty()) return ExportSave(saveDir, options.ExportFile, out, err);
    if (!options.ImportFile.empty()) return ImportSave(saveDir, options.ImportFile, in, out, err);

    // A script is read and checked whole before anything runs.
    Script script;
    if (!options.ScriptFile.empty()) {
        std::ifstream file;
        if (options.ScriptFile != "-") {
            // A folder opens as a file and then reads as empty: it is refused by name instead.
            std::error_code ec;
            if (std::filesystem::is_directory(options.ScriptFile, ec)) {
                err << "heave: cannot read script " << options.ScriptFile << ": it is a folder\n";
                return 2;
            }
            file.open(options.ScriptFile, std::ios::binary);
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

    // An off-screen screenshot needs the view too: loaded before the run, so that a missing one costs no
    // play. Every other run without a window never loads it.
    std::optional<GameView> screenshotView;
    if (!options.Screenshot.empty() && !window && !screenshotView.emplace().Load(err)) return 1;

    // A window's view is loaded before the game starts: the machine's facts, its sound and a game
    // controller's rumble come through it, and the device-quality manager reads the facts as it wakes.
    std::optional<GameView> windowView;
    if (window && !windowView.emplace().Load(err)) return 1;

    // No stop is cleared here: one that came in since the handlers were installed still counts.
    GameSession session(options);
    if (windowView) {
        SessionDevices devices;
        devices.Facts = windowView->backend->ReadDeviceFacts();
        std::string audioError;
        devices.Audio = windowView->backend->OpenAudio(audioError);
        if (!devices.Audio) Log::Info("{}; the game plays without sound", audioError);
        devices.Haptics = windowView->backend->OpenHaptics();
        session.UseDevices(std::move(devices));
    }
    if (!session.Start()) {
        err << "heave: the scene could not be built (see the log in the save folder)\n";
        return 1;
    }
    if (options.IdleTest && !session.StartIdleTest()) {
        err << "heave: the scene has no idle tester\n";
        return 1;
    }
    if (window) {
        // A timed or scripted run plays its commands in the window; a plain one plays until closed.
        std::optional<ScriptPlayer> player;
        if (timed || !options.ScriptFile.empty()) {
            std::vector<ScriptCommand> commands;
            if (options.Frames)
                commands.push_back({.Type = ScriptCommand::Kind::Frames, .Count = *options.Frames});
            if (options.Seconds)
                commands.push_back({.Type = ScriptCommand::Kind::Seconds, .Seconds = *options.Seconds});
            commands.insert(commands.end(), script.Commands.begin(), script.Commands.end());
            player.emplace(session, std::move(commands), CommandContext{.Strict = options.Strict}, out, err);
        }
        const int code =
            PlayInWindow(*windowView, session, player ? &*player : nullptr, options.Screenshot, err);
        if (code != 0) return code;
    } else {
        if (options.Frames) session.RunFrames(*options.Frames);
        if (options.Seconds) session.RunSeconds(*options.Seconds);
        for (const ScriptCommand& command : script.Commands) {
            const Outcome outcome =
                Execute(session, command, out, err, CommandContext{.Strict = options.Strict});
            if (outcome == Outcome::Fail) return 2;
            if (outcome == Outcome::Stop) break;
        }
    }
    if (conversation && GameSession::StopSignal() == 0)
        Converse(session, in, out, err, &in == &std::cin && isatty(0));
    if (timed) out << session.State().dump() << '\n';
    if (options.IdleTest) out << session.IdleTestSummary().dump() << '\n';
    // A screenshot that cannot be written still leaves the run's progress saved.
    int code = 0;
    if (screenshotView) {
        SettleRopes(session.GetScene());  // a headless run leaves them where they started
        DrawList picture;
        screenshotView->builder.Build(session.GetScene(), SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, picture);
        std::string error;
        if (!screenshotView->backend->SavePng(picture, options.Screenshot, error)) {
            Log::Error(error);
            err << "heave: the screenshot " << options.Screenshot << " could not be written\n";
            code = 1;
        }
    }

    if (!session.Save() && session.SavesToDisk())
        err << "heave: the save could not be written (see the log in the save folder)\n";
    if (int signal = GameSession::StopSignal()) {
        err << "heave: stopped by signal " << signal << "; progress saved\n";
        GameSession::ClearStop();  // taken: a later run in this process starts afresh
        return 128 + signal;
    }
    return code;
}

int RunHeave(int argc, char** argv) {
    StopSignals::Install();
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunHeave(args, std::cin, std::cout, std::cerr);
}

}  // namespace heave
