/*
 * Fills one offer card from a skill and hands its pick to the skill manager. Awake resolves the
 * parts named in Configure and ties both buttons to the same handler; Init then writes the skill's
 * texts and picture and shows the one button that fits the offer type. The stored index, not the
 * skill, tells the manager which card was picked.
 */
#include "skills/SkillButtonComponent.h"

#include <nlohmann/json.hpp>

#include "core/SpriteStoreSO.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"

namespace heave {

void SkillButtonComponent::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "skillImage", m_skillImageName, *this);
    TemplateJson::Read(data, "skillName", m_skillNameName, *this);
    TemplateJson::Read(data, "skillExplanation", m_skillExplanationName, *this);
    TemplateJson::Read(data, "claimButton", m_claimName, *this);
    TemplateJson::Read(data, "rewardedButton", m_rewardedName, *this);
}

void SkillButtonComponent::Awake() {
    // Unlike the round skill button, a card also warns when a name is left empty.
    const auto part = [this](const std::string& name) -> GameObject* {
        GameObject* object = name.empty() ? nullptr : GetGameObject().FindChild(name);
        if (!object) Log::Warning("Skill card '{}' has no part '{}'", GetGameObject().Name(), name);
        return object;
    };
    if (GameObject* o = part(m_skillImageName)) m_skillImage = o->GetComponent<Image>();
    if (GameObject* o = part(m_skillNameName)) m_skillName = o->GetComponent<Text>();
    if (GameObject* o = part(m_skillExplanationName)) m_skillExplanation = o->GetComponent<Text>();
    if (GameObject* o = part(m_claimName)) m_claimButton = o->GetComponent<Button>();
    if (GameObject* o = part(m_rewardedName)) m_rewardedButton = o->GetComponent<Button>();
    if (Button* claim = m_claimButton.Get()) claim->onClick.Add([this] { OnClicked(); });
    if (Button* video = m_rewardedButton.Get()) video->onClick.Add([this] { OnClicked(); });
}

// Has to come after Awake, or the refs are empty and nothing is written. It may run again on the
// same card: the skill, type and index are replaced and the button is made usable once more.
void SkillButtonComponent::Init(Skill& skill, SkillOfferSystemType type, int index) {
    _skill = &skill;
    _type = type;
    _index = index;
    const SkillUIItem ui = skill.GetUI();
    if (Text* text = m_skillExplanation.Get()) text->SetText(ui.SkillExplanation);
    if (Text* text = m_skillName.Get()) text->SetText(ui.SkillName);
    if (Image* image = m_skillImage.Get()) image->SetPicture(SpriteStoreSO::Instance().GetSprite(ui.Sprite));
    InitButton();
}

void SkillButtonComponent::ResetButtonView() {
    if (Button* video = m_rewardedButton.Get()) video->GetGameObject().SetActive(false);
    if (Button* claim = m_claimButton.Get()) claim->GetGameObject().SetActive(false);
}

void SkillButtonComponent::InitButton() {
    ResetButtonView();
    // Just RewardedOffer asks for the video button; Default and TrialThenOffer both show the claim
    // button. If the chosen button is missing, the card is left with neither, as both were hidden
    // first.
    Button* shown =
        _type == SkillOfferSystemType::RewardedOffer ? m_rewardedButton.Get() : m_claimButton.Get();
    if (!shown) return;
    shown->GetGameObject().SetActive(true);
    // A free pick switches the buttons off, so a card that is used again needs this to take a
    // press.
    shown->SetInteractable(true);
}

void SkillButtonComponent::SetButtonInteractable(bool flag) {
    if (Button* claim = m_claimButton.Get()) claim->SetInteractable(flag);
    if (Button* video = m_rewardedButton.Get()) video->SetInteractable(flag);
}

void SkillButtonComponent::OnClicked() {
    SkillManager* skills = GetScene().TryGet<SkillManager>();
    if (!_skill || !skills) return;
    Skill* skill = _skill;
    // Switched off before the manager is called, so a second tap cannot pick the card twice. For a
    // video offer the button stays usable while the pick is under way.
    if (_type != SkillOfferSystemType::RewardedOffer) SetButtonInteractable(false);
    // The manager levels the skill up, fires it and adds it to the panel (after the video when one is
    // asked for), then closes the screen.
    if (skills->PickCard(_index)) OnClick(skill);
}

}  // namespace heave
