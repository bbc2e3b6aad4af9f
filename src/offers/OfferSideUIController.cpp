/*
 * Keeps the side offers in preferences and shows them as buttons that grant the offer again for a
 * rewarded video. The popup passes an offer to AddOfferButton when it is claimed or refused; the
 * record is stored first, then cached, and InitButtons redraws the four buttons from that cache. A
 * press hands a copy of the record to the popup's Give methods, so the boost's timer lives there
 * and not here. While a boost runs, the popup drives the ring through UpdateFillImageNormalized,
 * and OnTrigger resets the button when time is up.
 */
#include "offers/OfferSideUIController.h"

#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/VornRewardedButton.h"
#include "core/DataManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "core/SpriteStoreSO.h"
#include "offers/OfferUIController.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skills/SkillFillImageComponent.h"
#include "ui/UiManager.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

OfferUIController* Popup() {
    UiManager* ui = UiManager::TryInstance();
    return ui ? ui->GetUi<OfferUIController>() : nullptr;
}

std::string Sprite(const std::string& key) {
    return SpriteStoreSO::Instance().GetSprite(key);
}

}  // namespace

// ---- one button -----------------------------------------------------------------------------------------

void OfferSideButtonController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "ready", m_readyName, *this);
    TemplateJson::Read(data, "ring", m_ringName, *this);
    TemplateJson::Read(data, "label", m_labelName, *this);
}

void OfferSideButtonController::Awake() {
    GameObject& root = GetGameObject();
    m_button = GetComponent<VornRewardedButton>();
    if (!m_button) Log::Warning("OfferSideButtonController on '{}': no rewarded button", root.Name());
    // Parts are looked up once by their configured names; the other methods test each reference,
    // so a button without a marker, ring or label still works with the rest.
    if (GameObject* ready = FindPartObject(root, m_readyName, "OfferSideButtonController"))
        m_rewardedReady = ready;
    m_rewardedFillImage = FindPart<SkillFillImageComponent>(root, m_ringName, "OfferSideButtonController");
    m_offerText = FindPart<Text>(root, m_labelName, "OfferSideButtonController");
}

GameObject* OfferSideButtonController::ReadyMarker() const {
    return m_rewardedReady.Get();
}

bool OfferSideButtonController::RingShown() const {
    const SkillFillImageComponent* ring = m_rewardedFillImage.Get();
    return ring && ring->GetGameObject().ActiveSelf();
}

float OfferSideButtonController::RingFill() const {
    const SkillFillImageComponent* ring = m_rewardedFillImage.Get();
    const Image* image = ring ? ring->FillImage() : nullptr;
    return image ? image->FillAmount() : 0;
}

void OfferSideButtonController::ResetView() {
    if (GameObject* ready = m_rewardedReady.Get()) ready->SetActive(false);
    if (SkillFillImageComponent* ring = m_rewardedFillImage.Get()) ring->GetGameObject().SetActive(false);
}

void OfferSideButtonController::Init(RewardType type, std::function<void()> success, const std::string& icon,
                                     const std::string& offerText) {
    // Starts from a hidden ring: InitButtons runs this for each held button, even one whose boost
    // is running, and the ring then comes back with the popup's next non-zero update.
    ResetView();
    if (GameObject* ready = m_rewardedReady.Get()) ready->SetActive(true);
    if (SkillFillImageComponent* ring = m_rewardedFillImage.Get()) ring->ForceFillAmount(1);
    if (VornRewardedButton* button = m_button.Get()) button->Init(type, std::move(success), nullptr, icon);
    if (Text* label = m_offerText.Get()) label->SetText(offerText);
}

// Called from the popup's EndBoost. Unlike Init, it leaves the claim callback, icon and label as
// they are.
void OfferSideButtonController::OnTrigger() {
    ResetView();
    if (GameObject* ready = m_rewardedReady.Get()) ready->SetActive(true);
    if (SkillFillImageComponent* ring = m_rewardedFillImage.Get()) ring->UpdateFillAmount(1);
}

// With a 30-second boost, 30 left gives 1 and snaps the ring to full, and 15 left gives 0.5. At 0
// the ring is not switched on, only its fill is updated; OnTrigger hides it.
void OfferSideButtonController::UpdateFillImageNormalized(float ratio) {
    SkillFillImageComponent* ring = m_rewardedFillImage.Get();
    if (!ring) return;
    if (ratio != 0) {
        // Needed on each non-zero update, since Init may have hidden the ring in the middle of a
        // boost.
        ring->GetGameObject().SetActive(true);
        if (ratio >= 1) ring->ForceFillAmount(1);
    }
    ring->UpdateFillAmount(ratio);
}

// ---- the bar --------------------------------------------------------------------------------------------

void OfferSideUIController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "autoTapButton", m_autoTapName, *this);
    TemplateJson::Read(data, "speedButton", m_speedName, *this);
    TemplateJson::Read(data, "incomeButton", m_incomeName, *this);
    TemplateJson::Read(data, "characterButton", m_characterName, *this);
}

void OfferSideUIController::Awake() {
    CanvasController::Awake();
    _remoteEnable =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::SIDE_OFFER_ENABLE, true, true);
    GameObject& root = GetGameObject();
    m_autoTapOfferButton = FindPart<OfferSideButtonController>(root, m_autoTapName, "OfferSideUIController");
    m_speedOfferButton = FindPart<OfferSideButtonController>(root, m_speedName, "OfferSideUIController");
    m_incomeOfferButton = FindPart<OfferSideButtonController>(root, m_incomeName, "OfferSideUIController");
    m_characterOfferButton =
        FindPart<OfferSideButtonController>(root, m_characterName, "OfferSideUIController");
    // No button shows before the stored ones are set up.
    for (OfferSideButtonController* button : {m_autoTapOfferButton.Get(), m_speedOfferButton.Get(),
                                              m_incomeOfferButton.Get(), m_characterOfferButton.Get()})
        if (button) button->GetGameObject().SetActive(false);
}

// The cases follow the order of OfferData's alternatives, with the worker as the rest. The popup
// saves the same index with a running boost, so reordering the alternatives would also change what
// saved boosts mean.
OfferSideButtonController* OfferSideUIController::ButtonFor(const OfferData& offer) const {
    switch (offer.index()) {
        case 0:
            return SpeedOfferButton();
        case 1:
            return IncomeOfferButton();
        case 2:
            return AutoTapOfferButton();
        default:
            return CharacterOfferButton();
    }
}

void OfferSideUIController::Show(std::function<void()> onComplete) {
    // With the bar disabled, `onComplete` is dropped without being called.
    if (!_remoteEnable) return;
    InitializeOfferButtons();
    _shown = true;
    CanvasController::Show(std::move(onComplete));
}

void OfferSideUIController::LoadPref() {
    _offerDataPref = DataManager::GetPref<OfferButtonPref>(OFFER_DATA_PREF);
}

// The reference points into the cached record, which LoadPref and AddOfferButton overwrite;
// callbacks that outlive the call must copy what they need, as InitButtons does.
const OfferButtonPref& OfferSideUIController::Pref() {
    if (!_offerDataPref) LoadPref();
    return *_offerDataPref;
}

void OfferSideUIController::InitializeOfferButtons() {
    LoadPref();
    InitButtons();
}

// An offer replaces the held one of its own kind and leaves the others alone: a second income
// offer overwrites the first, while a held speed offer stays.
void OfferSideUIController::AddOfferButton(const OfferData& offer) {
    if (!_offerDataPref) LoadPref();
    // Changes go into a copy, so a failed write leaves the cache and the buttons as they were.
    OfferButtonPref next = *_offerDataPref;
    std::visit(
        [&next](auto record) {
            // The record is a copy, so the caller's offer stays unchanged; a cleared isNull is
            // what InitButtons reads as held.
            record.isNull = false;
            using T = decltype(record);
            // The final else stands for the worker, so a new kind of offer needs its own branch
            // here.
            if constexpr (std::is_same_v<T, AutoTapOfferData>)
                next.AutoTapOfferData = record;
            else if constexpr (std::is_same_v<T, IncomeOfferData>)
                next.IncomeOfferData = record;
            else if constexpr (std::is_same_v<T, SpeedOfferData>)
                next.SpeedOfferData = record;
            else
                next.CharacterOfferData = record;
        },
        offer);
    try {
        PlayerPrefs::SetString(OFFER_DATA_PREF, DataManager::ToJson(next));
        PlayerPrefs::Save();
    } catch (const std::exception& error) {
        Log::Error("OfferSideUIController: the side offers cannot be stored ({}); the bar keeps its buttons",
                   error.what());
        return;
    }
    _offerDataPref = next;
    InitButtons();
}

void OfferSideUIController::InitButtons() {
    if (!_remoteEnable) return;
    const OfferButtonPref& pref = Pref();
    // A boost can end after the bar is gone; the Ref turns the late refresh into a no-op.
    const Ref<OfferSideUIController> self(this);
    const auto refresh = [self] {
        if (OfferSideUIController* bar = self.Get()) bar->InitButtons();
    };
    // Each button shows while its offer is held and claims it when pressed.
    const auto show = [](OfferSideButtonController* button, bool held, RewardType type,
                         std::function<void()> claim, const std::string& icon, const char* title) {
        if (!button) return;
        button->GetGameObject().SetActive(held);
        if (held) button->Init(type, std::move(claim), icon, title);
    };
    // The record is captured by value, so the claim keeps its own data when the cache is replaced.
    // No refresh is passed because GiveAutoTap takes no finish callback; OnTrigger alone resets
    // this button.
    show(
        AutoTapOfferButton(), !pref.AutoTapOfferData.isNull, RewardType::AutoTapOffer,
        [record = pref.AutoTapOfferData] {
            if (OfferUIController* popup = Popup()) popup->GiveAutoTap(record);
        },
        Sprite("AutoTap"), "Auto Tap");
    show(
        IncomeOfferButton(), !pref.IncomeOfferData.isNull, RewardType::Income,
        [record = pref.IncomeOfferData, refresh] {
            if (OfferUIController* popup = Popup()) popup->GiveInComeOfferReward(record, refresh);
        },
        Sprite("SideIncome"), "2x Income");
    // A worker is granted at once and starts no timer, so this button's ring is not driven. The
    // picture's number is the level plus one: level 2 shows "Character_3".
    show(
        CharacterOfferButton(), !pref.CharacterOfferData.isNull, RewardType::CharacterOffer,
        [record = pref.CharacterOfferData] {
            if (OfferUIController* popup = Popup()) popup->GiveCharacterReward(record);
        },
        Sprite(fmt::format("Character_{}", pref.CharacterOfferData.CharacterLevel + 1)), "Worker");
    show(
        SpeedOfferButton(), !pref.SpeedOfferData.isNull, RewardType::SpeedOffer,
        [record = pref.SpeedOfferData, refresh] {
            if (OfferUIController* popup = Popup()) popup->GiveSpeedOfferReward(record, refresh);
        },
        Sprite("Speed"), "2x Power");
}

}  // namespace heave
