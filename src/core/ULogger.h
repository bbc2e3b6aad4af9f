#pragma once
// A logger that tags every line with its owner's prefix and can be silenced per prefix from the remote
// configuration (bool "is_ulogger_" + prefix).

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/base/Log.h"

namespace heave {

class ULogger {
public:
    /// `isEnabled` is the default used when the remote configuration holds no switch for this prefix.
    ULogger(std::string prefix, bool isEnabled);

    std::string GetPrefix() const { return "[" + _prefix + "]"; }
    bool IsEnabled() const { return _isEnabled; }

    // The colour tags are rich text for the development console.
    void Log(std::string_view message) const;
    void LogWarning(std::string_view message) const;
    void LogError(std::string_view message) const;
    /// A routine line (see Log::DetailEnabled), formatted only when detail lines are on.
    template <class... A>
    void LogDetail(fmt::format_string<A...> format, A&&... args) const {
        if (_isEnabled && heave::Log::DetailEnabled()) Log(fmt::format(format, std::forward<A>(args)...));
    }
    /// The exception's message as an error line, then the exception itself.
    void LogException(const std::exception& exception) const;

private:
    /// The line with its tags, in a buffer reused from line to line.
    const std::string& Tagged(std::string_view colour, std::string_view message) const;

    std::string _prefix;
    bool _isEnabled;
};

}  // namespace heave
