#include "workers/PlayerMuscleController.h"

#include "platform/scene/GameObject.h"

namespace heave {

void PlayerMuscleController::Awake() {
    Renderer();
}

// The worker may be given a level while its object is still hidden, before Awake has run.
WorkerRenderer* PlayerMuscleController::Renderer() {
    if (!m_renderer) m_renderer = GetGameObject().GetComponentInChildren<WorkerRenderer>(true);
    return m_renderer.Get();
}

void PlayerMuscleController::UpdateMuscle(int level) {
    _blendWeight = static_cast<float>(level) / static_cast<float>(_maxLevel) * 100.0f;
    if (WorkerRenderer* renderer = Renderer()) renderer->SetBlendShapeWeight(0, _blendWeight);
}

}  // namespace heave
