/*
 * Passes error and exception logs on to analytics while the component is enabled. Start reads the
 * remote switch once and subscribes if it is on; OnDisable drops the subscription and OnEnable
 * restores it. OnMessage filters by log type and by the remote list of ignored pieces, which it
 * reads afresh for each such message, then sends the event and repeats the message as an info
 * line.
 */
#include "core/ZentarLogger.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

// Bytes outside A to Z stay as they are, so letters beyond ASCII match only in the same case.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

bool ZentarLogger::IsIgnored(std::string_view message, std::string_view ignoredList) {
    const std::string lowerMessage = LowerAscii(message);
    std::size_t start = 0;
    while (start <= ignoredList.size()) {
        // When no ';' is left, find gives npos and min cuts it to the list's size. For "a;b" the
        // pieces are [0,1) and [2,3); start then becomes 4, past size 3, and the loop ends.
        const std::size_t end = std::min(ignoredList.find(';', start), ignoredList.size());
        const std::string_view piece = ignoredList.substr(start, end - start);
        // An empty piece is in every message; taking it would silence the whole forwarder.
        if (!piece.empty() && lowerMessage.find(LowerAscii(piece)) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

void ZentarLogger::Start() {
    _started = true;
    _enabled = RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::SUBMIT_LOGS, true, true);
    if (_enabled) Subscribe();
}

// Re-enabled after a disable: subscribe again, as the first activation decided.
void ZentarLogger::OnEnable() {
    if (_started && _enabled) Subscribe();
}

void ZentarLogger::OnDisable() {
    if (_subscription) Log::MessageReceived.Remove(_subscription);
    _subscription = {};
}

void ZentarLogger::Subscribe() {
    // The check keeps a second call from adding a second subscription, which would forward each
    // message twice.
    if (!_subscription) _subscription = Log::MessageReceived.Add(this, &ZentarLogger::OnMessage);
}

void ZentarLogger::OnMessage(const std::string& message, const std::string& stackTrace, LogType type) {
    if (!_enabled || _forwarding) return;
    if (type != LogType::Error && type != LogType::Exception) return;
    // Set before the remote lookup, so an error logged during that call is dropped too and does
    // not start a nested forward.
    _forwarding = true;
    const std::string ignored = RemoteConfigUtility::GetInstance().GetRemoteWithKey(
        RemoteKey::IGNORED_LOG_STRINGS, std::string(), true);
    if (!IsIgnored(message, ignored)) {
        // The game level, or -1 before the scene has a game manager.
        const GameManager* manager = GameManager::TryInstance();
        const int level = manager ? manager->GetLevel() : -1;
        Zentar::Event(EVENT_NAME, level,
                      Params::New()
                          .Set("log_string", message)
                          .Set("stacktrace", stackTrace)
                          .Set("type", LogTypeName(type)));
        Log::Info(message);
    }
    _forwarding = false;
}

}  // namespace heave
