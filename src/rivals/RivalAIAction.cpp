#include "rivals/RivalAIAction.h"

#include <array>
#include <string>
#include <string_view>

namespace heave {
namespace {

constexpr std::array<std::string_view, 9> ACTION_NAMES = {
    "None", "BuyWorker", "BuyMerge", "BuyPower", "BuyIncome", "Win", "Lose", "Rush", "Calm"};

}  // namespace

bool IsKnownAction(RivalAIAction action) {
    const int value = static_cast<int>(action);
    return value >= 0 && value < static_cast<int>(ACTION_NAMES.size());
}

std::string RivalAIActionName(RivalAIAction action) {
    if (IsKnownAction(action)) return std::string(ACTION_NAMES[static_cast<std::size_t>(action)]);
    // Out-of-range values come from a hand-edited document; show the number rather than nothing.
    return std::to_string(static_cast<int>(action));
}

}  // namespace heave
