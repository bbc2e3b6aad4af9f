#pragma once

namespace heave {

/// Parses the command line, builds the scene and runs it; returns the process exit code.
int RunHeave(int argc, char** argv);

}  // namespace heave
