/*
 * Holds references to the scene's resizable containers and the last banner state, so that a
 * container joining late gets the same state as those already listed. Awake fills the list by
 * scanning the scene; registering and unregistering then change it one container at a time.
 * Entries whose container is gone are skipped on update and removed at the next unregistration.
 */
#include "ads/CanvasContainerResizerManager.h"

#include <algorithm>

#include "ads/CanvasContainerResizer.h"
#include "platform/scene/Scene.h"

namespace heave {

CanvasContainerResizerManager* CanvasContainerResizerManager::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->FindObjectOfType<CanvasContainerResizerManager>() : nullptr;
}

void CanvasContainerResizerManager::Awake() {
    Scene& scene = GetScene();
    if (scene.FindObjectOfType<CanvasContainerResizerManager>() != this) {
        scene.Destroy(this);
        return;
    }
    // The scan appends without the duplicate check of RegisterCanvasResizer, so a container that
    // registered before this point would otherwise be listed twice.
    Resizers.clear();
    scene.ForEachOfType<CanvasContainerResizer>(
        [this](CanvasContainerResizer& resizer) { Resizers.emplace_back(&resizer); }, true);
}

void CanvasContainerResizerManager::UpdateCanvasScales(bool state) {
    _bannerEnable = state;
    for (const Ref<CanvasContainerResizer>& resizer : Resizers)
        if (CanvasContainerResizer* live = resizer.Get()) live->UpdateCanvasScale(state);
}

void CanvasContainerResizerManager::RegisterCanvasResizer(CanvasContainerResizer* resizer) {
    if (!resizer) return;
    const bool listed = std::any_of(Resizers.begin(), Resizers.end(),
                                    [resizer](const Ref<CanvasContainerResizer>& r) { return r == resizer; });
    if (!listed) Resizers.emplace_back(resizer);
    // Runs for a container that was already listed too, so registering again still refreshes it.
    resizer->UpdateCanvasScale(_bannerEnable);
}

void CanvasContainerResizerManager::UnRegisterCanvasResizer(CanvasContainerResizer* resizer) {
    std::erase_if(Resizers, [resizer](const Ref<CanvasContainerResizer>& r) { return !r || r == resizer; });
}

}  // namespace heave
