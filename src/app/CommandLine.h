#pragma once
// The command line of `heave`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/SimulatedAdNetwork.h"

namespace heave {

/// The clock's time scale: 0 stops it; otherwise at least this slow (below it a timed run would not end
/// in any useful time) and at most this fast.
inline constexpr double MIN_TIME_SCALE = 0.01, MAX_TIME_SCALE = 100;

/// What the terminal shows of the log; heave.log in the save folder always has every line.
enum class TerminalLog { None, Errors, Warnings, All };

struct Options {
    bool Headless = false;
    bool Window = false;  // a window even for a timed or scripted run
    std::optional<std::int64_t> Frames;
    std::optional<double> Seconds;
    std::string SaveDir;       // empty: the default save folder
    std::string ResourcesDir;  // empty: found next to the program or in the source tree
    std::string RemoteConfigFile;
    std::string ScriptFile;  // "-" reads standard input
    std::string Screenshot;  // PNG of the final frame, drawn off screen
    std::string ExportFile;  // write the save as one JSON document and exit ("-": standard output)
    std::string ImportFile;  // check a document, back up the save, replace it and exit ("-": standard input)
    std::uint64_t Seed = 1;
    int Fps = 60;
    float TimeScale = 1.0f;
    TerminalLog LogLevel = TerminalLog::Errors;  // --log-level none|error|warning|info
    bool Strict = false;                         // a script's buy or click that does nothing fails the run
    AdMode Ads = AdMode::Sim;                    // how the simulated ad network behaves
    bool Mute = false;      // no sound or music this run; the stored switches stay as they are
    bool IdleTest = false;  // the idle tester plays from the start; its summary is printed at the end
};

/// A window is opened when asked for, or unless the run is headless or driven by frames, seconds, a
/// script or a screenshot.
bool WantsWindow(const Options& options);

/// What parsing the command line decided.
struct CommandLineResult {
    std::optional<Options> Run;  // set when the game should run
    int ExitCode = 0;            // otherwise: exit with this code...
    std::string Output;          // ...after printing this (help or version on stdout, errors on stderr)
    bool OutputIsError = false;
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

/// Where saves live when --save-dir is not given: $XDG_DATA_HOME/heave, else ~/.local/share/heave.
std::string DefaultSaveDir();

}  // namespace heave
