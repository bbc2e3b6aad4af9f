#pragma once
// Swells the worker's model with its level through blend shape 0: level 0 is the plain model, the top
// level the strongest.

#include "core/GameConstants.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "workers/WorkerRenderer.h"

namespace heave {

class PlayerMuscleController : public Component {
public:
    /// Blend shape 0 = level ÷ 29 × 100.
    void UpdateMuscle(int level);
    /// The weight last given (0 before the first update).
    float BlendWeight() const { return _blendWeight; }
    void SetRenderer(WorkerRenderer* renderer) { m_renderer = renderer; }

protected:
    void Awake() override;

private:
    WorkerRenderer* Renderer();

    Ref<WorkerRenderer> m_renderer;
    int _maxLevel = GameConstants::MaxLevel;
    float _blendWeight = 0;
};

}  // namespace heave
