// Scripts (--script) and the terminal's lines: whole scripts and single interactive lines.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

using namespace heave;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An owned copy, because two separate streams read the same text below.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const Script script = ParseScript(in);
    if (!script.Error.empty() && !script.Commands.empty()) fuzz::Broken();  // a refused script runs nothing
    if (script.Error.find('\n') != std::string::npos) fuzz::Broken();       // errors are one line
    for (const ScriptCommand& command : script.Commands) {
        if (command.Type == ScriptCommand::Kind::Frames && command.Count < 0) fuzz::Broken();
        // Written as a negated range so that a NaN fails too: both comparisons are false for it,
        // and the negation makes that a finding.
        if (command.Type == ScriptCommand::Kind::Seconds &&
            !(command.Seconds >= 0 && command.Seconds <= MAX_RUN_SECONDS))
            fuzz::Broken();
    }
    // Parses the same lines one by one, even when the whole script was refused, so a bad line does
    // not hide those after it.
    std::istringstream lines(text);
    int number = 1;
    for (std::string line; std::getline(lines, line) && number < 64; ++number) {
        const ScriptLine parsed = ParseScriptLine(line, number, true);
        if (parsed.Error.find('\n') != std::string::npos) fuzz::Broken();
    }
    return 0;
}
