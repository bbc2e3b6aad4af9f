/*
 * Keeps one upgrade button in step with the model and the wallet, and turns a click into a
 * purchase or a rewarded ad. Awake finds the parts by name and installs the click listener;
 * SetButton then recomputes level, price, discount and look, in that order. UpdateButton chooses
 * _viewType, which OnClickAction later reads to pick between TryUpgrade and PlayRewarded. Both
 * paths raise the level in the model, and the refresh that follows brings the button up to date.
 * The cached texts and the look fields carry state from one refresh to the next.
 */
#include "economy/IncrementalButtonSetter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalButtonModeManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/NumberConverter.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/DiscountComponent.h"
#include "ui/TutorialUiController.h"
#include "ui/UiManager.h"

namespace heave {

namespace {

// An empty name gives null, so a template can leave a part out by naming it "".
GameObject* SelfOrDescendant(GameObject& object, const std::string& name) {
    return name.empty() ? nullptr : object.FindSelfOrChild(name);
}

// A price a discount took down to nothing reads as what it is, not as "0".
std::string FormatPrice(double amount) {
    return amount <= 0 ? IncrementalButtonSetter::FREE_PRICE_TEXT
                       : NumberConverter::ConvertToKMB_Format(amount);
}

}  // namespace

std::string_view IncrementalButtonSetter::RewardTypeName(DataType type) {
    return DataTypeName(type);
}

// --- Set-up ---

void IncrementalButtonSetter::Configure(const nlohmann::json& data) {
    // The range is tested on the wide integer before the narrowing to int; otherwise 4294967297
    // could shrink to 1 and pass as a valid type.
    if (auto it = data.find("dataType"); it != data.end()) {
        std::optional<DataType> type;
        if (it->is_string())
            type = ParseDataType(it->get<std::string>());
        else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 3)
            type = static_cast<DataType>(it->get<int>());
        if (type)
            m_dataType = *type;
        else
            Log::Warning("IncrementalButtonSetter on '{}': \"dataType\" {} names no upgrade; it sells Income",
                         GetGameObject().Name(), it->dump());
    }
    const std::pair<const char*, std::string*> names[] = {
        {"passiveView", &m_passiveViewName},     {"rewardedView", &m_rewardedViewName},
        {"moneyText", &m_moneyTextName},         {"rewardedText", &m_rewardedTextName},
        {"discountGroup", &m_discountGroupName}, {"levelText", &m_levelTextName},
    };
    for (const auto& [key, target] : names) {
        auto it = data.find(key);
        // An absent key keeps the default name set in the class.
        if (it == data.end()) continue;
        if (it->is_string())
            *target = it->get<std::string>();
        else
            Log::Warning("IncrementalButtonSetter on '{}': \"{}\" is not an object name; ignored",
                         GetGameObject().Name(), key);
    }
}

void IncrementalButtonSetter::Awake() {
    FetchParts();
    const float delay = RemoteConfigUtility::GetInstance().GetRemoteWithKey(
        RemoteKey::REWARDED_BUTTON_DELAY_VALUE, DEFAULT_REWARDED_DELAY, true);
    // A negative, infinite or NaN value cannot be waited for, so it falls back to the default of
    // one second.
    if (std::isfinite(delay) && delay >= 0) {
        _rewardedDelay = delay;
    } else {
        Log::Warning("IncrementalButtonSetter: the rewarded delay {} is no duration; using {}", delay,
                     DEFAULT_REWARDED_DELAY);
        _rewardedDelay = DEFAULT_REWARDED_DELAY;
    }
    // A click routes even before the first refresh.
    ReplaceClickListener();
}

// A button can be refreshed by the panel before it has woken (its object was inactive at creation).
void IncrementalButtonSetter::FetchParts() {
    // The button is looked up again on every call while it is null, unlike the other parts, which
    // are searched for once.
    if (!_button) _button = GetComponent<Button>();
    if (m_partsFetched) return;
    // Set before the search, so a part that is missing stays missing and its warning is logged
    // once rather than at every refresh.
    m_partsFetched = true;
    GameObject& self = GetGameObject();
    auto textOf = [&](const std::string& name) -> Text* {
        GameObject* holder = SelfOrDescendant(self, name);
        return holder ? holder->GetComponent<Text>() : nullptr;
    };
    m_passiveView = SelfOrDescendant(self, m_passiveViewName);
    m_rewardedView = SelfOrDescendant(self, m_rewardedViewName);
    m_discountGroup = SelfOrDescendant(self, m_discountGroupName);
    m_moneyText = textOf(m_moneyTextName);
    m_rewardedText = textOf(m_rewardedTextName);
    m_levelText = textOf(m_levelTextName);
    if (!_button)
        Log::Warning("IncrementalButtonSetter on '{}' has no Button; it cannot be clicked", self.Name());
    if (!m_moneyText)
        Log::Warning("IncrementalButtonSetter on '{}': no price text '{}'", self.Name(), m_moneyTextName);
}

void IncrementalButtonSetter::OnEnable() {
    // Add and Remove must stay paired with the same methods. A disabled button neither refreshes
    // on an upgrade nor acts on a click.
    IncrementalManager::OnUpgrade.Add(this, &IncrementalButtonSetter::SetButton);
    OnClick.Add(this, &IncrementalButtonSetter::OnClickAction);
}

void IncrementalButtonSetter::OnDisable() {
    IncrementalManager::OnUpgrade.Remove(this, &IncrementalButtonSetter::SetButton);
    OnClick.Remove(this, &IncrementalButtonSetter::OnClickAction);
}

// --- Refresh ---

// One straight sequence: each step reads what the previous ones set, and two of them end the refresh.
void IncrementalButtonSetter::SetButton(DataType /*type*/) {
    FetchParts();
    IncrementalManager* incremental = IncrementalManager::Instance();
    if (!incremental) return;

    const IncrementalData* data = incremental->GetData(m_dataType);
    _times = data ? data->times : 0;
    _activeLevel = incremental->GetLevel(m_dataType);
    // Widened before the addition, so the largest int level cannot overflow.
    const long long shownLevel = static_cast<long long>(_activeLevel) + 1;
    // Refreshes follow every payment; the texts are formatted again only when their numbers change.
    if (shownLevel != m_levelTextOf) {
        m_levelTextOf = shownLevel;
        m_levelTextCache = fmt::format(fmt::runtime(LEVEL_TEXT_FORMAT), shownLevel);
    }
    SetText(m_levelText.Get(), m_levelTextCache);

    const std::int64_t cost = incremental->GetCurrentCost(m_dataType);
    const std::int64_t baseCost = incremental->GetCurrentBaseCost(m_dataType);
    // Must come before CanPay, which tests the wallet against _cost.
    _cost.ChangeCost(cost);
    // The test for an empty cache covers a first price of 0: m_priceTextOf also starts at 0, so
    // comparing numbers alone would leave the label blank instead of showing the free text.
    if (cost != m_priceTextOf || m_priceTextCache.empty()) {
        m_priceTextOf = cost;
        m_priceTextCache = FormatPrice(cost);
    }
    SetText(m_moneyText.Get(), m_priceTextCache);
    ShowDiscount(cost, baseCost);

    const bool canBuy = CanPay();

    if (m_dataType == DataType::Merge) {
        if (!IsMergeExist()) {
            // The refresh ends here, so _passive and _viewType keep their earlier values while the
            // button is hidden.
            SetShown(&GetGameObject(), false);
            return;
        }
        if (canBuy) ShowFirstTimeTutorial(IS_FIRST_MERGE_PREF, DataType::Merge);
        SetShown(&GetGameObject(), true);
    }
    // Cleared on each refresh that gets this far; ApplyFullSquadLook sets it again if the squad is
    // still full.
    _squadFull = false;
    if (m_dataType == DataType::NewWorker && ApplyFullSquadLook()) return;

    _passive = !canBuy;
    SetShown(m_passiveView.Get(), _passive);
    UpdateButton(canBuy);

    if (canBuy && m_dataType == DataType::NewWorker)
        ShowFirstTimeTutorial(IS_FIRST_WORKER_PREF, DataType::NewWorker);
    ReplaceClickListener();
}

DiscountComponent* IncrementalButtonSetter::Discount() const {
    GameObject* group = m_discountGroup.Get();
    return group ? group->GetComponent<DiscountComponent>() : nullptr;
}

void IncrementalButtonSetter::ShowDiscount(std::int64_t cost, std::int64_t baseCost) {
    GameObject* group = m_discountGroup.Get();
    DiscountComponent* discount = Discount();
    // With a cost of 80 and a base cost of 100 the discount group replaces the plain price; with
    // 100 and 100 the plain price returns. Without a DiscountComponent the plain price stays, even
    // when the cost is reduced.
    const bool discounted = cost < baseCost && discount;
    if (discounted) {
        SetShown(group, true);
        discount->SetMoneyText(cost, baseCost);
    } else {
        SetShown(group, false);
    }
    if (Text* price = m_moneyText.Get()) SetShown(&price->GetGameObject(), !discounted);
}

// Changes nothing while there is room for another worker. Otherwise it sets the whole look itself,
// because SetButton returns straight after it and skips UpdateButton.
bool IncrementalButtonSetter::ApplyFullSquadLook() {
    if (PlayerSpawnEnable()) return false;
    RewardedVisibility(false);
    SetShown(m_discountGroup.Get(), false);
    if (Text* price = m_moneyText.Get()) {
        SetShown(&price->GetGameObject(), true);
        // Bypasses the price cache. The next ordinary refresh still restores the price, because
        // SetText compares with what the label shows and not with the cache.
        price->SetText(MERGE_CHARACTER_TEXT);
    }
    _squadFull = true;
    _passive = true;
    SetShown(m_passiveView.Get(), true);
    return true;
}

void IncrementalButtonSetter::UpdateButton(bool canBuy) {
    const bool rewardedMode = IncrementalButtonModeManager::IsUpgradeRewarded(m_dataType, AdsAllowRewarded());
    // From now on the rewarded look may appear whenever the price is out of reach. Written only when it
    // changes: refreshes follow every payment of income.
    const char* key = IncrementalButtonModeManager::RewardedModeKey(m_dataType);
    // The stored flag is checked as well, because rewardedMode is also false when the flag is 1
    // but the ads do not allow the look.
    if (canBuy && !rewardedMode && key && PlayerPrefs::GetInt(key, 0) != 1)
        IncrementalButtonModeManager::UpdateRewardedMode(1, m_dataType);

    DiscountComponent* discount = Discount();
    if (canBuy) {
        RewardedVisibility(false);
        if (discount) discount->SetButtonActive(true);
        // Dropping the flag means a full wait is needed again the next time the price is out of
        // reach.
        _isRewarded = false;
        _viewType = View::Enough;
    } else if (rewardedMode) {
        // The coroutine only sets _isRewarded and does not touch the look. The badge appears at
        // the first refresh that runs after a wait has finished with the price still out of reach.
        if (IsActiveAndEnabled()) StartCoroutine(RewardedDelay());
        if (_isRewarded) {
            RewardedVisibility(true);
            _viewType = View::Rewarded;
        }
    } else {
        RewardedVisibility(false);
        if (discount) discount->SetButtonActive(false);
        _viewType = View::NotEnough;
    }
}

Routine IncrementalButtonSetter::RewardedDelay() {
    co_await WaitForSeconds(_rewardedDelay);
    // Everything is tested again after the wait: in the meantime the money may have arrived, the
    // flag may have been cleared or the ad may have gone.
    if (IncrementalButtonModeManager::IsUpgradeRewarded(m_dataType, AdsAllowRewarded()) && !CanPay())
        _isRewarded = true;
}

bool IncrementalButtonSetter::CanPay() {
    CurrencyManager* wallet = CurrencyManager::Instance();
    // Without a wallet nothing can be paid for, so the button shows as unaffordable.
    return wallet && wallet->CanBuy(_cost);
}

void IncrementalButtonSetter::ShowFirstTimeTutorial(const char* key, DataType type) {
    // The default of 1 means that a new installation is still owed the tutorial; 0 marks it as
    // shown.
    if (PlayerPrefs::GetInt(key, 1) != 1) return;
    // The tutorial's own copies of the buttons teach; they never start a tutorial of their own.
    for (const GameObject* up = &GetGameObject(); up; up = up->Parent())
        if (up->GetComponent<TutorialUiController>()) return;
    UiManager* ui = UiManager::TryInstance();
    TutorialUiController* tutorial = ui ? ui->FindUi<TutorialUiController>() : nullptr;
    if (!tutorial) return;
    // Written only once a tutorial screen is found, and before Show, so a refresh made during Show
    // would not start the tutorial a second time.
    PlayerPrefs::SetInt(key, 0);
    tutorial->Show(type);
}

void IncrementalButtonSetter::RewardedVisibility(bool value) {
    // Merge keeps the badge text of its template. For the other types a count of 3 reads "+3
    // Free", and without a manager the count is taken as 1.
    if (m_dataType != DataType::Merge) {
        const IncrementalManager* incremental = IncrementalManager::TryInstance();
        const int count = incremental ? incremental->GetRewardedIncreaseCount(m_dataType) : 1;
        SetText(m_rewardedText.Get(), fmt::format(fmt::runtime(REWARDED_TEXT_FORMAT), count));
    }
    if (Text* text = m_rewardedText.Get()) SetShown(&text->GetGameObject(), value);
    SetShown(m_rewardedView.Get(), value);
}

void IncrementalButtonSetter::ReplaceClickListener() {
    Button* button = _button.Get();
    if (!button) return;
    // Every refresh leaves the button with this one listener; when it already has just that, there is
    // nothing to replace (refreshes follow every payment of income).
    if (m_listenedButton.Get() == button && button->onClick.Count() == 1 &&
        button->onClick.Contains(m_clickListener))
        return;
    // Removes all listeners, including those added by other code, so nothing else should rely on
    // subscribing to this button's onClick.
    button->onClick.Clear();
    // The listener keeps a Ref and tests it at each click, since the button may still be clicked
    // after this component has gone.
    Ref<IncrementalButtonSetter> self(this);
    m_clickListener = button->onClick.Add([self] {
        if (IncrementalButtonSetter* setter = self.Get()) OnClick(setter);
    });
    m_listenedButton = button;
}

// --- Clicks ---

void IncrementalButtonSetter::OnClickAction(IncrementalButtonSetter* button) {
    if (button != this) return;
    // Set before the early returns, so GetRewardType also reports clicks that buy nothing.
    _rewardType = std::string(RewardTypeName(m_dataType));
    // The squad may have filled up since the last refresh. The look is corrected and no money is
    // taken.
    if (m_dataType == DataType::NewWorker && ApplyFullSquadLook()) return;
    // The merge button is hidden while nothing can merge; a click that still reaches it before its next
    // refresh must not take money for a merge the roster cannot make.
    if (m_dataType == DataType::Merge && !IsMergeExist()) {
        SetShown(&GetGameObject(), false);
        return;
    }
    if (_viewType == View::Rewarded)
        PlayRewarded();
    else
        TryUpgrade();
}

void IncrementalButtonSetter::SetInteraction(bool value) {
    if (Button* button = _button.Get()) button->SetInteractable(value);
}

void IncrementalButtonSetter::OnTest() {
    if (_viewType == View::Enough) OnClick(this);
}

void IncrementalButtonSetter::TryUpgrade() {
    IncrementalManager* incremental = IncrementalManager::Instance();
    CurrencyManager* wallet = CurrencyManager::Instance();
    if (!incremental || !wallet) return;
    // The price of the level being bought, even when a level changed without a refresh since.
    _cost.ChangeCost(incremental->GetCurrentCost(m_dataType));
    IncrementalCanvasController* panel = nullptr;
    // The search begins at this object and climbs to the nearest panel; panel stays null if there
    // is none.
    for (const GameObject* o = &GetGameObject(); o && !panel; o = o->Parent())
        panel = o->GetComponent<IncrementalCanvasController>();
    bool bought = false;
    {
        // The inner braces end the hold before IncreaseLevel runs, so the refresh caused by the
        // new level happens outside it.
        IncrementalCanvasController::RefreshHold hold(panel);
        bought = wallet->TryBuy(_cost, BUY_TYPE);
        if (bought) hold.Drop();  // the level's own refresh follows at once
    }
    // The level rises only after the payment has succeeded.
    if (bought) incremental->IncreaseLevel(m_dataType);
}

void IncrementalButtonSetter::PlayRewarded() {
    // The callbacks can run long after the click. They hold a Ref in case the button is gone by
    // then, and a copy of the type so that the grant does not depend on the button.
    Ref<IncrementalButtonSetter> self(this);
    const DataType type = m_dataType;
    RewardedCallbacks callbacks;
    callbacks.OnStart = [self] {
        if (IncrementalButtonSetter* setter = self.Get()) setter->SetInteraction(false);
    };
    callbacks.OnFailed = [self] {
        if (IncrementalButtonSetter* setter = self.Get()) setter->SetInteraction(true);
    };
    // The player watched the ad: the levels are granted even if the button is gone by then.
    callbacks.OnSuccess = [self, type] {
        // The spawn hooks belong to the button, so without it only the model's part of the grant
        // is applied.
        IncrementalButtonSetter* setter = self.Get();
        if (setter)
            setter->GrantRewardedLevels(type);
        else
            GrantRewardedUpgrade(type);
        // Cleared after the grant, because a refresh during the grant may set the flag to 1 when
        // the next price is affordable. It must also precede the Refresh below, which reads it.
        IncrementalButtonModeManager::UpdateRewardedMode(0, type);
        if (!setter) return;
        setter->RewardedVisibility(false);
        setter->SetInteraction(true);
        // Leaves the rewarded look now that its flag is cleared, so a second click cannot play another ad.
        setter->Refresh();
    };
    if (!DisplayRewarded.Bound()) {
        Log::Warning("IncrementalButtonSetter: no rewarded ads in this build; {} is not ready", _rewardType);
        // An unbound hook would report nothing, so the failure is reported here and the button
        // ends up clickable.
        callbacks.OnFailed();
        return;
    }
    // The name is passed as a view of _rewardType, which the next click reassigns; a handler that
    // keeps it for later has to copy it.
    DisplayRewarded(_rewardType, std::move(callbacks));
}

void IncrementalButtonSetter::IncreaseLevelWithRewarded(DataType type) {
    GrantRewardedLevels(type);
}

void IncrementalButtonSetter::GrantRewardedLevels(DataType type) {
    const long long extraWorkers = GrantRewardedUpgrade(type);
    // Room is tested before each spawn, so the loop stops as soon as the squad is full, even if
    // workers are still owed.
    for (long long i = 0; i < extraWorkers && PlayerSpawnEnable(); ++i) SpawnCharacter();
}

long long IncrementalButtonSetter::GrantRewardedUpgrade(DataType type) {
    IncrementalManager* incremental = IncrementalManager::Instance();
    if (!incremental) return 0;
    switch (type) {
        case DataType::Income:
        case DataType::Power:
            incremental->IncreaseLevelWithRewarded(type);
            break;
        case DataType::NewWorker: {
            // With a count of 3 the upgrade event spawns one worker and 2 are returned for the
            // caller to spawn. A count of 0 gives -1, which makes the caller's loop do nothing.
            const int count = incremental->GetRewardedIncreaseCount(DataType::NewWorker);
            incremental->IncreaseLevelWithRewarded(DataType::NewWorker);
            // A squad never holds more than TotalPlayerCount workers, whatever the tuning grants.
            return std::min(static_cast<long long>(count) - 1,
                            static_cast<long long>(GameConstants::TotalPlayerCount));
        }
        case DataType::Merge:
            incremental->IncreaseLevel(DataType::Merge);
            break;
    }
    return 0;
}

// --- Looks ---

std::string_view IncrementalButtonSetter::GetLook() const {
    if (!GetGameObject().ActiveInHierarchy()) return "hidden";
    // The order of the tests matters. A full squad leaves _viewType at its earlier value, so it is
    // tested first; in the rewarded look _passive is true as well, so Rewarded has to be tested
    // before it.
    if (_squadFull) return "unaffordable";
    if (_viewType == View::Rewarded) return "rewarded";
    return _passive ? "unaffordable" : "affordable";
}

void IncrementalButtonSetter::SetText(Text* text, const std::string& value) const {
    // Compares with the label's own text, so a text set elsewhere is noticed and an unchanged one
    // is not set again.
    if (text && text->GetText() != value) text->SetText(value);
}

void IncrementalButtonSetter::SetShown(GameObject* object, bool shown) {
    // Looks at the object's own switch rather than its state in the hierarchy, so a hidden parent
    // does not cause repeated SetActive calls.
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

}  // namespace heave
