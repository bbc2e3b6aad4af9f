#include "app/StopSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "app/GameSession.h"

namespace heave::StopSignals {
namespace {

// The pipe the handler writes one byte into; its read end is the wake descriptor.
int s_pipe[2] = {-1, -1};

void OnStopSignal(int signal) {
    GameSession::RequestStop(signal);
    if (s_pipe[1] >= 0) {
        const int saved = errno;  // a handler must leave errno as it found it
        const ssize_t written = write(s_pipe[1], "!", 1);
        static_cast<void>(written);  // a full pipe already wakes the reader
        errno = saved;
    }
}

}  // namespace

void Install() {
    GameSession::ClearStop();
    if (s_pipe[0] < 0 && pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) s_pipe[0] = s_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, so the terminal sees the stop at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
}

int WakeDescriptor() {
    return s_pipe[0];
}

}  // namespace heave::StopSignals
