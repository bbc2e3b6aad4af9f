/*
 * Turns price text into a kind and an amount, and lets the amount be replaced afterwards.
 * Construction and both initializers go through ParseCostType, which returns the kind for its
 * caller to store but writes the amount itself. ParseAmount does the strict digit reading under a
 * limit its caller picks.
 */
#include "economy/Cost.h"

#include <cctype>
#include <climits>

#include "platform/base/Log.h"

namespace heave {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string ToLower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char can hold, hence the
    // unsigned cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

Cost::Cost(std::string rawCost, std::string itemIdentifier)
    : cost(std::move(rawCost)), _itemIdentifier(std::move(itemIdentifier)) {
    _costType = ParseCostType();
}

void Cost::Initialize() {
    _costType = ParseCostType();
}

void Cost::InitializeInner(std::string rawCost) {
    cost = std::move(rawCost);
    _costType = ParseCostType();
}

CostType Cost::ParseCostType() {
    const std::string lower = ToLower(cost);
    const std::size_t split = lower.find('_');
    if (split == std::string::npos) return CostType::None;
    const std::string_view word = std::string_view(lower).substr(0, split);
    std::string_view amountText = std::string_view(lower).substr(split + 1);
    amountText = amountText.substr(0, amountText.find('_'));  // parts after the second "_" are not read

    // A malformed amount is authoring data gone wrong: refuse the price instead of stopping the game.
    const std::optional<std::uint64_t> amount = ParseAmount(amountText, INT_MAX);
    const bool known = word == "currency" || word == "ad";
    if (!known || !amount) {
        // An unknown word with a readable amount still stores it: "gem_5" gives None and 5. An
        // unreadable amount leaves the earlier one in place.
        if (amount) _itemCost = *amount;
        Log::Error("Cost Parsing Failed " + cost);
        return CostType::None;
    }
    _itemCost = *amount;
    return word == "currency" ? CostType::Currency : CostType::Ad;
}

std::uint64_t Cost::GetItemCost() {
    // 0 doubles as "not read yet", so a zero price is parsed on each call.
    if (_itemCost == 0) _costType = ParseCostType();
    return _itemCost;
}

void Cost::ChangeCost(std::int64_t refinedCost) {
    _itemCost = refinedCost < 0 ? 0 : static_cast<std::uint64_t>(refinedCost);
}

std::optional<std::uint64_t> Cost::ParseAmount(std::string_view text, std::uint64_t max) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so value never wraps. With max 2147483647 and value 214748364,
        // digit 7 passes (2147483640 / 10 = 214748364) and digit 8 is refused (limit 214748363).
        // The first test keeps max - digit from wrapping.
        if (digit > max || value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace heave
