#pragma once
// Lines typed at the terminal, read so that a stop request (SIGINT, SIGTERM) ends the wait at once
// instead of after the next command.

#include <cstddef>
#include <string>

namespace heave {

class TerminalInput {
public:
    enum class Result { Line, End, Stopped, TooLong };

    /// Reads from descriptor `input`; a readable `wake` (see StopSignals) stops the wait, -1 for none.
    TerminalInput(int input, int wake, std::size_t maxLine);

    /// Waits for the next line (without its newline). TooLong: a line past the limit was dropped whole.
    Result Next(std::string& line);

private:
    bool Fill();

    int m_input;
    int m_wake;
    std::size_t m_maxLine;
    std::string m_buffer;
    bool m_ended = false;
    bool m_dropping = false;  // inside a line that was too long, up to its newline
};

}  // namespace heave
