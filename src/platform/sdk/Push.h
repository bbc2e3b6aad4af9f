#pragma once
// Stand-in for the push-notification SDK: records initialisation and the permission prompt. The app id
// is checked for its GUID form but never logged.

#include <string_view>

namespace heave {

class Push {
public:
    /// An app id not of the form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (hex) logs an error and is refused.
    static void Initialize(std::string_view appId);
    /// Asks for permission; a desktop grants it. Ignored with a warning before Initialize.
    static void PromptForPushPermission();

    static bool IsInitialized();
    static bool IsPermissionGranted();
    static void Reset();
};

}  // namespace heave
