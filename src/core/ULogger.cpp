#include "core/ULogger.h"

#include "platform/base/Log.h"
#include "platform/sdk/RemoteConfig.h"

namespace heave {

// Read straight from the service by this exact name: these switches do not go through key resolution.
ULogger::ULogger(std::string prefix, bool isEnabled)
    : _prefix(std::move(prefix)),
      _isEnabled(RemoteConfig::GetInstance().GetBool("is_ulogger_" + _prefix, isEnabled)) {}

const std::string& ULogger::Tagged(std::string_view colour, std::string_view message) const {
    static std::string text = [] {
        std::string room;
        room.reserve(512);
        return room;
    }();
    text.clear();
    text += "<color=";
    text += colour;
    text += ">[";
    text += _prefix;
    text += "]</color> ";
    text += message;
    return text;
}

// Log::Write has written the shared buffer and taken its own copy for the stream before it tells a
// subscriber, so a subscriber that logs with another logger may refill it.
void ULogger::Log(std::string_view message) const {
    if (_isEnabled) heave::Log::Info(Tagged("green", message));
}

void ULogger::LogWarning(std::string_view message) const {
    if (_isEnabled) heave::Log::Warning(Tagged("yellow", message));
}

void ULogger::LogError(std::string_view message) const {
    if (_isEnabled) heave::Log::Error(Tagged("red", message));
}

void ULogger::LogException(const std::exception& exception) const {
    if (!_isEnabled) return;
    LogError(exception.what());
    heave::Log::Exception(exception.what());
}

}  // namespace heave
