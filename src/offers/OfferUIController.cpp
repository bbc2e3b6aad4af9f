/*
 * Shows one offer at a time in a popup and runs the timed boosts that offers grant. Show either
 * opens the offer or parks it until nothing blocks it; Open pauses the game, and claiming or
 * refusing ends in OnHide, which resumes it. Each opening has its own `_serial`, which late
 * callbacks compare before acting. A boost is switched on in OfferManager, listed in `_boosts`,
 * saved, and timed by TimeManager; EndBoost undoes this in one place. The side bar calls the same
 * Give methods without opening the popup, and RestoreBoosts brings saved boosts back through
 * StartBoost.
 */
#include "offers/OfferUIController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "core/GameManager.h"
#include "core/SpriteStoreSO.h"
#include "core/VornEvent.h"
#include "economy/NumberConverter.h"
#include "offers/NewLeagueOfferController.h"
#include "offers/OfferManager.h"
#include "offers/OfferSideUIController.h"
#include "platform/base/Json.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skills/Skill.h"
#include "skills/SkillManager.h"
#include "skills/TimeManager.h"
#include "ui/UiManager.h"
#include "ui/UiParts.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerSetter.h"

namespace heave {
namespace {

OfferSideUIController* SideBar() {
    UiManager* ui = UiManager::TryInstance();
    return ui ? ui->GetUi<OfferSideUIController>() : nullptr;
}

double ClockNow() {
    const TimeManager* clock = TimeManager::TryInstance();
    return clock ? clock->GetTotalSeconds() : 0;
}

std::string Sprite(const std::string& key) {
    return SpriteStoreSO::Instance().GetSprite(key);
}

// The stored form of a running boost.
struct StoredBoost {
    int Kind = 0;  // the OfferData alternative: 0 speed, 1 income, 2 auto tap
    float Duration = 0;
    float Effect = 0;
    // A reading of the game clock, not a remainder, so the entry stays right without being
    // rewritten each second.
    double EndsAt = 0;
};
// Keys absent from the saved text take the defaults above; an entry without Duration thus reads 0
// and RestoreBoosts skips it.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StoredBoost, Kind, Duration, Effect, EndsAt)

struct StoredBoosts {
    std::vector<StoredBoost> Boosts;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StoredBoosts, Boosts)

}  // namespace

void OfferUIController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "offerText", m_offerTextName, *this);
    TemplateJson::Read(data, "descriptionText", m_descriptionName, *this);
    TemplateJson::Read(data, "offerImage", m_imageName, *this);
    TemplateJson::Read(data, "claimButton", m_claimName, *this);
    TemplateJson::Read(data, "loseItButton", m_loseItName, *this);
}

void OfferUIController::Awake() {
    CanvasController::Awake();
    GameObject& root = GetGameObject();
    m_offerText = FindPart<Text>(root, m_offerTextName, "OfferUIController");
    m_offerDescriptionText = FindPart<Text>(root, m_descriptionName, "OfferUIController");
    m_offerImage = FindPart<Image>(root, m_imageName, "OfferUIController");
    m_claimButton = FindPart<Button>(root, m_claimName, "OfferUIController");
    m_loseItButton = FindPart<Button>(root, m_loseItName, "OfferUIController");
}

bool OfferUIController::Blocked() const {
    const SkillManager* skills = SkillManager::TryInstance();
    if (skills && skills->IsOfferShown()) return true;
    UiManager* ui = UiManager::TryInstance();
    const NewLeagueOfferController* league = ui ? ui->GetUi<NewLeagueOfferController>() : nullptr;
    return league && league->IsOpen();
}

// An offer that should not show is dropped, and its `onComplete` is not called.
void OfferUIController::Show(const OfferData& offer, std::function<void()> onComplete) {
    const OfferManager* offers = OfferManager::TryInstance();
    const bool should = offers && offers->ShouldShow();
    _logger.Log(fmt::format("offer should show: {}", should));
    if (!should) return;
    if (Blocked()) {
        // There is one waiting place: a second blocked offer replaces the first together with its
        // callback, and the wait already running then opens the newer one.
        _waiting = offer;
        _waitingComplete = std::move(onComplete);
        if (!_waitRunning) StartCoroutine(ShowWhenFree());
        return;
    }
    Open(offer, std::move(onComplete));
}

// Looks every half second of real time. ShouldShow is not asked again after the wait.
Routine OfferUIController::ShowWhenFree() {
    _waitRunning = true;
    while (Blocked()) co_await WaitForSecondsRealtime(0.5);
    _waitRunning = false;
    if (!_waiting) co_return;
    const OfferData offer = *_waiting;
    _waiting.reset();
    Open(offer, std::move(_waitingComplete));
}

void OfferUIController::Open(const OfferData& offer, std::function<void()> onComplete) {
    // A new offer over an open one replaces it; the clock was paused once and is resumed once.
    if (!_open)
        if (GameManager* game = GameManager::TryInstance()) game->PauseGameplay();
    _open = true;
    _current = offer;
    // Marks everything wired for the previous offer as outdated: if opening 4 is replaced by 5, a
    // video result for 4 finds 5 and stops.
    ++_serial;
    // Hidden for each offer; only the worker branch below shows it again, so no earlier worker's
    // income stays under a boost.
    if (Text* description = m_offerDescriptionText.Get()) {
        description->SetText("");
        description->GetGameObject().SetActive(false);
    }
    _logger.LogWarning("Init reset view");
    Text* headline = m_offerText.Get();
    Image* image = m_offerImage.Get();
    const auto setView = [&](const std::string& text, const std::string& key) {
        if (headline) headline->SetText(text);
        if (image) image->SetPicture(Sprite(key));
    };
    if (const auto* worker = std::get_if<CharacterOfferData>(&offer)) {
        _logger.Log("Character offer view");
        // Level 2 uses the picture "Character_3", while the income below is looked up under level
        // 2 itself.
        setView("Get One More\nWorker", fmt::format("Character_{}", worker->CharacterLevel + 1));
        if (Text* description = m_offerDescriptionText.Get()) {
            description->SetText("Gains " +
                                 NumberConverter::ConvertToKMB_Format(WorkerIncome(worker->CharacterLevel)) +
                                 "/Sec");
            description->GetGameObject().SetActive(true);
        }
        // The claim runs after this call has returned, so it holds a copy rather than a pointer
        // into `offer`. Its plain `this` is used only behind InitButtons' check that the popup
        // still exists.
        const CharacterOfferData record = *worker;
        InitButtons(
            RewardType::CharacterOffer, [this, record] { GiveCharacterReward(record); }, offer,
            Params::New().Set("character_level", std::to_string(worker->CharacterLevel)));
    } else if (const auto* income = std::get_if<IncomeOfferData>(&offer)) {
        setView(fmt::format("Income Booster\n{} sec", ShortFloat(income->Duration)), "Incomex2");
        const IncomeOfferData record = *income;
        InitButtons(
            RewardType::IncomeOffer, [this, record] { GiveInComeOfferReward(record, nullptr); }, offer,
            Params::New());
    } else if (const auto* speed = std::get_if<SpeedOfferData>(&offer)) {
        setView(fmt::format("Speed Booster\n{} sec", ShortFloat(speed->Duration)), "Speed");
        const SpeedOfferData record = *speed;
        InitButtons(
            RewardType::SpeedOffer, [this, record] { GiveSpeedOfferReward(record, nullptr); }, offer,
            Params::New());
    } else if (const auto* autoTap = std::get_if<AutoTapOfferData>(&offer)) {
        _logger.Log("Auto tap offer view");
        if (Text* description = m_offerDescriptionText.Get()) description->SetText("");
        if (Button* claim = m_claimButton.Get()) claim->onClick.Clear();
        setView(fmt::format("AUTO TAP \n{} SEC", ShortFloat(autoTap->Duration)), "AutoTap");
        const AutoTapOfferData record = *autoTap;
        InitButtons(
            RewardType::AutoTapOffer, [this, record] { GiveAutoTap(record); }, offer, Params::New());
    }
    CanvasController::Show(std::move(onComplete));
    // Whatever the switch's name suggests, this path refuses the offer after a second.
    if (IdleTesterAutoAccept()) StartCoroutine(RefuseLater(_serial));
}

// Acts only on the opening it was started for; invoking the button runs the same handler as a
// press, including the hand-over to the side bar.
Routine OfferUIController::RefuseLater(std::uint64_t serial) {
    co_await WaitForSecondsRealtime(1.0);
    if (!_open || _serial != serial) co_return;
    if (Button* refuse = m_loseItButton.Get()) refuse->onClick.Invoke();
}

// The first squad record of exactly this level decides. With no squad, setter or match the result
// is 0, which the popup then displays as the income.
float OfferUIController::WorkerIncome(int level) const {
    const CharacterManager* characters = GetScene().TryGet<CharacterManager>();
    PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    PlayerSetter* setter = roster ? roster->GetPlayerSetter() : nullptr;
    if (!setter) return 0;
    for (const std::shared_ptr<PlayerSerializable>& record : setter->GetPlayerSerializables())
        if (record && record->playerLevel == level) return static_cast<float>(record->playerIncome);
    return 0;
}

// Clears both buttons before adding, so handlers of earlier offers do not pile up. The new ones
// hold the offer and parameters by value, as a video's result can arrive long after this call.
void OfferUIController::InitButtons(RewardType rewardType, std::function<void()> grant,
                                    const OfferData& offer, Params parameters) {
    const Ref<OfferUIController> self(this);
    const std::uint64_t serial = _serial;
    if (Button* claim = m_claimButton.Get()) {
        // A video for the previous offer may have left the button switched off.
        claim->SetInteractable(true);
        claim->onClick.Clear();
        claim->onClick.Add([self, serial, rewardType, grant, offer, parameters] {
            OfferUIController* popup = self.Get();
            AdUtility* ads = AdUtility::TryInstance();
            if (!popup || !ads) return;
            const auto interactable = [self](bool value) {
                if (OfferUIController* p = self.Get())
                    if (Button* b = p->m_claimButton.Get()) b->SetInteractable(value);
            };
            const auto again = [interactable] { interactable(true); };
            // The first callback turns the claim button off and the next three turn it on again,
            // leaving the popup open for another try; only the last one grants.
            ads->DisplayRewarded(
                rewardType, [interactable] { interactable(false); }, again, again, again,
                [self, serial, grant, offer, interactable] {
                    OfferUIController* p = self.Get();
                    // A video's late result for an offer no longer on screen grants nothing.
                    if (!p || !p->_open || p->_serial != serial) return;
                    // Ahead of the grant because it rebuilds the side buttons and hides their
                    // rings; done later, it could hide the ring of the boost just started.
                    if (OfferSideUIController* side = SideBar()) side->AddOfferButton(offer);
                    interactable(true);
                    grant();
                    // Clears `_open`, so a repeated result for this opening is stopped by the
                    // check above.
                    p->OnHide();
                },
                parameters);
        });
    }
    if (Button* refuse = m_loseItButton.Get()) {
        refuse->onClick.Clear();
        refuse->onClick.Add([self, serial, offer, parameters] {
            OfferUIController* popup = self.Get();
            if (!popup || !popup->_open || popup->_serial != serial) return;
            VornEvent::OfferRejected(parameters);
            popup->OnHide();
            // A refused offer is kept as well: it is stored for the side bar, where a video can
            // still claim it.
            if (OfferSideUIController* side = SideBar()) side->AddOfferButton(offer);
        });
    }
}

// The `_open` test pairs the one pause made by Open with one resume, however often this is called.
// An offer still waiting is left alone.
void OfferUIController::OnHide() {
    if (!_open) return;
    _open = false;
    _current.reset();
    if (GameManager* game = GameManager::TryInstance()) game->UnpauseGamePlay();
    Hide();
}

// ---- the grants -----------------------------------------------------------------------------------------

void OfferUIController::GiveCharacterReward(const CharacterOfferData& offer) {
    const CharacterManager* characters = GetScene().TryGet<CharacterManager>();
    PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    if (!roster) {
        _logger.LogWarning("There is no squad; the worker offer grants nothing");
        return;
    }
    roster->SpawnCharacter(offer.CharacterLevel);
}

void OfferUIController::GiveSpeedOfferReward(const SpeedOfferData& offer, std::function<void()> onFinish) {
    if (OfferManager* offers = OfferManager::TryInstance()) offers->ActivateSpeedBooster(true, offer);
    _logger.Log("Speed offer view");
    // The cast drops fractions: 12.9 seconds run as 12, while the ring still divides by 12.9, so
    // 12 left gives about 0.93.
    StartBoost(offer, static_cast<int>(offer.Duration), std::move(onFinish));
}

void OfferUIController::GiveInComeOfferReward(const IncomeOfferData& offer, std::function<void()> onFinish) {
    if (OfferManager* offers = OfferManager::TryInstance()) offers->ActivateIncomeBooster(true, offer);
    StartBoost(offer, static_cast<int>(offer.Duration), std::move(onFinish));
}

void OfferUIController::GiveAutoTap(const AutoTapOfferData& offer) {
    // OfferManager counts the running auto-tap boosts, so each true here must meet exactly one
    // false from EndBoost.
    if (OfferManager* offers = OfferManager::TryInstance()) offers->ActivateAutoTap(true);
    StartBoost(offer, static_cast<int>(offer.Duration), nullptr);
}

// `seconds` is the time to run and may be less than the offer's length: a restored boost with 12
// of 30 seconds left has its ring at 12 / 30 = 0.4.
void OfferUIController::StartBoost(const OfferData& offer, int seconds, std::function<void()> onFinish) {
    auto task = std::make_shared<TimeTask>();
    task->period = std::max(0, seconds);
    task->name = "OfferUIController.EndBoost";
    // A bare pointer used only as a key. Capturing the shared pointer in the task's own callback
    // would make the task keep itself alive.
    const TimeTask* identity = task.get();
    const Ref<OfferUIController> self(this);
    const float duration = OfferDuration(offer);
    const char* label = offer.index() == 0 ? "Speed" : offer.index() == 1 ? "Income" : "Auto tap";
    const std::size_t kind = offer.index();
    task->onUpdate = [self, kind, duration, label](int left) {
        OfferUIController* popup = self.Get();
        if (!popup) return;
        if (OfferSideUIController* side = SideBar()) {
            OfferSideButtonController* button = kind == 0   ? side->SpeedOfferButton()
                                                : kind == 1 ? side->IncomeOfferButton()
                                                            : side->AutoTapOfferButton();
            if (button && duration > 0)
                button->UpdateFillImageNormalized(static_cast<float>(left) / duration);
        }
        popup->_logger.Log(fmt::format("[TIME_OFFER] {} remaining {} sec", label, left));
    };
    task->onTrigger = [self, identity] {
        if (OfferUIController* popup = self.Get()) popup->EndBoost(identity);
    };
    // Listed before the clock gets the task, so the trigger finds its entry. Started at clock 1000
    // with 30 seconds, the boost ends at 1030.
    _boosts.push_back({offer, task, ClockNow() + task->period, std::move(onFinish)});
    SaveBoosts();
    if (TimeManager* clock = TimeManager::TryInstance()) clock->AddTimeTask(task);
}

void OfferUIController::EndBoost(const TimeTask* task) {
    const auto it = std::find_if(_boosts.begin(), _boosts.end(),
                                 [task](const RunningBoost& boost) { return boost.Task.get() == task; });
    if (it == _boosts.end()) return;
    // Taken out of the list and saved before any callback runs: a callback may change `_boosts`
    // and so invalidate the iterator, and an ended boost must not come back after a restart.
    RunningBoost boost = std::move(*it);
    _boosts.erase(it);
    SaveBoosts();
    if (OfferSideUIController* side = SideBar())
        if (OfferSideButtonController* button = side->ButtonFor(boost.Offer)) button->OnTrigger();
    if (OfferManager* offers = OfferManager::TryInstance()) {
        if (const auto* speed = std::get_if<SpeedOfferData>(&boost.Offer))
            offers->ActivateSpeedBooster(false, *speed);
        else if (const auto* income = std::get_if<IncomeOfferData>(&boost.Offer))
            offers->ActivateIncomeBooster(false, *income);
        else
            offers->ActivateAutoTap(false);
    }
    // Last, so the side bar's refresh runs with the effect already off and this boost gone from
    // the list.
    if (boost.OnFinish) boost.OnFinish();
}

int OfferUIController::Remaining(const RunningBoost& boost) {
    return std::max(0, static_cast<int>(std::lround(boost.EndsAt - ClockNow())));
}

void OfferUIController::SaveBoosts() const {
    StoredBoosts stored;
    for (const RunningBoost& boost : _boosts)
        stored.Boosts.push_back({static_cast<int>(boost.Offer.index()), OfferDuration(boost.Offer),
                                 OfferEffect(boost.Offer), boost.EndsAt});
    if (stored.Boosts.empty())
        PlayerPrefs::DeleteKey(BOOSTS_PREF);
    else
        PlayerPrefs::SetString(BOOSTS_PREF, Json::ToJson(stored));
}

void OfferUIController::RestoreBoosts() {
    // A second pass would add each boost again on top of the running one.
    if (_restored) return;
    _restored = true;
    const std::string text = PlayerPrefs::GetString(BOOSTS_PREF, "");
    if (text.empty()) return;
    std::string reason;
    const std::optional<StoredBoosts> stored = Json::FromJson<StoredBoosts>(text, &reason);
    if (!stored) {
        _logger.LogError(fmt::format("The stored boosts cannot be read ({}); none runs on", reason));
        PlayerPrefs::DeleteKey(BOOSTS_PREF);
        return;
    }
    const double now = ClockNow();
    OfferManager* offers = OfferManager::TryInstance();
    // The side bar's own refresh, as its buttons pass it, so a restored boost frees its button at the end.
    const auto refresh = [] {
        if (OfferSideUIController* side = SideBar()) side->InitButtons();
    };
    for (const StoredBoost& entry : stored->Boosts) {
        // Time the clock has counted since the save is already used up: an end at 1030 with the
        // clock at 1018 leaves 12 seconds.
        const int left = static_cast<int>(std::lround(entry.EndsAt - now));
        // The negated comparison refuses NaN too, along with zero and negative lengths.
        if (left <= 0 || !(entry.Duration > 0)) continue;
        if (entry.Kind == 0) {
            SpeedOfferData offer{false, entry.Duration, entry.Effect};
            if (offers) offers->ActivateSpeedBooster(true, offer);
            // StartBoost appends to `_boosts` and saves; the loop reads the separate `stored`
            // list, so it is not disturbed.
            StartBoost(offer, left, refresh);
        } else if (entry.Kind == 1) {
            IncomeOfferData offer{false, entry.Duration, entry.Effect};
            if (offers) offers->ActivateIncomeBooster(true, offer);
            StartBoost(offer, left, refresh);
        } else if (entry.Kind == 2) {
            AutoTapOfferData offer{false, entry.Duration};
            if (offers) offers->ActivateAutoTap(true);
            StartBoost(offer, left, nullptr);
        }
    }
    // Needed when no entry was resumed: StartBoost has then not saved, and this clears the expired
    // ones from storage.
    SaveBoosts();
}

}  // namespace heave
