/*
 * Keeps the player's balance in memory and pays prices from it. Awake loads the stored text;
 * AddMoney and currency purchases then change the balance, save it and raise OnMoneyChanged, in
 * that order, so listeners find memory and store in agreement. Ad prices leave the balance alone
 * and advance a stored counter per item instead. Income is worked out on demand from the worker
 * hook, the tap meter and the Income upgrade.
 */
#include "economy/CurrencyManager.h"

#include <climits>
#include <cmath>
#include <limits>

#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/TopBarCanvasController.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/UiManager.h"

namespace heave {

namespace {

constexpr std::uint64_t MAX_MONEY = std::numeric_limits<std::uint64_t>::max();
// Exactly 2^64, which a double can hold; MAX_MONEY itself would round up to this when converted.
constexpr double TWO_POW_64 = 18446744073709551616.0;

/// Whole part of `value` toward zero, held to the int range (NaN gives 0).
int SaturatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return INT_MAX;
    // The bound is one below INT_MIN because the cast truncates: -2147483648.5 still becomes
    // INT_MIN.
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

void CurrencyManager::Awake() {
    _money = GetPrefMoney();
}

void CurrencyManager::ReloadPref() {
    _money = GetPrefMoney();
    OnMoneyChanged();
}

void CurrencyManager::AddMoney(double money, std::string_view buyType, float /*delay*/) {
    if (money > 0)
        if (UiManager* ui = UiManager::TryInstance())
            if (TopBarCanvasController* topBar = ui->GetUi<TopBarCanvasController>()) topBar->SetTween();

    // Truncating first makes -0.5 a negative zero, which takes the adding branch with amount 0.
    const double whole = std::trunc(money);
    if (std::isnan(whole)) {
        Log::Error("CurrencyManager: AddMoney from \"{}\" got no number; the money is unchanged", buyType);
    } else if (whole >= 0) {
        // Compared in double before converting, so no out-of-range conversion runs.
        const std::uint64_t amount = whole >= TWO_POW_64 ? MAX_MONEY : static_cast<std::uint64_t>(whole);
        // Compares against the room left, since the sum itself could wrap.
        _money = amount > MAX_MONEY - _money ? MAX_MONEY : _money + amount;
    } else {
        const std::uint64_t amount = -whole >= TWO_POW_64 ? MAX_MONEY : static_cast<std::uint64_t>(-whole);
        _money = amount >= _money ? 0 : _money - amount;
    }
    SavePref();
    OnMoneyChanged();
}

bool CurrencyManager::TryBuy(const Cost& cost, std::string_view /*buyType*/) {
    // Works on a copy because GetItemCost may parse again and change the object, while the
    // caller's cost is const.
    _cost = cost;
    _tryBuy = false;
    switch (_cost.GetCostType()) {
        case CostType::Currency:
            _tryBuy = BuyCurrency();
            break;
        case CostType::Ad:
            _tryBuy = BuyAdd();
            break;
        case CostType::IAP:
        case CostType::None:
            return false;
    }
    return _tryBuy;
}

bool CurrencyManager::BuyCurrency() {
    const std::uint64_t amount = _cost.GetItemCost();
    if (_money < amount) {
        if (HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance())
            notice->PlayAnimation(NOT_ENOUGH_MONEY);
        return false;
    }
    // Cannot wrap: the check above guarantees the money covers the amount, and an exact match
    // empties the wallet.
    ChangeMoney(_money - amount);
    return true;
}

// Each call counts one ad before comparing, so from a fresh counter "ad_3" fails twice and
// succeeds on the third call.
bool CurrencyManager::BuyAdd() {
    const std::string key = AD_COST_PREFIX + _cost.GetItemId();
    const int watched = PlayerPrefs::GetInt(key, 0);
    const int count = watched == INT_MAX ? INT_MAX : watched + 1;
    PlayerPrefs::SetInt(key, count);
    // A negative stored count would turn into a huge unsigned number and pass, so the sign is
    // tested first.
    return count >= 0 && static_cast<std::uint64_t>(count) >= _cost.GetItemCost();
}

bool CurrencyManager::CanBuy(const Cost& cost) {
    _cost = cost;
    if (!_cost.IsCostType(CostType::Currency)) return false;
    return _money >= _cost.GetItemCost();
}

void CurrencyManager::ChangeMoney(std::uint64_t money) {
    _money = money;
    SavePref();
    OnMoneyChanged();
}

int CurrencyManager::GetPerMoney() const {
    double sum = 0;
    for (const float income : ActiveWorkerIncomes()) sum += income;
    const int perMoney = SaturatedInt(static_cast<float>(sum));
    const TapManager* tap = TapManager::TryInstance();
    const bool rushing = tap && tap->GetProgress() >= 50.0f;
    // Doubles the already truncated value: a sum of 3.7 gives 6, not 7. Multiplying as double lets
    // 1500000000 saturate at INT_MAX instead of overflowing int.
    return rushing ? SaturatedInt(2.0 * perMoney) : perMoney;
}

float CurrencyManager::GetIncome() const {
    IncrementalManager* incremental = IncrementalManager::Instance();
    if (!incremental) return 0.0f;
    return incremental->GetCurrentValue(DataType::Income) * static_cast<float>(GetPerMoney());
}

int CurrencyManager::GetHighestMoney() const {
    return PlayerPrefs::GetInt(HIGHEST_MONEY_PREF, 0);
}

std::uint64_t CurrencyManager::GetPrefMoney() const {
    // A missing key reads as "0" and parses normally, so a new player starts with nothing and
    // never reaches the fallback.
    const std::string text = PlayerPrefs::GetString(MONEY_PREF, "0");
    if (const std::optional<std::uint64_t> money = Cost::ParseAmount(text, MAX_MONEY)) return *money;
    // Stored saves rely on this exact fallback.
    Log::Warning("CurrencyManager: the stored money \"{}\" is no amount; it becomes {}", text,
                 UNREADABLE_MONEY);
    PlayerPrefs::SetString(MONEY_PREF, std::to_string(UNREADABLE_MONEY));
    return UNREADABLE_MONEY;
}

void CurrencyManager::SavePref() const {
    PlayerPrefs::SetString(MONEY_PREF, std::to_string(_money));
}

}  // namespace heave
