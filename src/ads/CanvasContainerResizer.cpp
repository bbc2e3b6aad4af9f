/*
 * Makes room at the top and bottom of a UI container by setting the vertical offsets of its rect.
 * The component registers with the manager in Start and leaves it in OnDestroy; UpdateCanvasScale
 * then switches the room on or off.
 */
#include "ads/CanvasContainerResizer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "ads/CanvasContainerResizerManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace heave {

void CanvasContainerResizer::Configure(const nlohmann::json& data) {
    const std::pair<const char*, float*> offsets[] = {{"offsetTop", &OffsetTop},
                                                      {"offsetBottom", &OffsetBottom}};
    // Pairing each key with its field lets one check serve both; a missing key or a non-finite
    // number keeps the old offset.
    for (const auto& [key, target] : offsets) {
        const auto it = data.find(key);
        if (it == data.end()) continue;
        if (it->is_number() && std::isfinite(it->get<double>()))
            *target = it->get<float>();
        else
            Log::Warning("CanvasContainerResizer: \"{}\" is not a number; kept {}", key, *target);
    }
}

void CanvasContainerResizer::Awake() {
    _rect = GetComponent<RectTransform>();
    if (!_rect)
        Log::Warning("CanvasContainerResizer on '{}' has no RectTransform; it cannot make room",
                     GetGameObject().Name());
}

void CanvasContainerResizer::Start() {
    if (CanvasContainerResizerManager* manager = CanvasContainerResizerManager::Instance())
        manager->RegisterCanvasResizer(this);
}

void CanvasContainerResizer::OnDestroy() {
    // The manager was given a plain pointer to this component, so it must be told before the
    // component goes.
    if (CanvasContainerResizerManager* manager = CanvasContainerResizerManager::Instance())
        manager->UnRegisterCanvasResizer(this);
}

void CanvasContainerResizer::UpdateCanvasScale(bool state) {
    RectTransform* rect = _rect.Get();
    if (!rect) return;
    const Vector2 upper = rect->OffsetMax();
    const Vector2 lower = rect->OffsetMin();
    // Offsets are set, not added, so repeated calls do not build up. With OffsetBottom at 120,
    // true gives a lower y of 120 and false gives 0, whatever it was before. OffsetTop is applied
    // with its own sign, and x is kept.
    rect->SetOffsetMax({upper.x, state ? OffsetTop : 0});
    rect->SetOffsetMin({lower.x, state ? OffsetBottom : 0});
}

}  // namespace heave
