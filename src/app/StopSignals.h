#pragma once
// SIGINT and SIGTERM: each asks the running session to stop at the end of its frame (then it saves and
// exits with 128 + the signal), and wakes a terminal that is waiting for the player's next command.

namespace heave::StopSignals {

/// Installs the handlers and unblocks both signals, so one that arrived while they were blocked (a parent
/// may start us so) is taken now. Clears an earlier stop first: a signal from this moment on is never
/// lost. Main thread, once per process.
void Install();

/// A descriptor that becomes readable once a stop is requested, for poll(); -1 before Install.
int WakeDescriptor();

}  // namespace heave::StopSignals
