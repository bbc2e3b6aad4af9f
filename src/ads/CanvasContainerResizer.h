#pragma once
// A UI container that leaves room for the banner ad: while a banner shows, its bottom edge sits
// OffsetBottom canvas units above its anchors and its top edge OffsetTop from them (negative moves it
// down); without a banner both are 0. Its horizontal offsets stay. It registers with the scene's
// CanvasContainerResizerManager when first active, which applies the current banner state at once.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class RectTransform;

class CanvasContainerResizer : public Component {
public:
    float OffsetTop = 0;
    float OffsetBottom = 120;

    void UpdateCanvasScale(bool state);

    /// "offsetTop", "offsetBottom" (canvas units).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Ref<RectTransform> _rect;
};

}  // namespace heave
