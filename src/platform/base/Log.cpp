/*
 * Routes each log message to the console, then the log file, then the subscribers of
 * MessageReceived. Write makes those decisions from one shared LogSinks object, which the setters,
 * OpenFile, CloseFile and Flush change or read. The console's level and switch hold back only
 * terminal output; the file and the subscribers get the message with its colour tags intact. Write
 * also rotates the file, by calling CloseFile and OpenFile around a rename.
 */
#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace heave {
namespace {

// Ranks a type for filtering and flushing, since the enum's own values do not run by severity
// (Error is 0, Log is 3). Error, Assert and Exception share rank 2 through the default.
int Severity(LogType type) {
    switch (type) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        default:
            return 2;
    }
}

// Colours only for a person at a terminal, and never when the NO_COLOR convention asks for none.
bool ConsoleWantsColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return isatty(fileno(stderr)) && !(noColour && *noColour) && !(term && std::string_view(term) == "dumb");
}

// An unlisted name gives "", so its tag vanishes and the text keeps the colour it had.
const char* AnsiColour(std::string_view name) {
    struct Named {
        std::string_view Name;
        const char* Code;
    };
    static constexpr Named COLOURS[] = {
        {"black", "\x1b[30m"}, {"red", "\x1b[31m"},     {"green", "\x1b[32m"},        {"yellow", "\x1b[33m"},
        {"blue", "\x1b[34m"},  {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"},         {"white", "\x1b[37m"},
        {"grey", "\x1b[90m"},  {"gray", "\x1b[90m"},    {"orange", "\x1b[38;5;208m"},
    };
    for (const Named& c : COLOURS)
        if (c.Name == name) return c.Code;
    return "";
}

struct LogSinks {
    // Errors only by default: routine warnings of a long run ("Contains N", thousands of them) would bury
    // what a player at the terminal needs; the log file keeps every line.
    int ConsoleMinimum = 2;
    bool ConsoleEnabled = true;
    bool ConsoleColour = ConsoleWantsColour();
    // Null while no file is open; Write, Flush and CloseFile test it before use.
    std::FILE* File = nullptr;
    std::string FilePath;
    // Size of the open file, including what earlier runs left in it; Write compares it with
    // ROTATE_BYTES.
    long FileBytes = 0;
    bool Detail = DetailFromEnvironment();
    // Reused for every line, so that writing one does not allocate; a line logged while the stream
    // is being told of another takes a string of its own.
    std::string Terminal;
    std::string Streamed;
    // Above 0 while subscribers are being handed Streamed.
    int Streaming = 0;

    // Unset, empty and "0" mean off; any other text turns detail on, even "false".
    static bool DetailFromEnvironment() {
        const char* detail = std::getenv("HEAVE_LOG_DETAIL");
        return detail && *detail && std::string_view(detail) != "0";
    }

    ~LogSinks() {
        if (File) std::fclose(File);
    }
};

// Built at the first call, so the environment variables are read once, at that moment.
LogSinks& Sinks() {
    static LogSinks sinks;
    return sinks;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Log::Write(LogType type, std::string_view message) {
    LogSinks& sinks = Sinks();
    if (sinks.ConsoleEnabled && Severity(type) >= sinks.ConsoleMinimum) {
        // The buffer is moved in and assigned back, which keeps its capacity for the next line.
        sinks.Terminal = ForTerminal(message, sinks.ConsoleColour, std::move(sinks.Terminal));
        fmt::print(stderr, "[{}] {}\n", LogTypeName(type), sinks.Terminal);
    }
    if (sinks.File) {
        // The precision bounds the read, because a string_view need not end in a null character.
        const int written = std::fprintf(sinks.File, "[%s] %.*s\n", LogTypeName(type),
                                         static_cast<int>(message.size()), message.data());
        if (written > 0) sinks.FileBytes += written;
        if (Severity(type) >= 2) std::fflush(sinks.File);
        // Tested after the line is written, so a line is never split between two files and the old
        // file may end slightly past the limit.
        if (sinks.FileBytes >= ROTATE_BYTES) {
            const std::string path = sinks.FilePath;
            CloseFile();
            std::rename(path.c_str(), (path + ".1").c_str());
            OpenFile(path);
        }
    }
    if (MessageReceived.Empty()) return;
    static const std::string NO_STACK_TRACE;
    // A subscriber that logs re-enters here while the outer call still lends out Streamed;
    // assigning to it now would change the text under its reader.
    if (sinks.Streaming > 0) {
        MessageReceived.Invoke(std::string(message), NO_STACK_TRACE, type);
        return;
    }
    ++sinks.Streaming;
    sinks.Streamed.assign(message);
    try {
        MessageReceived.Invoke(sinks.Streamed, NO_STACK_TRACE, type);
    } catch (...) {
        // Without this a throwing subscriber would leave the count above 0, and every later line
        // would take the allocating path.
        --sinks.Streaming;
        throw;
    }
    --sinks.Streaming;
}

bool Log::DetailEnabled() {
    return Sinks().Detail;
}
void Log::SetDetail(bool enabled) {
    Sinks().Detail = enabled;
}

std::string Log::ForTerminal(std::string_view message, bool colour) {
    return ForTerminal(message, colour, std::string());
}

// Copies the message while replacing tags. For "<color=red>hi</color>", end is 10, the name is the
// 3 characters from index 7, and copying resumes at index 11 with "hi". An opening tag with no '>'
// is copied as ordinary text.
std::string Log::ForTerminal(std::string_view message, bool colour, std::string&& reuse) {
    std::string out = std::move(reuse);
    out.clear();
    out.reserve(message.size());
    std::size_t i = 0;
    while (i < message.size()) {
        if (message.compare(i, 7, "<color=") == 0) {
            const std::size_t end = message.find('>', i);
            if (end != std::string_view::npos) {
                if (colour) out += AnsiColour(message.substr(i + 7, end - i - 7));
                i = end + 1;
                continue;
            }
        } else if (message.compare(i, 8, "</color>") == 0) {
            if (colour) out += "\x1b[0m";
            i += 8;
            continue;
        }
        out += message[i++];
    }
    return out;
}

void Log::SetConsoleLevel(LogType minimum) {
    Sinks().ConsoleMinimum = Severity(minimum);
}
void Log::SetConsoleEnabled(bool enabled) {
    Sinks().ConsoleEnabled = enabled;
}

// Returns false only when the file cannot be opened, and then no file is open, since the previous
// one is closed first.
bool Log::OpenFile(const std::string& path) {
    CloseFile();
    if (path.empty()) return true;
    LogSinks& sinks = Sinks();
    sinks.File = std::fopen(path.c_str(), "a");
    if (!sinks.File) return false;
    sinks.FilePath = path;
    std::fseek(sinks.File, 0, SEEK_END);
    // ftell gives -1 on failure, which counts as 0 here.
    sinks.FileBytes = std::max(0L, std::ftell(sinks.File));  // a file carried over from the last run counts
    return true;
}

void Log::CloseFile() {
    LogSinks& sinks = Sinks();
    if (sinks.File) std::fclose(sinks.File);
    // Cleared so that a second CloseFile, or the LogSinks destructor, does not close the stream
    // again.
    sinks.File = nullptr;
    sinks.FileBytes = 0;
}

void Log::Flush() {
    if (std::FILE* file = Sinks().File) std::fflush(file);
}

}  // namespace heave
