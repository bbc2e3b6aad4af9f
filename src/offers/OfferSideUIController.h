#pragma once
// The side-offer bar: one button per offer kind the player has been shown (auto tap, income, worker,
// speed), each replaying that offer for a rewarded video; a running boost shows its time left as a ring
// on its button. The buttons are stored under "offer_data_pref" and survive restarts; SIDE_OFFER_ENABLE
// false keeps the bar hidden (the buttons are still stored).
//
// hidden → shown whenever rewarded videos become available; buttons are only added or replaced.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ads/RewardType.h"
#include "offers/OfferData.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "ui/CanvasController.h"

namespace heave {

class GameObject;
class SkillFillImageComponent;
class Text;
class VornRewardedButton;

class OfferSideButtonController : public Component {
public:
    void Init(RewardType type, std::function<void()> success, const std::string& icon,
              const std::string& offerText);
    /// Hides the ready marker and the ring.
    void ResetView();
    /// A boost of this kind ended: ready again, the ring full.
    void OnTrigger();
    /// Seconds left ÷ duration while a boost runs.
    void UpdateFillImageNormalized(float ratio);

    VornRewardedButton* RewardedButton() const { return m_button.Get(); }
    GameObject* ReadyMarker() const;
    SkillFillImageComponent* Ring() const { return m_rewardedFillImage.Get(); }
    Text* Label() const { return m_offerText.Get(); }
    bool RingShown() const;
    float RingFill() const;

    /// Keys: "ready", "ring", "label" (object names beneath the button).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Ref<VornRewardedButton> m_button;
    Ref<GameObject> m_rewardedReady;
    Ref<SkillFillImageComponent> m_rewardedFillImage;
    Ref<Text> m_offerText;
    std::string m_readyName = "Ready";
    std::string m_ringName = "Ring";
    std::string m_labelName = "Label";
};

class OfferSideUIController : public CanvasController {
public:
    static constexpr const char* OFFER_DATA_PREF = "offer_data_pref";

    /// Only while the bar is enabled: the stored buttons, then the base Show.
    void Show(std::function<void()> onComplete = nullptr) override;
    void AddOfferButton(const OfferData& offer);
    void InitializeOfferButtons();
    void InitButtons();

    OfferSideButtonController* AutoTapOfferButton() const { return m_autoTapOfferButton.Get(); }
    OfferSideButtonController* SpeedOfferButton() const { return m_speedOfferButton.Get(); }
    OfferSideButtonController* IncomeOfferButton() const { return m_incomeOfferButton.Get(); }
    OfferSideButtonController* CharacterOfferButton() const { return m_characterOfferButton.Get(); }
    /// The button of `offer`'s kind.
    OfferSideButtonController* ButtonFor(const OfferData& offer) const;

    bool IsRemoteEnable() const { return _remoteEnable; }
    bool IsShown() const { return _shown; }
    /// The stored buttons (loaded on first need).
    const OfferButtonPref& Pref();

    /// Keys: "autoTapButton", "speedButton", "incomeButton", "characterButton" (object names beneath).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void LoadPref();

    std::optional<OfferButtonPref> _offerDataPref;
    Ref<OfferSideButtonController> m_autoTapOfferButton;
    Ref<OfferSideButtonController> m_speedOfferButton;
    Ref<OfferSideButtonController> m_incomeOfferButton;
    Ref<OfferSideButtonController> m_characterOfferButton;
    std::string m_autoTapName = "SideAutoTapButton";
    std::string m_speedName = "SideSpeedButton";
    std::string m_incomeName = "SideIncomeButton";
    std::string m_characterName = "SideWorkerButton";
    bool _remoteEnable = true;
    bool _shown = false;
};

}  // namespace heave
