#pragma once
// What the workers need of the player's squad: its start-up with a rank, and the income multiplier of its
// upgrade controller. The player's squad controller implements it, so the squad depends on the workers
// and not the other way round.

namespace heave {

class IUserSquad {
public:
    virtual ~IUserSquad() = default;

    /// Start of the game: loads the saved roster and shows rank `order`.
    virtual void Initialize(int order) = 0;
    /// The upgrade controller's bonus income (1 normally, more while an income boost runs).
    virtual float GetBonusIncome() const = 0;
};

}  // namespace heave
