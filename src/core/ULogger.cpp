#include "core/ULogger.h"

#include "platform/base/Log.h"
#include "platform/sdk/RemoteConfig.h"

namespace heave {

// Read straight from the service by this exact name: these switches do not go through key resolution.
ULogger::ULogger(std::string prefix, bool isEnabled)
    : _prefix(std::move(prefix)),
      _isEnabled(RemoteConfig::GetInstance().GetBool("is_ulogger_" + _prefix, isEnabled)) {}

std::string ULogger::Tagged(std::string_view colour, std::string_view message) const {
    std::string text = "<color=";
    text += colour;
    text += ">";
    text += GetPrefix();
    text += "</color> ";
    text += message;
    return text;
}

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
