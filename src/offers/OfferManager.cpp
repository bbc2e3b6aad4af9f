/*
 * Runs the cycle of timed offers, switches their boosts on and off, and holds back the new-league
 * screen while another offer is open. Initialize reads the remote cycle and, once the first
 * interstitial has been shown, places one clock task per offer. A task that fires hands its offer
 * to the popup, and the last one schedules the next cycle. `_orderedOfferList` is the cycle in its
 * current order and `_offerSchedule` the part still to come; the state JSON reads the latter to
 * name the next offer.
 */
#include "offers/OfferManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "core/DataManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "core/SpriteStoreSO.h"
#include "input/TapManager.h"
#include "offers/NewLeagueOfferController.h"
#include "offers/OfferSideUIController.h"
#include "offers/OfferUIController.h"
#include "platform/base/Random.h"
#include "platform/scene/GameObject.h"
#include "race/SquadController.h"
#include "race/SquadUpgradeController.h"
#include "skills/SkillManager.h"
#include "skills/TimeManager.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

// Looked up afresh on each call; null means there is nothing to show on, and the callers then skip
// the offer.
OfferUIController* Popup() {
    UiManager* ui = UiManager::TryInstance();
    return ui ? ui->GetUi<OfferUIController>() : nullptr;
}

bool SkillOfferShown() {
    const SkillManager* skills = SkillManager::TryInstance();
    return skills && skills->IsOfferShown();
}

}  // namespace

// ---- the record helpers ---------------------------------------------------------------------------------

std::string_view OfferTypeName(const OfferData& offer) {
    // The numbers follow the order of the alternatives in the OfferData variant, so reordering
    // them there would mislabel offers without a compile error.
    switch (offer.index()) {
        case 0:
            return "SpeedOfferData";
        case 1:
            return "IncomeOfferData";
        case 2:
            return "AutoTapOfferData";
        default:
            return "CharacterOfferData";
    }
}

// Tied to the variant's order like OfferTypeName; a fifth alternative would come out as "worker"
// until it gets a case of its own.
std::string_view OfferKindName(const OfferData& offer) {
    switch (offer.index()) {
        case 0:
            return "speed";
        case 1:
            return "income";
        case 2:
            return "autoTap";
        default:
            return "worker";
    }
}

float OfferDuration(const OfferData& offer) {
    if (const auto* speed = std::get_if<SpeedOfferData>(&offer)) return speed->Duration;
    if (const auto* income = std::get_if<IncomeOfferData>(&offer)) return income->Duration;
    if (const auto* autoTap = std::get_if<AutoTapOfferData>(&offer)) return autoTap->Duration;
    return 0;
}

float OfferEffect(const OfferData& offer) {
    if (const auto* speed = std::get_if<SpeedOfferData>(&offer)) return speed->Effect;
    if (const auto* income = std::get_if<IncomeOfferData>(&offer)) return income->Effect;
    return 0;
}

// ---- the new-league hand-off ----------------------------------------------------------------------------

void OfferManager::ShowNewLeague(const NewLeagueAchievedUIData& data) {
    // A league change that brings no money shows no screen at all.
    if (!(data.Money > 0)) return;
    StartCoroutine(NewLeagueWhenFree(data));
}

// `data` is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
Routine OfferManager::NewLeagueWhenFree(NewLeagueAchievedUIData data) {
    // Never stacked on another offer: the screen waits for the popup and the skill offer to close.
    for (;;) {
        // The popup is looked up again on each round, and a missing one counts as closed. Polling
        // in real time keeps the wait independent of the game's time scale.
        const OfferUIController* popup = Popup();
        if (!(popup && popup->IsOpen()) && !SkillOfferShown()) break;
        co_await WaitForSecondsRealtime(0.5);
    }
    UiManager* ui = UiManager::TryInstance();
    NewLeagueOfferController* screen = ui ? ui->GetUi<NewLeagueOfferController>() : nullptr;
    if (!screen) co_return;
    data.CarSprite = SpriteStoreSO::Instance().GetSprite(data.CarSprite);  // the key to its picture
    screen->Show(data);
}

// ---- the manager ----------------------------------------------------------------------------------------

void OfferManager::Awake() {
    // Read here as well as in Initialize, so ShouldShow has the remote flag before the start-up
    // runs.
    _isRemoteEnable =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::REWARDED_OFFERS_ENABLE, true, true);
}

void OfferManager::Initialize() {
    _isRemoteEnable =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::REWARDED_OFFERS_ENABLE, true, true);
    // Has to come before the scheduling below, which needs the list as well as the gap and seed
    // this call stores.
    _orderedOfferList = ReadOfferData();
    // Boosts paid for before the last close run on; once per scene, as the restart after the last level
    // runs the start-up again while they still run.
    if (!_initialized)
        if (OfferUIController* popup = Popup()) popup->RestoreBoosts();
    _initialized = true;
    const AdUtility* ads = AdUtility::TryInstance();
    // Before the first interstitial nothing is scheduled here. With `false` the cycle starts at
    // NEXT_CYCLE_START instead of the remote first-offer time.
    if (ads && ads->IsLifeTimeFirstInterShowed()) ScheduleTimeOffers(false);
}

// Turns the remote order into records and keeps the whole configuration in `_remoteOfferData` for
// Schedule. An OfferOrder of 2, 1, 5, 3 gives income, speed, auto tap: the 5 is dropped and leaves
// no empty slot.
std::vector<OfferData> OfferManager::ReadOfferData() {
    _remoteOfferData = DataManager::InitSerializable<RemoteOfferConfig>(RemoteKey::OFFER_DATA_JSON, "");
    const std::vector<OfferData> base = {_remoteOfferData.SpeedOffer, _remoteOfferData.IncomeOffer,
                                         _remoteOfferData.AutoTapOfferData};
    std::vector<OfferData> cycle;
    for (int n : _remoteOfferData.OfferOrder)
        if (n >= 1 && n <= 3) cycle.push_back(base[static_cast<std::size_t>(n - 1)]);
    return cycle;
}

void OfferManager::ScheduleTimeOffers(bool isFirstTime) {
    if (!_isRemoteEnable) return;
    const float first =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::FIRST_OFFER_DISPLAY_TIME, 10.0f, true);
    // The cast drops the fraction, so a remote time of 10.9 starts the cycle at 10.
    Schedule(isFirstTime ? static_cast<int>(first) : NEXT_CYCLE_START);
}

// Replaces whatever is still pending with a full new cycle. With start 10, a gap of 60 and three
// offers the tasks get the periods 10, 70 and 130.
void OfferManager::Schedule(int start) {
    _logger.Log("ScheduleTimeOffers");
    // Must come before the clear: the list is the record of which tasks to take off the clock, and
    // emptying it first would leave the old ones to fire.
    ResetTimeOffers();
    _offerSchedule.clear();
    if (_remoteOfferData.RandomSeed != -1) Shuffle(_orderedOfferList);
    TimeManager* clock = TimeManager::TryInstance();
    if (!clock) return;
    const int gap = _remoteOfferData.OfferCooldownDuration;
    for (int i = 0; i < static_cast<int>(_orderedOfferList.size()); ++i) {
        auto task = std::make_shared<TimeTask>();
        // The absolute value keeps the period from going negative under a negative gap: start 10
        // and gap −30 give 10, 20 and 50.
        task->period = static_cast<int>(std::fabs(static_cast<double>(start) + static_cast<double>(i) * gap));
        task->name = "OfferManager.OnTimeOfferShown";
        // The task carries its own copy, since the list may be reshuffled or read anew before it
        // fires.
        const OfferData offer = _orderedOfferList[static_cast<std::size_t>(i)];
        // A raw pointer, used just for comparison. Capturing the shared pointer in the task's own
        // callback would make the task own itself, and it would never be freed.
        const TimeTask* identity = task.get();
        task->onTrigger = [this, identity, offer, i] {
            // The entry goes before the offer is shown, because showing the last offer calls
            // Schedule, which would otherwise find the firing task among those to remove. It also
            // keeps a fired offer from being reported as the next one.
            std::erase_if(_offerSchedule,
                          [identity](const Scheduled& s) { return s.Task.get() == identity; });
            OnTimeOfferShown(offer, i);
        };
        _offerSchedule.push_back({task, offer, i});
        clock->AddTimeTask(task);
    }
    OnChanged();
}

// Takes the tasks off the clock but leaves `_offerSchedule` as it is; Schedule clears it straight
// after.
void OfferManager::ResetTimeOffers() {
    TimeManager* clock = TimeManager::TryInstance();
    for (const Scheduled& scheduled : _offerSchedule)
        if (clock) clock->RemoveTimeTask(scheduled.Task.get());
}

// Shuffles in place, then keeps a new cycle from opening with the offer that closed the one
// before.
void OfferManager::Shuffle(std::vector<OfferData>& list) {
    if (list.empty()) return;
    // Copied before the swaps move it. On a reshuffle this is the offer that ended the previous
    // cycle.
    const OfferData last = list.back();
    // Works from the back: each round draws one of the first k slots and fixes it at k − 1, so
    // with three offers slot 2 is settled first, then slot 1.
    for (int k = static_cast<int>(list.size()); k >= 2; --k) {
        const int j = Random::Range(0, k);
        std::swap(list[static_cast<std::size_t>(k - 1)], list[static_cast<std::size_t>(j)]);
    }
    // Guards the access to `list[1]` below; for a single entry the loop above has not run either.
    if (list.size() < 2) {
        _logger.LogWarning("Shuffle: a cycle of one offer keeps its order");
        return;
    }
    // Records compare by kind and values: the same record twice in the cycle is one offer.
    const auto same = [](const OfferData& a, const OfferData& b) {
        return a.index() == b.index() && OfferDuration(a) == OfferDuration(b) &&
               OfferEffect(a) == OfferEffect(b);
    };
    // After a cycle ending in auto tap, a shuffle to auto tap, income, speed becomes income, auto
    // tap, speed. If the first two entries are equal, the swap changes nothing and the repeat
    // stands.
    if (same(list[0], last)) std::swap(list[0], list[1]);
}

// `position` is the offer's slot and decides whether the cycle is over, while `first` is the
// earliest slot of the same kind and goes to the log alone. In a cycle of speed, income, speed the
// last offer logs 0 but still ends the cycle as slot 2.
void OfferManager::OnTimeOfferShown(const OfferData& offer, int position) {
    int first = position;
    for (int i = 0; i < static_cast<int>(_orderedOfferList.size()); ++i)
        if (_orderedOfferList[static_cast<std::size_t>(i)].index() == offer.index()) {
            first = i;
            break;
        }
    _logger.Log(fmt::format("[TIME_OFFER] {}:{}", OfferTypeName(offer), first));
    if (const auto* income = std::get_if<IncomeOfferData>(&offer))
        ShowIncomeOffer(*income);
    else if (const auto* speed = std::get_if<SpeedOfferData>(&offer))
        ShowSpeedOffer(*speed);
    else if (const auto* autoTap = std::get_if<AutoTapOfferData>(&offer))
        ShowAutoTapOffer(*autoTap);
    // Schedule raises OnChanged itself once the new tasks are placed, so just the other branch
    // raises it here. With the remote flag off the cycles stop after this offer.
    if (position == static_cast<int>(_orderedOfferList.size()) - 1) {
        // The next cycle keeps the cycle's own rhythm: its first offer comes one gap after the last.
        if (_isRemoteEnable) Schedule(std::max(NEXT_CYCLE_START, _remoteOfferData.OfferCooldownDuration));
    } else {
        OnChanged();
    }
}

void OfferManager::ShowIncomeOffer(const IncomeOfferData& offer) {
    // Without a popup the offer is passed over, and the cycle goes on as if it had been shown.
    if (OfferUIController* popup = Popup()) popup->Show(offer, nullptr);
}

void OfferManager::ShowSpeedOffer(const SpeedOfferData& offer) {
    if (OfferUIController* popup = Popup()) popup->Show(offer, nullptr);
}

void OfferManager::ShowAutoTapOffer(const AutoTapOfferData& offer) {
    if (OfferUIController* popup = Popup()) popup->Show(offer, nullptr);
}

bool OfferManager::ShouldShow() const {
    const AdUtility* ads = AdUtility::TryInstance();
    // A missing AdUtility counts as no interstitial shown yet, so offers stay off.
    const bool firstInter = ads && ads->IsLifeTimeFirstInterShowed();
    _logger.Log(fmt::format("Should show: firstinter={} remote={}", firstInter, _isRemoteEnable));
    return firstInter && _isRemoteEnable;
}

void OfferManager::ShowCharacterOffer(const CharacterOfferData& offer) {
    const float delay =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::CHARACTER_OFFER_DELAY, 2.0f, true);
    StartCoroutine(CharacterOfferLater(offer, delay));
}

Routine OfferManager::CharacterOfferLater(CharacterOfferData offer, float delay) {
    // A negative remote delay is treated as none. The popup is looked up after the wait, so one
    // that appears in the meantime is found.
    co_await WaitForSecondsRealtime(std::max(0.0f, delay));
    if (OfferUIController* popup = Popup()) popup->Show(offer, nullptr);
}

// Null at any link of the chain, including a current character that is not a squad, gives null,
// and the boosters then change nothing.
SquadUpgradeController* OfferManager::PlayerUpgrades() const {
    const CharacterManager* characters = GetScene().TryGet<CharacterManager>();
    const SquadController* squad = characters ? characters->CurrentCharacterAs<SquadController>() : nullptr;
    return squad ? squad->GetSquadUpgradeController() : nullptr;
}

// Switching off adds the negated effect, so each activation needs one deactivation with the same
// record: +0.5 is undone by −0.5, and a different Effect would leave a remainder on the squad.
void OfferManager::ActivateSpeedBooster(bool state, const SpeedOfferData& offer) {
    const float d = state ? offer.Effect : -offer.Effect;
    if (SquadUpgradeController* upgrades = PlayerUpgrades()) {
        upgrades->AddBonusPower(d, true);
    }
    _logger.LogWarning(state ? "SPEED ACTIVATED" : "SPEED DEACTIVATED");
}

// Follows the same pairing rule as the speed booster, on the income bonus.
void OfferManager::ActivateIncomeBooster(bool state, const IncomeOfferData& offer) {
    const float d = state ? offer.Effect : -offer.Effect;
    if (SquadUpgradeController* upgrades = PlayerUpgrades()) {
        upgrades->AddBonusIncome(d);
    }
    _logger.LogWarning(state ? "INCOME ACTIVATED" : "INCOME DEACTIVATED");
}

void OfferManager::ActivateAutoTap(bool state) {
    // Counts the running boosts, so overlapping ones do not cut each other off: two on and one off
    // leaves 1, and auto tap stays enabled. The floor at 0 keeps a stray deactivation from
    // cancelling out the next activation. The count changes before the TapManager check, so it
    // stays right without one.
    _autoTapBoosts = std::max(0, _autoTapBoosts + (state ? 1 : -1));
    TapManager* taps = TapManager::TryInstance();
    if (!taps) return;
    if (_autoTapBoosts > 0)
        taps->EnableAutoTap();
    else
        taps->DisableAutoTap();
}

// Takes a snapshot of the offers and the new-league screen without changing either. Managers or
// screens that are absent show up as null, false or an empty list, so the keys at the top stay the
// same.
nlohmann::json OfferManager::GetStateJson() const {
    const AdUtility* ads = GetScene().TryGet<AdUtility>();
    const TimeManager* clock = GetScene().TryGet<TimeManager>();
    const double now = clock ? clock->GetTotalSeconds() : 0;
    nlohmann::json offers = {
        {"enabled", _isRemoteEnable},
        {"waitingForFirstInterstitial", !(ads && ads->IsLifeTimeFirstInterShowed())},
    };
    nlohmann::json next = nullptr;
    // Searches for the earliest trigger time instead of trusting the list's order. With tasks at
    // 70 and 130 and the clock at 50, the result is at 70, in 20; an overdue task reports 0. With
    // nothing pending `next` stays null.
    for (const Scheduled& scheduled : _offerSchedule)
        if (next.is_null() || scheduled.Task->triggerTime < next["at"].get<double>())
            next = {{"kind", OfferKindName(scheduled.Offer)},
                    {"at", scheduled.Task->triggerTime},
                    {"in", std::max(0.0, scheduled.Task->triggerTime - now)}};
    offers["next"] = next;
    const auto describe = [](const OfferData& offer) {
        nlohmann::json j = {{"kind", OfferKindName(offer)}};
        if (const auto* worker = std::get_if<CharacterOfferData>(&offer))
            j["characterLevel"] = worker->CharacterLevel;
        else
            j["duration"] = OfferDuration(offer);
        // Indexes 0 and 1 are speed and income, the two kinds with an effect; this too depends on
        // the variant's order.
        if (offer.index() <= 1) j["effect"] = OfferEffect(offer);
        return j;
    };
    UiManager* ui = GetScene().TryGet<UiManager>();
    const OfferUIController* popup = ui ? ui->GetUi<OfferUIController>() : nullptr;
    // The null is wrapped as json because both arms of the conditional need a common type.
    offers["popup"] = popup && popup->IsOpen() && popup->CurrentOffer() ? describe(*popup->CurrentOffer())
                                                                        : nlohmann::json(nullptr);
    offers["waiting"] =
        popup && popup->WaitingOffer() ? describe(*popup->WaitingOffer()) : nlohmann::json(nullptr);
    nlohmann::json boosts = nlohmann::json::array();
    if (popup)
        for (const OfferUIController::RunningBoost& boost : popup->Boosts()) {
            nlohmann::json b = describe(boost.Offer);
            b["remaining"] = OfferUIController::Remaining(boost);
            boosts.push_back(b);
        }
    offers["boosts"] = boosts;
    OfferSideUIController* side = ui ? ui->GetUi<OfferSideUIController>() : nullptr;
    nlohmann::json bar = nullptr;
    if (side) {
        bar = {{"enabled", side->IsRemoteEnable()}, {"shown", side->IsShown()}};
        nlohmann::json buttons = nlohmann::json::array();
        const OfferButtonPref& pref = side->Pref();
        // Pairs each record with whether it is present and lifts it into OfferData, so `describe`
        // and ButtonFor can take it. The order here is the order of the buttons in the output.
        const std::pair<bool, OfferData> kinds[] = {
            {!pref.AutoTapOfferData.isNull, pref.AutoTapOfferData},
            {!pref.IncomeOfferData.isNull, pref.IncomeOfferData},
            {!pref.CharacterOfferData.isNull, pref.CharacterOfferData},
            {!pref.SpeedOfferData.isNull, pref.SpeedOfferData}};
        for (const auto& [present, offer] : kinds) {
            if (!present) continue;
            nlohmann::json b = describe(offer);
            const OfferSideButtonController* button = side->ButtonFor(offer);
            // Ready needs the button, its marker and an active marker; a stored offer without a
            // button still gets its entry, with false here and a null ring.
            b["ready"] = button && button->ReadyMarker() && button->ReadyMarker()->ActiveSelf();
            b["ring"] =
                button && button->RingShown() ? nlohmann::json(button->RingFill()) : nlohmann::json(nullptr);
            buttons.push_back(b);
        }
        bar["buttons"] = buttons;
    }
    offers["sideBar"] = bar;
    const NewLeagueOfferController* league = ui ? ui->GetUi<NewLeagueOfferController>() : nullptr;
    nlohmann::json newLeague = {{"shown", league && league->IsOpen()}};
    // The screen keeps its last data after closing, so money, league and title are reported just
    // while it is open and are null otherwise.
    newLeague["money"] =
        league && league->IsOpen() ? nlohmann::json(league->Data().Money) : nlohmann::json(nullptr);
    newLeague["league"] =
        league && league->IsOpen() ? nlohmann::json(league->Data().League) : nlohmann::json(nullptr);
    newLeague["title"] = league && league->IsOpen()
                             ? nlohmann::json(league->LeagueTitle(league->Data().League))
                             : nlohmann::json(nullptr);
    return {{"offers", offers}, {"newLeague", newLeague}};
}

}  // namespace heave
