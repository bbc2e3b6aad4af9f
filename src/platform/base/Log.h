#pragma once
// The engine log: levelled messages to the console, to a log file, and to any subscriber of the stream.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/base/Event.h"

namespace heave {

/// Kinds of log message, in the order the engine reports them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Log {
public:
    /// Every message, with its stack trace text (empty here) and its type. Subscribers run on the
    /// thread that logged; the game only logs from the main thread.
    static inline Event<const std::string&, const std::string&, LogType> MessageReceived;

    static void Write(LogType type, std::string_view message);

    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Exception(std::string_view message) { Write(LogType::Exception, message); }

    /// Detail lines are routine lines a long run writes by the thousand (a value read on every purchase):
    /// off unless asked for (HEAVE_LOG_DETAIL=1 in the environment, or SetDetail), and then written as
    /// ordinary lines. Check before formatting one.
    static bool DetailEnabled();
    static void SetDetail(bool enabled);

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    /// Messages below this level are not printed to the console (they still reach the file and the stream);
    /// errors only until set. Order of severity: Log < Warning < Error/Assert/Exception.
    static void SetConsoleLevel(LogType minimum);
    static void SetConsoleEnabled(bool enabled);

    /// `message` as a terminal shows it: the rich-text colour tags of the game's log lines
    /// ("<color=yellow>…</color>") become ANSI colours with `colour`, and are left out without it. The
    /// log file and the stream keep the message as it was written.
    static std::string ForTerminal(std::string_view message, bool colour);

    static std::string ForTerminal(std::string_view message, bool colour, std::string&& reuse);

    /// Appends every message to `path`; an empty path closes the file. Lines are buffered and reach the
    /// disk at an error, at Flush and when the file is closed. Past ROTATE_BYTES the file moves to
    /// `path` + ".1" (replacing the older one) and a new one begins.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    static void Flush();
    static constexpr long ROTATE_BYTES = 5L * 1024 * 1024;
};

}  // namespace heave
