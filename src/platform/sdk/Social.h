#pragma once
// Stand-in for the social SDK: initialisation and the app-activation event.

#include <functional>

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

    /// Makes the next Init fail, leaving the SDK uninitialised (tests).
    static void SetSimulatedInitFailure(bool fail);
    static int ActivationCount();
    static void Reset();
};

}  // namespace heave
