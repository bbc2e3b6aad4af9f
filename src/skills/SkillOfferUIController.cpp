/*
 * Shows two skill cards with a claim-all and a "no thanks" button, and passes presses on those two
 * buttons to SkillManager. Configure supplies the object names that Awake resolves into cards and
 * buttons, so it has to run first. Show then fills the cards, sets up the buttons for the offer
 * type and opens the base screen. The "no thanks" button appears through a coroutine, which both a
 * new Show and Hide cancel.
 */
#include "skills/SkillOfferUIController.h"

#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "skills/SkillButtonComponent.h"
#include "skills/SkillManager.h"

namespace heave {

void SkillOfferUIController::Configure(const nlohmann::json& data) {
    OfferCanvasController::Configure(data);
    std::vector<std::string> cards;
    if (TemplateJson::Read(data, "cards", cards, *this)) {
        // Any count other than two leaves the card names as they were and logs a warning.
        if (cards.size() == 2)
            m_cardNames = {cards[0], cards[1]};
        else
            TemplateJson::WarnBadValue("cards", *this, "two object names");
    }
    TemplateJson::Read(data, "claimAll", m_claimAllName, *this);
    TemplateJson::Read(data, "noThanks", m_noThanksName, *this);
}

void SkillOfferUIController::Awake() {
    OfferCanvasController::Awake();
    for (std::size_t i = 0; i < 2; ++i) {
        GameObject* card = m_cardNames[i].empty() ? nullptr : GetGameObject().FindChild(m_cardNames[i]);
        m_components[i] = card ? card->GetComponent<SkillButtonComponent>() : nullptr;
        // A missing card is only reported: its slot stays null, and Show skips it.
        if (!m_components[i]) Log::Warning("Skill offer screen: no card '{}'", m_cardNames[i]);
    }
    const auto button = [this](const std::string& name) -> Button* {
        GameObject* object = name.empty() ? nullptr : GetGameObject().FindChild(name);
        return object ? object->GetComponent<Button>() : nullptr;
    };
    m_claimAllButton = button(m_claimAllName);
    m_noThanksButton = button(m_noThanksName);
    if (Button* all = m_claimAllButton.Get())
        all->onClick.Add([this] {
            // The manager is looked up at the moment of the click, so a press in a scene without
            // one does nothing.
            if (SkillManager* skills = GetScene().TryGet<SkillManager>()) skills->ClaimAll();
        });
    if (Button* no = m_noThanksButton.Get())
        no->onClick.Add([this] {
            if (SkillManager* skills = GetScene().TryGet<SkillManager>()) skills->NoThanks();
        });
    ResetButtonView();
}

SkillButtonComponent* SkillOfferUIController::Card(int index) const {
    return index == 0 || index == 1 ? m_components[static_cast<std::size_t>(index)].Get() : nullptr;
}

void SkillOfferUIController::Show(const std::array<Skill*, 2>& skills, SkillOfferSystemType type,
                                  bool claimAll, float noThanksDelay) {
    // Must be set before InitRewardedButton, which chooses the buttons by _type.
    _type = type;
    // The cards' buttons share the card template's names; scripts tell them apart by the card's place.
    for (int i = 0; i < 2; ++i)
        if (SkillButtonComponent* card = Card(i)) {
            if (Button* claim = card->ClaimButton())
                claim->GetGameObject().SetName(fmt::format("SkillCard_{}", i));
            if (Button* video = card->RewardedButton())
                video->GetGameObject().SetName(fmt::format("SkillCardVideo_{}", i));
        }
    for (int i = 0; i < 2; ++i)
        if (SkillButtonComponent* card = Card(i); card && skills[static_cast<std::size_t>(i)])
            card->Init(*skills[static_cast<std::size_t>(i)], type, i);
    InitRewardedButton(claimAll, noThanksDelay);
    OfferCanvasController::Show();
}

void SkillOfferUIController::ResetButtonView() {
    if (Button* all = m_claimAllButton.Get()) all->GetGameObject().SetActive(false);
    if (Button* no = m_noThanksButton.Get()) no->GetGameObject().SetActive(false);
}

void SkillOfferUIController::InitRewardedButton(bool claimAll, float noThanksDelay) {
    ResetButtonView();
    // A wait left over from an earlier Show would otherwise reveal the button too early, or under
    // an offer type that has none.
    StopCoroutine(_noThanks);
    if (claimAll && _type == SkillOfferSystemType::Default)
        if (Button* all = m_claimAllButton.Get()) all->GetGameObject().SetActive(true);
    if (_type == SkillOfferSystemType::RewardedOffer)
        _noThanks = StartCoroutine(NoThanksAfter(noThanksDelay));
}

Routine SkillOfferUIController::NoThanksAfter(float delay) {
    // Waits in real time, in step with the unscaled clock SkillManager uses for its own deadline;
    // a scaled wait could show the button well after presses are accepted.
    co_await WaitForSecondsRealtime(delay);
    InitNoThanks();
}

void SkillOfferUIController::InitNoThanks() {
    if (Button* all = m_claimAllButton.Get()) all->GetGameObject().SetActive(false);
    if (Button* no = m_noThanksButton.Get()) no->GetGameObject().SetActive(true);
}

void SkillOfferUIController::Hide() {
    // Stops a pending wait from switching the button on after the screen has closed.
    StopCoroutine(_noThanks);
    OfferCanvasController::Hide();
}

}  // namespace heave
