#include "platform/base/Log.h"

#include <cstdio>

namespace heave {
namespace {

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

struct LogSinks {
    int ConsoleMinimum = 1;  // warnings and errors by default: headless runs print JSON on stdout
    bool ConsoleEnabled = true;
    std::FILE* File = nullptr;

    ~LogSinks() {
        if (File) std::fclose(File);
    }
};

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
    if (sinks.ConsoleEnabled && Severity(type) >= sinks.ConsoleMinimum)
        fmt::print(stderr, "[{}] {}\n", LogTypeName(type), message);
    if (sinks.File) {
        fmt::print(sinks.File, "[{}] {}\n", LogTypeName(type), message);
        std::fflush(sinks.File);
    }
    if (!MessageReceived.Empty()) MessageReceived.Invoke(std::string(message), std::string(), type);
}

void Log::SetConsoleLevel(LogType minimum) {
    Sinks().ConsoleMinimum = Severity(minimum);
}
void Log::SetConsoleEnabled(bool enabled) {
    Sinks().ConsoleEnabled = enabled;
}

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    if (path.empty()) return true;
    Sinks().File = std::fopen(path.c_str(), "a");
    return Sinks().File != nullptr;
}

void Log::CloseFile() {
    LogSinks& sinks = Sinks();
    if (sinks.File) std::fclose(sinks.File);
    sinks.File = nullptr;
}

}  // namespace heave
