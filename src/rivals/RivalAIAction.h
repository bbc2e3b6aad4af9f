#pragma once
// What a rival's scripted move does when it fires, and the two labels the tuning sheet uses for a rival's
// difficulty and intention. Stored in the AI document as their integer values.

#include <string>

namespace heave {

enum class RivalAIAction {
    None = 0,
    BuyWorker = 1,
    BuyMerge = 2,
    BuyPower = 3,
    BuyIncome = 4,
    Win = 5,
    Lose = 6,
    Rush = 7,
    Calm = 8,
};

/// Difficulty names of the tuning sheet; no operation reads them.
enum class RivalLevel { Dummy = 0, Easy = 1, Medium = 2, Hard = 3, VeryHard = 4 };

/// Intention names of the tuning sheet; no operation reads them.
enum class RivalBehaviour { WantsToPass = 0, WantsToBuy = 1, WantsToStay = 2 };

/// True for the nine members; a document may hold any integer.
bool IsKnownAction(RivalAIAction action);

/// The member's name ("BuyWorker"), or its integer as text for a value outside the enumeration.
std::string RivalAIActionName(RivalAIAction action);

}  // namespace heave
