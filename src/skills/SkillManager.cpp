/*
 * Creates the skills, keeps the list of those on the panel, and runs the two-card offer from
 * opening to closing. Awake must come first, since it builds the skills and the offer rotation;
 * Initialize then puts the owned skills on the panel, once. A completed level goes through the
 * checker to ShowOffer and ShowOffers, which fill _offer and set the offer flags; PickCard,
 * ClaimAll and NoThanks end in HideOffer, which resets those flags. Screens are looked up at each
 * use and may be absent, so the flags here decide which presses count.
 */
#include "skills/SkillManager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "core/VornGameManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/TopBarCanvasController.h"
#include "leaderboard/LeaderboardScroller.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Time.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "skills/SkillActiveButtonController.h"
#include "skills/SkillActivePanelController.h"
#include "skills/SkillFillImageComponent.h"
#include "skills/SkillOfferUIController.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

int GameLevel() {
    const GameManager* game = GameManager::TryInstance();
    return game ? game->GetLevel() : 0;
}

const std::vector<SkillOfferFrequencySerializable>* Bands() {
    const LevelTableManager* table = LevelTableManager::TryInstance();
    return table ? &table->GetSkillOfferFrequencies() : nullptr;
}

std::string_view PhaseName(SkillPhase phase) {
    switch (phase) {
        case SkillPhase::Ready:
            return "ready";
        case SkillPhase::Active:
            return "active";
        case SkillPhase::Cooldown:
            return "cooldown";
    }
    return "ready";
}

}  // namespace

template <class T>
T* SkillManager::UiOf() const {
    // Quietly null: a scene without this screen (a headless test of the skills) plays on without it.
    UiManager* ui = GetScene().TryGet<UiManager>();
    return ui ? ui->FindUi<T>() : nullptr;
}

// ---- the offer rhythm -----------------------------------------------------------------------------------

void LevelTableSkillOfferChecker::SetInterval(int level) {
    const std::vector<SkillOfferFrequencySerializable>* bands = Bands();
    if (!bands || bands->empty()) return;
    const int lastFrequency = bands->back().frequency;
    // A band's gameManagerLevel is an exclusive upper bound. With bounds 10 and 30 and a last
    // frequency of 5, level 12 fails 12 < 10 and passes 12 < 30, so the interval becomes 1; level
    // 40 passes neither test and keeps the interval from the call before.
    for (int i = 0; i < static_cast<int>(bands->size()); ++i) {
        if (i == lastFrequency || level < (*bands)[static_cast<std::size_t>(i)].gameManagerLevel) {
            _interval = i;
            return;
        }
    }
}

int LevelTableSkillOfferChecker::Frequency() const {
    const std::vector<SkillOfferFrequencySerializable>* bands = Bands();
    if (!bands || bands->empty()) return 0;
    // The interval is remembered between calls while the table is fetched anew each time; the
    // clamp keeps the index valid if the list is now shorter.
    const int index = std::clamp(_interval, 0, static_cast<int>(bands->size()) - 1);
    return (*bands)[static_cast<std::size_t>(index)].frequency;
}

int LevelTableSkillOfferChecker::GetSkillOfferDistance(int level) {
    SetInterval(level);
    const int frequency = Frequency();
    // A band without a positive frequency would divide by zero: no offer is ever due then.
    if (frequency <= 0) return 0;
    // With frequency 5, level 12 gives 5 - 2 = 3 and level 15 gives 5 - 0 = 5.
    return frequency - (level % frequency);
}

bool LevelTableSkillOfferChecker::ShouldShowSkillOffer(int level) {
    const int distance = GetSkillOfferDistance(level);
    // The distance equals the full frequency just when the level is a multiple of it: with
    // frequency 5, level 15 shows an offer and level 12 (distance 3) does not. The test for a
    // positive distance is needed because without a usable band the distance is 0, which could
    // equal a frequency of 0.
    return distance > 0 && distance == Frequency();
}

// ---- the manager ----------------------------------------------------------------------------------------

void SkillManager::Awake() {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    _remoteEnable = remote.GetRemoteWithKey(RemoteKey::SKILL_ENABLE, true, true);
    _isRewardedEnable = remote.GetRemoteWithKey(RemoteKey::SKILL_REWARDED_ENABLE, true, true);
    _skillOfferController = std::make_unique<SkillOfferController>();
    // The skills are created even when the feature is switched off, so GetSkill and GetStateJson
    // still find each kind. They are handed _squadSkills, which is declared before _skills and is
    // therefore destroyed after them.
    _skills.push_back(std::make_unique<SkillVehicle>(_squadSkills));
    _skills.push_back(std::make_unique<SkillCheerleader>(_squadSkills));
    _skills.push_back(std::make_unique<SkillNewWorker>(_squadSkills));
    _skills.push_back(std::make_unique<SkillIncome>(_squadSkills));
    _skills.push_back(std::make_unique<SkillDiscount>(_squadSkills));
    if (!_remoteEnable) return;
    _datastore.Init();
    // An entry for a skill that is already initialized is skipped, so of two entries for one kind
    // the first counts.
    for (const SkillRemoteSerializable& entry : _datastore.RemoteList())
        if (Skill* skill = GetSkill(entry.Type); skill && !skill->IsInitialized()) skill->Init(entry);
    for (const std::unique_ptr<Skill>& skill : _skills)
        if (!skill->IsInitialized())
            Log::Warning("SkillManager: the skill data has no entry for {}; it is never offered",
                         SkillTypeName(skill->GetSkillType()));
}

void SkillManager::OnEnable() {
    _levelComplete = VornGameManager::OnLevelComplete.Add([this] { OnLevelComplete(); });
    // A new level shows the upgrade panel again; while the offer is up it stays aside.
    _levelStart = VornGameManager::OnLevelStart.Add([this] {
        if (_offerShown) SetOtherUisVisible(false);
    });
}

// The level events are static and their handlers capture this, so they have to be removed here;
// otherwise a later level event would call into a disabled or destroyed manager.
void SkillManager::OnDisable() {
    VornGameManager::OnLevelComplete.Remove(_levelComplete);
    VornGameManager::OnLevelStart.Remove(_levelStart);
}

void SkillManager::Initialize() {
    if (!_remoteEnable || _initialized) return;
    _initialized = true;
    for (const std::unique_ptr<Skill>& skill : _skills) {
        // A negative level means the skill is not owned. Skills without remote data are left out
        // as well, since they were never initialized.
        if (!skill->IsInitialized() || skill->GetLevel() < 0) continue;
        AddSkill(skill.get());
        skill->Resume();
    }
    if (SkillActivePanelController* panel = UiOf<SkillActivePanelController>()) panel->Show();
    OnChanged();
}

Skill* SkillManager::GetSkill(SkillType type) const {
    for (const std::unique_ptr<Skill>& skill : _skills)
        if (skill->GetSkillType() == type) return skill.get();
    return nullptr;
}

// Claim-all needs the remote switch, an AdUtility in place, and its report that the first
// interstitial has been shown; a missing AdUtility counts as not ready.
bool SkillManager::RewardedButtonReady() const {
    const AdUtility* ads = AdUtility::TryInstance();
    return ads && ads->IsLifeTimeFirstInterShowed() && _isRewardedEnable;
}

int SkillManager::GetSkillOfferDistance() {
    return _checker.GetSkillOfferDistance(GameLevel());
}

void SkillManager::OnLevelComplete() {
    if (!_remoteEnable) return;
    if (_checker.ShouldShowSkillOffer(GameLevel())) ShowOffer();
}

void SkillManager::ShowOffer() {
    if (!_remoteEnable) return;
    // The rotation moves on inside this call, so a pair that ShowOffers then refuses is used up
    // all the same.
    const SkillOfferData pair = _skillOfferController->GetCurrentOffers();
    ShowOffers(pair.SkillTypes);
}

void SkillManager::ShowOffers(const std::vector<SkillType>& types) {
    if (!_remoteEnable || types.size() != 2) return;
    Skill* income = GetSkill(SkillType::Income);
    for (std::size_t i = 0; i < 2; ++i) {
        Skill* skill = GetSkill(types[i]);
        // Any card that cannot be offered turns into Income: if Vehicle is past its cap, Vehicle
        // and Discount become Income and Discount. If neither kind can be offered, both cards hold
        // the same Income skill.
        if (!skill || !skill->IsInitialized() || !skill->IsSkillOfferEnable()) skill = income;
        _offer[i] = skill;
    }
    if (!_offer[0] || !_offer[1] || !_offer[0]->IsInitialized()) return;
    _offerType = _datastore.Remote().SkillOfferType;
    _offerShown = true;
    _claimAllShown = _offerType == SkillOfferSystemType::Default && RewardedButtonReady();
    _noThanksShown = false;
    // -1 marks that no "no thanks" deadline is set; offer types other than RewardedOffer keep it,
    // so NoThanks refuses them.
    _noThanksAt = -1;
    if (_offerType == SkillOfferSystemType::RewardedOffer) {
        const float delay =
            RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::NO_THANKS_DELAY, 3, true);
        // The deadline is an absolute time on the unscaled clock, so a changed time scale does not
        // stretch the wait. A negative configured delay counts as 0.
        _noThanksAt = Time::UnscaledTime() + std::max(0.0f, delay);
    }
    SetOtherUisVisible(false);
    if (SkillOfferUIController* screen = UiOf<SkillOfferUIController>()) {
        // The screen wants a remaining delay rather than a point in time, so the deadline is
        // converted back; without one it gets 0.
        const float delay = _noThanksAt >= 0 ? static_cast<float>(_noThanksAt - Time::UnscaledTime()) : 0.0f;
        screen->Show(_offer, _offerType, _claimAllShown, delay);
    }
    Log::Info("SkillManager: skill offer {} or {}", SkillTypeName(_offer[0]->GetSkillType()),
              SkillTypeName(_offer[1]->GetSkillType()));
    OnChanged();
}

void SkillManager::SetOtherUisVisible(bool visible) {
    // The upgrade panel and the top bar fade like screens; the leaderboard strip is shown by its own
    // scroller, so its group only turns it clear and lets presses through while the offer is up.
    const auto screen = [visible](CanvasController* ui) {
        if (!ui) return;
        if (visible)
            ui->Show();
        else
            ui->Hide();
    };
    screen(UiOf<IncrementalCanvasController>());
    screen(UiOf<TopBarCanvasController>());
    if (LeaderboardScroller* board = GetScene().TryGet<LeaderboardScroller>())
        if (CanvasGroup* group = board->GetGameObject().GetComponent<CanvasGroup>()) {
            group->SetAlpha(visible ? 1.0f : 0.0f);
            group->SetBlocksRaycasts(visible);
            group->SetInteractable(visible);
        }
}

// Calling this again for a skill already on the panel does nothing, which lets TakeCard call it on
// every pick. The order of _panel is the order in which skills joined. A null skill, or one whose
// IsActiveSkill is false, never enters the list.
void SkillManager::AddSkill(Skill* skill) {
    if (!skill || !skill->IsActiveSkill() || Contains(skill)) return;
    for (const Skill* shown : _panel)
        if (shown->GetSkillType() == skill->GetSkillType()) return;
    _panel.push_back(skill);
    if (SkillActivePanelController* panel = UiOf<SkillActivePanelController>()) panel->AddSkill(*skill);
    OnChanged();
}

bool SkillManager::Contains(const Skill* skill) const {
    return std::find(_panel.begin(), _panel.end(), skill) != _panel.end();
}

bool SkillManager::PressSkillButton(SkillType type) {
    Skill* skill = GetSkill(type);
    // The button is interactable only while its skill is ready.
    if (!skill || !Contains(skill) || !skill->IsEnabled()) return false;
    skill->CastSkill(false);
    return true;
}

bool SkillManager::PressSkillRewarded(SkillType type) {
    Skill* skill = GetSkill(type);
    if (!skill || !Contains(skill) || skill->Phase() != SkillPhase::Cooldown || !_remoteEnable) return false;
    AdUtility* ads = AdUtility::TryInstance();
    if (!ads) return false;
    // Cheerleader has a reward type of its own; every other kind shares ScooterSkill.
    const RewardType reward =
        type == SkillType::Cheerleader ? RewardType::CheerleaderSkill : RewardType::ScooterSkill;
    ads->DisplayRewarded(reward, nullptr, nullptr, [this, type] {
        // The phase is tested a second time because the cooldown may have run out while the video
        // played; the cast is then dropped. The true returned below means that a video was
        // requested, not that the skill was cast.
        if (Skill* s = GetSkill(type); s && s->Phase() == SkillPhase::Cooldown) s->CastSkill(true);
    });
    return true;
}

// Indexes _offer without a range check: PickCard validates its index first and ClaimAll passes 0
// and 1.
void SkillManager::TakeCard(int index) {
    Skill* skill = _offer[static_cast<std::size_t>(index)];
    if (!skill) return;
    skill->LevelUpSkill();
    skill->CastSkill(false);
    AddSkill(skill);
}

bool SkillManager::PickCard(int index) {
    if (!_offerShown || index < 0 || index > 1) return false;
    auto take = [this, index] {
        // With RewardedOffer this runs as the video's callback, by which time the offer may have
        // been closed another way; the second test keeps a card from being taken after that.
        if (!_offerShown) return;
        TakeCard(index);
        // These pointers stay usable after HideOffer, which resets the flags but leaves _offer
        // alone; the skills belong to _skills. The accepted level reported below is read after
        // TakeCard has levelled the skill up.
        Skill* accepted = _offer[static_cast<std::size_t>(index)];
        Skill* rejected = _offer[static_cast<std::size_t>(1 - index)];
        HideOffer();
        Zentar::Event("skill_offer_result", GameLevel(),
                      Params::New()
                          .Set("accepted_skill_type", SkillTypeName(accepted->GetSkillType()))
                          .Set("accepted_skill_level", std::to_string(accepted->GetLevel()))
                          .Set("rejected_skill_type", SkillTypeName(rejected->GetSkillType()))
                          .Set("rejected_skill_level", std::to_string(rejected->GetLevel())));
    };
    if (_offerType != SkillOfferSystemType::RewardedOffer) {
        take();
        return true;
    }
    AdUtility* ads = AdUtility::TryInstance();
    // Without ads the pick is refused and the offer stays open.
    if (!ads) return false;
    ads->DisplayRewarded(RewardType::SkillOfferRewarded, nullptr, nullptr, take);
    return true;
}

bool SkillManager::ClaimAll() {
    if (!IsClaimAllShown()) return false;
    AdUtility* ads = AdUtility::TryInstance();
    if (!ads) return false;
    ads->DisplayRewarded(RewardType::SkillOffer, nullptr, nullptr, [this] {
        // As in PickCard, the offer may have closed during the video, and then neither card is
        // granted.
        if (!_offerShown) return;
        TakeCard(0);
        TakeCard(1);
        HideOffer();
    });
    return true;
}

bool SkillManager::NoThanks() {
    if (!_offerShown) return false;
    // No timer runs here; the first press after the deadline sets the flag. With an offer opened
    // at 100 s and a delay of 3, a press at 102 s is refused and one at 103 s closes the offer.
    if (!_noThanksShown && _noThanksAt >= 0 && Time::UnscaledTime() >= _noThanksAt) _noThanksShown = true;
    if (!_noThanksShown) return false;
    Zentar::Event("skill_offer_rejected", GameLevel(),
                  Params::New()
                      .Set("rejected_1", SkillTypeName(_offer[0]->GetSkillType()))
                      .Set("rejected_2", SkillTypeName(_offer[1]->GetSkillType())));
    HideOffer();
    return true;
}

void SkillManager::HideOffer() {
    if (SkillOfferUIController* screen = UiOf<SkillOfferUIController>(); screen && _offerShown)
        screen->Hide();
    // The flags are cleared before the other screens return and OnChanged is raised, so listeners
    // already see the offer as closed.
    _offerShown = false;
    _claimAllShown = false;
    _noThanksShown = false;
    _noThanksAt = -1;
    SetOtherUisVisible(true);
    OnChanged();
}

nlohmann::json SkillManager::RingState(const Skill* skill) const {
    const SkillActivePanelController* panel = UiOf<SkillActivePanelController>();
    const SkillActiveButtonController* button = panel ? panel->ButtonOf(*skill) : nullptr;
    if (!button) return nullptr;
    // The active ring wins if both are shown. A button with no ring showing, or a ring without an
    // image, reports null for "shown" and "fill".
    const SkillFillImageComponent* ring = button->IsActiveRingShown()    ? button->ActiveFill()
                                          : button->IsPassiveRingShown() ? button->PassiveFill()
                                                                         : nullptr;
    const Image* image = ring ? ring->FillImage() : nullptr;
    if (!image)
        return nlohmann::json{
            {"shown", nullptr}, {"fill", nullptr}, {"video", button->IsRewardedViewShown()}};
    return {{"shown", button->IsActiveRingShown() ? "duration" : "cooldown"},
            {"fill", std::round(static_cast<double>(image->FillAmount()) * 1000.0) / 1000.0},
            {"video", button->IsRewardedViewShown()}};
}

nlohmann::json SkillManager::GetStateJson() const {
    nlohmann::json skills = nlohmann::json::object();
    for (const std::unique_ptr<Skill>& skill : _skills) {
        const int level = skill->GetLevel();
        skills[std::string(SkillTypeName(skill->GetSkillType()))] = {
            {"owned", level >= 0},
            {"level", level},
            {"onPanel", Contains(skill.get())},
            {"state", PhaseName(skill->Phase())},
            {"remaining", skill->RemainingSeconds()},
            {"ring", RingState(skill.get())},
        };
    }
    nlohmann::json offer = {{"shown", _offerShown}, {"type", SkillOfferSystemTypeName(_offerType)}};
    nlohmann::json pair = nlohmann::json::array();
    // _offer holds nulls before the first offer and the previous pair after one closes, so it is
    // read only while an offer is shown.
    if (_offerShown)
        for (const Skill* skill : _offer) pair.push_back(SkillTypeName(skill->GetSkillType()));
    offer["pair"] = pair;
    offer["claimAll"] = IsClaimAllShown();
    // Repeats the deadline test from NoThanks, because this const method cannot set the flag; it
    // can therefore report true before any press.
    offer["noThanks"] =
        _offerShown && (_noThanksShown || (_noThanksAt >= 0 && Time::UnscaledTime() >= _noThanksAt));
    offer["nextOrder"] = _skillOfferController ? _skillOfferController->GetOrderPref() : 0;
    // The cast is needed because asking for the distance also picks the checker's band anew, which
    // writes its interval.
    offer["levelsToNext"] = const_cast<SkillManager*>(this)->GetSkillOfferDistance();
    return {{"skills", skills}, {"skillOffer", offer}, {"cheerleaders", _squadSkills.CheerleaderCount()}};
}

}  // namespace heave
