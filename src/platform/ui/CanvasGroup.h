#pragma once
// A canvas group fades, locks or lets presses through a whole subtree at once. Groups nest: the effective
// alpha is the product of every enabled group from the object up, interactable and blocks-raycasts hold
// only when every one of them says so. A group that ignores parent groups stops the walk upward.

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"

namespace heave {

class GameObject;

class CanvasGroup final : public Component {
public:
    float Alpha() const { return m_alpha; }
    /// Clamped to [0, 1]; NaN reads as 0 (nothing drawn rather than a poisoned product).
    void SetAlpha(float alpha);
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

    /// The combined values of every group acting on `object` (1 / true when there is none).
    static float EffectiveAlpha(const GameObject& object);
    static bool EffectiveInteractable(const GameObject& object);
    static bool EffectiveBlocksRaycasts(const GameObject& object);

    /// Keys: "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
    void Configure(const nlohmann::json& data) override;

private:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace heave
