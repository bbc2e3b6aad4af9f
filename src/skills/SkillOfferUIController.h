#pragma once
// The skill-offer screen: two cards, a claim-all button (one video for both, when the offer is free and
// videos are ready) and, when each pick needs a video, a no-thanks button that appears after a short
// delay. Its buttons are "SkillCard_0" / "SkillCard_1" (free claims), "SkillCardVideo_0" /
// "SkillCardVideo_1", "SkillClaimAll" and "SkillNoThanks".
//
// The skill manager decides (an offer opens, a pick, claim-all, no-thanks); the screen shows what it
// decided. While the screen is up the leaderboard, the upgrade panel and the top bar are hidden.

#include <array>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "skills/SkillData.h"
#include "ui/OfferCanvasController.h"

namespace heave {

class Button;
class Skill;
class SkillButtonComponent;

class SkillOfferUIController final : public OfferCanvasController {
public:
    /// Fills both cards and shows the screen; the no-thanks button follows `noThanksDelay` seconds of real
    /// time later when `type` is RewardedOffer.
    void Show(const std::array<Skill*, 2>& skills, SkillOfferSystemType type, bool claimAll,
              float noThanksDelay);
    using OfferCanvasController::Show;
    void Hide() override;

    void InitRewardedButton(bool claimAll, float noThanksDelay);
    void ResetButtonView();
    void InitNoThanks();
    SkillOfferSystemType Type() const { return _type; }
    SkillButtonComponent* Card(int index) const;
    Button* ClaimAllButton() const { return m_claimAllButton.Get(); }
    Button* NoThanksButton() const { return m_noThanksButton.Get(); }

    /// Keys: "cards" (two names of card objects beneath the screen), "claimAll", "noThanks" (names of
    /// the buttons' objects).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Routine NoThanksAfter(float delay);

    std::array<std::string, 2> m_cardNames;
    std::string m_claimAllName, m_noThanksName;
    std::array<Ref<SkillButtonComponent>, 2> m_components;
    Ref<Button> m_claimAllButton;
    Ref<Button> m_noThanksButton;
    SkillOfferSystemType _type = SkillOfferSystemType::Default;
    CoroutineHandle _noThanks;
};

}  // namespace heave
