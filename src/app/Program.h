#pragma once
// The program `heave`: command line, then a headless run driven by frames, seconds, a script or the terminal.

#include <iosfwd>
#include <string>
#include <vector>

namespace heave {

/// Runs the game with `args` (without the program name); returns the exit code. Output goes to the given
/// streams, so a test can run the game twice in one process.
int RunHeave(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// The process entry: standard streams, and SIGINT/SIGTERM save and stop the run.
int RunHeave(int argc, char** argv);

}  // namespace heave
