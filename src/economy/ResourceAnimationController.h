#pragma once
// A burst of coin icons: each springs out from a start point, then flies to a target (the money
// counter), which bounces as every icon lands. Icons are made per burst and destroyed on arrival.
//
// Points are screen pixels from the bottom-left corner; the spread is in canvas units. The icons are
// created under this object, which belongs on a canvas laid over the screen.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace heave {

class GameObject;

class ResourceAnimationController : public Component {
public:
    static constexpr float RandomMovementDuration = 0.5f;
    static constexpr float ResourceAnimationDuration = 1.0f;
    static constexpr float ResourceBounceDuration = 0.2f;
    static constexpr float MinRandomX = -200, MinRandomY = -200;
    static constexpr float MaxRandomX = 200, MaxRandomY = 200;
    static constexpr int Max = 30;
    /// Between two icons of a burst.
    static constexpr float IconInterval = 0.005f;
    /// How long the tapping flag holds once an icon is halfway through its flight.
    static constexpr float TapWait = 0.1f;
    static constexpr float BounceScale = 1.2f;

    /// The first controller that woke and is still alive, or null. A second one removes itself.
    /// The first one created in the active scene that is still alive, or null.
    static ResourceAnimationController* Instance();

    /// Up to Max icons, one after another, from `startPosition` (screen pixels): spread in every
    /// direction with `spreadingActive`, else only up and to the right.
    void Play(Vector2 startPosition, int count, bool spreadingActive);
    /// The canvas group's alpha 1 / 0.
    void Show();
    void Hide();
    float GetResourceAnimDuration() const { return 1; }

    /// Set for a moment while icons arrive (feedback such as a tick of haptics may follow it).
    bool IsTapping() const { return _tapping; }
    /// Icons in the air.
    std::size_t IconCount() const;

    GameObject* Target() const { return m_target.Get(); }
    void SetTarget(GameObject* target) { m_target = target; }

    /// Keys: "target" and "transformToAnim" (names of objects in the scene; the bounce defaults to the
    /// target), "resourceIcon" (a resource name of the icon's template, or the template itself).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine Burst(Vector2 startPosition, int count, bool spreadingActive);
    void SpawnIcon(Vector2 startPosition, bool spreadingActive);
    void Tap();
    void Arrive(GameObject* icon);
    const nlohmann::json* IconTemplate();
    GameObject* FindNamed(const std::string& name) const;

    Ref<GameObject> m_target;
    Ref<GameObject> m_transformToAnim;
    std::string m_targetName;
    std::string m_transformToAnimName;
    nlohmann::json m_iconSource;
    std::optional<nlohmann::json> m_iconTemplate;
    bool m_iconTemplateRead = false;
    std::vector<Ref<GameObject>> m_icons;
    Sequence m_bounce;
    bool _tapping = false;
    bool m_removed = false;  // a second instance that took itself out
};

}  // namespace heave
