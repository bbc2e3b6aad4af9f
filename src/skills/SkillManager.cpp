#include "skills/SkillManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "core/VornGameManager.h"
#include "economy/IncrementalCanvasController.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Time.h"
#include "platform/sdk/Analytics.h"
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

// ---- the offer rhythm -----------------------------------------------------------------------------------

void LevelTableSkillOfferChecker::SetInterval(int level) {
    const std::vector<SkillOfferFrequencySerializable>* bands = Bands();
    if (!bands || bands->empty()) return;
    const int lastFrequency = bands->back().frequency;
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
    const int index = std::clamp(_interval, 0, static_cast<int>(bands->size()) - 1);
    return (*bands)[static_cast<std::size_t>(index)].frequency;
}

int LevelTableSkillOfferChecker::GetSkillOfferDistance(int level) {
    SetInterval(level);
    const int frequency = Frequency();
    // A band without a positive frequency would divide by zero: no offer is ever due then.
    if (frequency <= 0) return 0;
    return frequency - (level % frequency);
}

bool LevelTableSkillOfferChecker::ShouldShowSkillOffer(int level) {
    const int distance = GetSkillOfferDistance(level);
    return distance > 0 && distance == Frequency();
}

// ---- the manager ----------------------------------------------------------------------------------------

void SkillManager::Awake() {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    _remoteEnable = remote.GetRemoteWithKey(RemoteKey::SKILL_ENABLE, true, true);
    _isRewardedEnable = remote.GetRemoteWithKey(RemoteKey::SKILL_REWARDED_ENABLE, true, true);
    _skillOfferController = std::make_unique<SkillOfferController>();
    _skills.push_back(std::make_unique<SkillVehicle>(_squadSkills));
    _skills.push_back(std::make_unique<SkillCheerleader>(_squadSkills));
    _skills.push_back(std::make_unique<SkillNewWorker>(_squadSkills));
    _skills.push_back(std::make_unique<SkillIncome>(_squadSkills));
    _skills.push_back(std::make_unique<SkillDiscount>(_squadSkills));
    if (!_remoteEnable) return;
    _datastore.Init();
    for (const SkillRemoteSerializable& entry : _datastore.RemoteList())
        if (Skill* skill = GetSkill(entry.Type); skill && !skill->IsInitialized()) skill->Init(entry);
    for (const std::unique_ptr<Skill>& skill : _skills)
        if (!skill->IsInitialized())
            Log::Warning("SkillManager: the skill data has no entry for {}; it is never offered",
                         SkillTypeName(skill->GetSkillType()));
}

void SkillManager::OnEnable() {
    _levelComplete = VornGameManager::OnLevelComplete.Add([this] { OnLevelComplete(); });
}

void SkillManager::OnDisable() {
    VornGameManager::OnLevelComplete.Remove(_levelComplete);
}

void SkillManager::Initialize() {
    if (!_remoteEnable || _initialized) return;
    _initialized = true;
    for (const std::unique_ptr<Skill>& skill : _skills) {
        if (!skill->IsInitialized() || skill->GetLevel() < 0) continue;
        AddSkill(skill.get());
        skill->Resume();
    }
    OnChanged();
}

Skill* SkillManager::GetSkill(SkillType type) const {
    for (const std::unique_ptr<Skill>& skill : _skills)
        if (skill->GetSkillType() == type) return skill.get();
    return nullptr;
}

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
    const SkillOfferData pair = _skillOfferController->GetCurrentOffers();
    ShowOffers(pair.SkillTypes);
}

void SkillManager::ShowOffers(const std::vector<SkillType>& types) {
    if (!_remoteEnable || types.size() != 2) return;
    Skill* income = GetSkill(SkillType::Income);
    for (std::size_t i = 0; i < 2; ++i) {
        Skill* skill = GetSkill(types[i]);
        if (!skill || !skill->IsInitialized() || !skill->IsSkillOfferEnable()) skill = income;
        _offer[i] = skill;
    }
    if (!_offer[0] || !_offer[1] || !_offer[0]->IsInitialized()) return;
    _offerType = _datastore.Remote().SkillOfferType;
    _offerShown = true;
    _claimAllShown = _offerType == SkillOfferSystemType::Default && RewardedButtonReady();
    _noThanksShown = false;
    _noThanksAt = -1;
    if (_offerType == SkillOfferSystemType::RewardedOffer) {
        const float delay =
            RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::NO_THANKS_DELAY, 3, true);
        _noThanksAt = Time::UnscaledTime() + std::max(0.0f, delay);
    }
    SetOtherUisVisible(false);
    Log::Info("SkillManager: skill offer {} or {}", SkillTypeName(_offer[0]->GetSkillType()),
              SkillTypeName(_offer[1]->GetSkillType()));
    OnChanged();
}

void SkillManager::SetOtherUisVisible(bool visible) {
    UiManager* ui = UiManager::TryInstance();
    IncrementalCanvasController* panel = ui ? ui->GetUi<IncrementalCanvasController>() : nullptr;
    if (!panel) return;
    if (visible)
        panel->Show();
    else
        panel->Hide();
}

void SkillManager::AddSkill(Skill* skill) {
    if (!skill || !skill->IsActiveSkill() || Contains(skill)) return;
    for (const Skill* shown : _panel)
        if (shown->GetSkillType() == skill->GetSkillType()) return;
    _panel.push_back(skill);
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
    const RewardType reward =
        type == SkillType::Cheerleader ? RewardType::CheerleaderSkill : RewardType::ScooterSkill;
    ads->DisplayRewarded(reward, nullptr, nullptr, [this, type] {
        if (Skill* s = GetSkill(type); s && s->Phase() == SkillPhase::Cooldown) s->CastSkill(true);
    });
    return true;
}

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
        if (!_offerShown) return;
        TakeCard(index);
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
    if (!ads) return false;
    ads->DisplayRewarded(RewardType::SkillOfferRewarded, nullptr, nullptr, take);
    return true;
}

bool SkillManager::ClaimAll() {
    if (!IsClaimAllShown()) return false;
    AdUtility* ads = AdUtility::TryInstance();
    if (!ads) return false;
    ads->DisplayRewarded(RewardType::SkillOffer, nullptr, nullptr, [this] {
        if (!_offerShown) return;
        TakeCard(0);
        TakeCard(1);
        HideOffer();
    });
    return true;
}

bool SkillManager::NoThanks() {
    if (!_offerShown) return false;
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
    _offerShown = false;
    _claimAllShown = false;
    _noThanksShown = false;
    _noThanksAt = -1;
    SetOtherUisVisible(true);
    OnChanged();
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
        };
    }
    nlohmann::json offer = {{"shown", _offerShown}, {"type", SkillOfferSystemTypeName(_offerType)}};
    nlohmann::json pair = nlohmann::json::array();
    if (_offerShown)
        for (const Skill* skill : _offer) pair.push_back(SkillTypeName(skill->GetSkillType()));
    offer["pair"] = pair;
    offer["claimAll"] = IsClaimAllShown();
    offer["noThanks"] =
        _offerShown && (_noThanksShown || (_noThanksAt >= 0 && Time::UnscaledTime() >= _noThanksAt));
    offer["nextOrder"] = _skillOfferController ? _skillOfferController->GetOrderPref() : 0;
    offer["levelsToNext"] = const_cast<SkillManager*>(this)->GetSkillOfferDistance();
    return {{"skills", skills}, {"skillOffer", offer}, {"cheerleaders", _squadSkills.CheerleaderCount()}};
}

}  // namespace heave
