#pragma once
// The wallet: the player's money, an unsigned 64-bit amount written through to the preference store on
// every change, and the squad's income rate.
//
// Money never wraps: an addition past the largest amount stops there, a subtraction below zero stops at
// zero. The wallet drives the top bar's pulse and the hovering notice of its own folder; the workers it
// sums belong to a folder above, reached through a hook the app binds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "economy/Cost.h"
#include "platform/base/Event.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"

namespace heave {

class CurrencyManager : public SceneSingleton<CurrencyManager> {
public:
    static constexpr const char* MONEY_PREF = "playerMoneyPref";
    static constexpr const char* HIGHEST_MONEY_PREF = "highest_money";
    static constexpr const char* AD_COST_PREFIX = "ad_cost_";
    /// What an unreadable stored amount becomes (and is rewritten as).
    static constexpr std::uint64_t UNREADABLE_MONEY = 2147483647;
    static constexpr const char* NOT_ENOUGH_MONEY = "Not Enough Money";
    /// Source label of money added from the debug menu and the app's script.
    static constexpr const char* DEBUG_BUY_TYPE = "Debug";

    /// Raised after every change of the money (and after every AddMoney, even of 0).
    static inline Event<> OnMoneyChanged;

    /// `playerIncome` of each active worker of the player's squad (CharacterManager.CurrentCharacter's
    /// roster), in roster order; none before the squad exists.
    Hook<std::vector<float>()> ActiveWorkerIncomes{this, "ActiveWorkerIncomes"};

    /// Adds the whole part of `money` (toward zero; a negative amount subtracts), saves and raises
    /// OnMoneyChanged. `buyType` labels the source; `delay` is accepted and not used.
    void AddMoney(double money, std::string_view buyType, float delay = 0);

    /// Pays `cost`: a currency cost from the money, an ad cost by counting one more watched ad. Other
    /// kinds are refused.
    bool TryBuy(const Cost& cost, std::string_view buyType);
    /// True only for a currency cost the money covers.
    bool CanBuy(const Cost& cost);

    /// Whole part of the summed worker income, doubled while the tap meter is at 50 or more.
    int GetPerMoney() const;
    /// GetPerMoney() × the Income upgrade's current value.
    float GetIncome() const;
    int GetHighestMoney() const;

    /// The stored money. A stored text that is no unsigned 64-bit decimal number is replaced by
    /// UNREADABLE_MONEY, which is stored and returned.
    std::uint64_t GetPrefMoney() const;
    void SavePref() const;
    /// The wallet takes the stored money again (a full reset of the save emptied it) and tells its
    /// followers.
    void ReloadPref();

    std::uint64_t GetMoney() const { return _money; }
    /// The cost of the last TryBuy / CanBuy, and the result of the last TryBuy.
    const Cost& GetLastCost() const { return _cost; }
    bool GetLastTryBuy() const { return _tryBuy; }

protected:
    void Awake() override;

private:
    bool BuyCurrency();
    bool BuyAdd();
    void ChangeMoney(std::uint64_t money);

    std::uint64_t _money = 0;
    Cost _cost;
    bool _tryBuy = false;
};

}  // namespace heave
