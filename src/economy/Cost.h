#pragma once
// A price: a type word, "_" and an amount ("currency_250" costs 250 money, "ad_3" three watched ads).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace heave {

enum class CostType { Ad = 0, Currency = 1, IAP = 2, None = 3 };

class Cost {
public:
    /// Raw price text, e.g. "currency_0".
    std::string cost;

    Cost() = default;
    /// Parses `rawCost` at once. `itemIdentifier` names the ad counter of ad-priced items.
    explicit Cost(std::string rawCost, std::string itemIdentifier = {});

    void Initialize();
    void InitializeInner(std::string rawCost);

    /// Reads the kind and the amount from `cost`, case ignored. One part only: None, silently. An unknown
    /// type word, or an amount that is no whole number from 0 to 2147483647: None, with the error line
    /// "Cost Parsing Failed " + cost.
    CostType ParseCostType();

    /// The amount; an amount of 0 is read again from the text first (updating the kind).
    std::uint64_t GetItemCost();
    /// Sets the amount (the upgrade buttons' current price). A negative amount counts as 0.
    void ChangeCost(std::int64_t refinedCost);

    CostType GetCostType() const { return _costType; }
    bool IsCostType(CostType type) const { return _costType == type; }
    const std::string& GetItemId() const { return _itemIdentifier; }

    /// A decimal number no larger than `max`: optional blanks around it, an optional "+", at least one
    /// digit. Anything else (a sign "-", other characters, a value past `max`) gives nullopt.
    static std::optional<std::uint64_t> ParseAmount(std::string_view text, std::uint64_t max);

private:
    std::string _itemIdentifier;
    std::uint64_t _itemCost = 0;
    CostType _costType = CostType::Currency;
};

}  // namespace heave
