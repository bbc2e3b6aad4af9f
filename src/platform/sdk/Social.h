#pragma once
// Stand-in for the social SDK: initialisation and the app-activation event.

#include <functional>
#include <string_view>

#include "platform/sdk/Analytics.h"

namespace heave {

class Social {
public:
    static bool IsInitialized();
    /// Initialises at once and then calls `onComplete`. `onGameShown` would tell when the SDK's own screens
    /// hide or show the game; a desktop build never shows any, so it is kept but never called.
    static void Init(std::function<void()> onComplete,
                     std::function<void(bool isGameShown)> onGameShown = {});
    /// Records the app-activation event; ignored with a warning before Init.
    static void ActivateApp();
    /// Records an app event with a value to sum and its parameters, as the analytics line
    /// "sdk_social_" + name (the value under "value", then the parameters). Ignored with a warning
    /// before Init.
    static void LogAppEvent(std::string_view name, double valueToSum, const Params& parameters);
    static int AppEventCount();

    /// Makes the next Init fail, leaving the SDK uninitialised (tests).
    static void SetSimulatedInitFailure(bool fail);
    static int ActivationCount();
    static void Reset();
};

}  // namespace heave
