#pragma once
// A round skill button beside the race: the skill's picture and level, a tap that fires it, the
// remaining duration and then the remaining cooldown as filling rings, and during the cooldown a video
// badge whose watched video fires the skill at once.
//
// The button follows its skill's events (a cast, its end, each second of a duration or cooldown, a level
// up, a new grade): nothing runs per frame, and a ring moves once a second with a one-second fill.
//
// Taps go through the skill manager (the same path as the script's `skill KIND`), which refuses a skill
// that is not ready; the claim button is not interactable then anyway.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Button;
class GameObject;
class Image;
class Skill;
class SkillFillImageComponent;
class SkillManager;
class Text;
struct SkillUIItem;

class SkillActiveButtonController final : public Component {
public:
    /// Raised with the skill after each cast through this button.
    Event<Skill*> OnClick;

    /// Binds the button to `skill`: its picture, its level, its events; the rings as the skill stands
    /// now (a cast or a cooldown picked up after a restart shows at once).
    void Init(Skill& skill);
    Skill* CurrentSkill() const { return _currentSkill; }

    void EnableRewardedView(bool enable);
    void SetSprite(const SkillUIItem& uiItem);
    /// "LVL.{0}" with level + 1.
    void SetLevelText(int level);
    void Subscribe(Skill& skill);
    void DeSubscribe();
    /// The cast ended: the cooldown ring, full, and the video badge.
    void EnablePassive();
    /// The cooldown ended: the duration ring, full, the claim button usable again, a short punch.
    void EnableActive();
    void ResetView();
    void InitRewardedButton();
    void UpdatePassive(float ratio);
    void UpdateActive(float ratio);
    void OnClicked(bool isRewarded);

    Button* ClaimButton() const { return m_claimButton.Get(); }
    Button* RewardedButton() const { return m_rewardedButton.Get(); }
    SkillFillImageComponent* ActiveFill() const { return m_activeFillImage.Get(); }
    SkillFillImageComponent* PassiveFill() const { return m_passiveFillImage.Get(); }
    bool IsActiveRingShown() const;
    bool IsPassiveRingShown() const;
    bool IsRewardedViewShown() const;

    /// Keys: "skillImage", "skillLevel", "passiveFill", "activeFill", "rewardedView" (names of objects
    /// beneath the button: the picture, the level's text, the cooldown and duration rings, the video
    /// badge with its button). The claim button is the button on the own object.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override { DeSubscribe(); }
    void OnDestroy() override { DeSubscribe(); }

private:
    GameObject* Part(const std::string& name) const;
    static void ShowRing(SkillFillImageComponent* ring, bool shown);
    static bool RingShown(const SkillFillImageComponent* ring);

    Ref<Image> m_skillImage;
    Ref<Text> m_skillLevel;
    Ref<Button> m_claimButton;
    Ref<SkillFillImageComponent> m_passiveFillImage;
    Ref<SkillFillImageComponent> m_activeFillImage;
    Ref<GameObject> m_rewardedImage;
    Ref<Button> m_rewardedButton;
    std::string m_skillImageName, m_skillLevelName, m_passiveFillName, m_activeFillName, m_rewardedName;
    Skill* _currentSkill = nullptr;
    Ref<SkillManager> _owner;
    bool _skillRewardedEnable = true;
    Tween _punch;
    Connection _onCast, _onCastEnd, _onCooldownEnd, _onSkillUpdate, _onCooldownUpdate, _onLevelUp, _onGradeUp;
    Connection _claim, _rewarded;
};

}  // namespace heave
