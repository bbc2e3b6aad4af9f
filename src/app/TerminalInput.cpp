#include "app/TerminalInput.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "app/GameSession.h"

namespace heave {

TerminalInput::TerminalInput(int input, int wake, std::size_t maxLine)
    : m_input(input), m_wake(wake), m_maxLine(maxLine) {}

TerminalInput::Result TerminalInput::Next(std::string& line) {
    for (;;) {
        if (GameSession::StopSignal() != 0) return Result::Stopped;
        if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
            line.assign(m_buffer, 0, end);
            m_buffer.erase(0, end + 1);
            if (m_dropping) {
                m_dropping = false;
                continue;
            }
            if (line.size() > m_maxLine) return Result::TooLong;
            return Result::Line;
        }
        if (m_buffer.size() > m_maxLine) {
            // Keep nothing of a line that is already too long; its end is skipped when it comes.
            const bool first = !m_dropping;
            m_buffer.clear();
            m_dropping = true;
            if (first) return Result::TooLong;
        }
        if (m_ended) {
            if (m_buffer.empty() || m_dropping) return Result::End;
            line = std::move(m_buffer);
            m_buffer.clear();
            return Result::Line;
        }
        if (!Fill()) return GameSession::StopSignal() != 0 ? Result::Stopped : Result::End;
    }
}

// Waits until the input or the wake descriptor is readable and appends what the input has. False when the
// wait ended without input (a stop) or the input failed.
bool TerminalInput::Fill() {
    pollfd waits[2] = {{m_input, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const nfds_t count = m_wake >= 0 ? 2 : 1;
    for (;;) {
        const int ready = poll(waits, count, -1);
        if (ready < 0 && errno == EINTR) {
            if (GameSession::StopSignal() != 0) return false;
            continue;
        }
        if (ready < 0) return false;
        if (count == 2 && (waits[1].revents & POLLIN)) return false;
        if (waits[0].revents == 0) continue;
        char chunk[4096];
        const ssize_t got = read(m_input, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            m_ended = true;
            return true;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

}  // namespace heave
