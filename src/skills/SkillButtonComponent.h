#pragma once
// A card of the skill-offer screen: the skill's picture, name and explanation, and the button that
// takes it: a free claim button, or, when the offer asks for a video per pick, a video button.
//
// A pick goes through the skill manager (the same path as the script's `pick KIND`), which levels the
// skill up, fires it and puts it on the panel.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "skills/SkillData.h"

namespace heave {

class Button;
class Image;
class Skill;
class Text;

class SkillButtonComponent final : public Component {
public:
    /// Raised with the skill when the card was picked.
    Event<Skill*> OnClick;

    /// Fills the card for `skill` offered the way `type` says; `index` is the card's place (0 or 1).
    void Init(Skill& skill, SkillOfferSystemType type, int index);
    void InitButton();
    /// A press of the card's claim or video button.
    void OnClicked();
    void SetButtonInteractable(bool flag);
    void ResetButtonView();
    Skill* GetSkill() const { return _skill; }

    Button* ClaimButton() const { return m_claimButton.Get(); }
    Button* RewardedButton() const { return m_rewardedButton.Get(); }

    /// Keys: "skillImage", "skillName", "skillExplanation", "claimButton", "rewardedButton" (names of
    /// objects beneath the card).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    std::string m_skillImageName, m_skillNameName, m_skillExplanationName, m_claimName, m_rewardedName;
    Ref<Image> m_skillImage;
    Ref<Text> m_skillName;
    Ref<Text> m_skillExplanation;
    Ref<Button> m_claimButton;
    Ref<Button> m_rewardedButton;
    Skill* _skill = nullptr;
    SkillOfferSystemType _type = SkillOfferSystemType::Default;
    int _index = 0;
};

}  // namespace heave
