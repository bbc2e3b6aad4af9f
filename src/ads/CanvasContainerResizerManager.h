#pragma once
// Keeps the scene's banner-aware UI containers and switches them all when the banner shows or goes.
// The static Instance is the first one created; a later one destroys itself.

#include <vector>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class CanvasContainerResizer;

class CanvasContainerResizerManager : public Component {
public:
    /// The first manager of the active scene that is still there, or null.
    static CanvasContainerResizerManager* Instance();

    /// Remembers `state` and applies it to every registered container, in list order.
    void UpdateCanvasScales(bool state);
    /// Adds the container unless it is listed, then applies the current state to it.
    void RegisterCanvasResizer(CanvasContainerResizer* resizer);
    void UnRegisterCanvasResizer(CanvasContainerResizer* resizer);

    bool IsBannerEnabled() const { return _bannerEnable; }
    std::size_t Count() const { return Resizers.size(); }

    std::vector<Ref<CanvasContainerResizer>> Resizers;

protected:
    void Awake() override;

private:
    bool _bannerEnable = false;
};

}  // namespace heave
