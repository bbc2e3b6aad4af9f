#pragma once
// Forwards the game's error and exception logs to analytics as the event "log".

#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/base/Log.h"
#include "platform/scene/Component.h"

namespace heave {

class ZentarLogger : public Component {
public:
    static constexpr const char* EVENT_NAME = "log";

    /// Whether `message` holds one of the ';'-separated pieces of `ignoredList`, ignoring case. Empty
    /// pieces (an empty list, a trailing ';') match nothing.
    static bool IsIgnored(std::string_view message, std::string_view ignoredList);

    bool IsForwarding() const { return _enabled; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void OnMessage(const std::string& message, const std::string& stackTrace, LogType type);

    bool _enabled = false;
    bool _started = false;
    bool _forwarding = false;  // guards against a log written while forwarding
    Connection _subscription;
};

}  // namespace heave
