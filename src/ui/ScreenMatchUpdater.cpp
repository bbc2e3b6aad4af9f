/*
 * Finds the Canvas on its own object and sets its scaling from the kind of device, in Awake and
 * once more in Start.
 */
#include "ui/ScreenMatchUpdater.h"

#include "core/GameConstants.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace heave {

void ScreenMatchUpdater::Awake() {
    _canvasScaler = GetComponent<Canvas>();
    SetMatch();
}

// Again when first active: the device's shape is known for sure by then.
void ScreenMatchUpdater::Start() {
    SetMatch();
}

void ScreenMatchUpdater::SetMatch() {
    // Looked up again while the Ref is empty, so the public SetMatch also works before Awake has
    // run.
    if (!_canvasScaler) _canvasScaler = GetComponent<Canvas>();
    Canvas* scaler = _canvasScaler.Get();
    if (!scaler) {
        Log::Warning("ScreenMatchUpdater on '{}' has no Canvas to scale", GetGameObject().Name());
        return;
    }
    const float match = GameConstants::IsIpad() ? 1.0f : 0.0f;
    scaler->SetMatchWidthOrHeight(match);
    Log::Info("canvas scaler {}", match);
}

}  // namespace heave
