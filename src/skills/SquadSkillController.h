#pragma once
// What skills do to the player's squad: bonus power and the skill vehicle, cheerleaders with their bonus
// income, the discount, and the temporary worker. The squad is looked up on every call, so a squad built
// anew (the restart after the last level) is the one affected.

namespace heave {

class Skill;
class SquadUserController;

class SquadSkillController {
public:
    /// Cheerleaders shown now (0 when none).
    int CheerleaderCount() const { return _cheerleaders; }
    /// The grade of the vehicle the front worker rides, −1 when none.
    int VehicleGrade() const { return _vehicleGrade; }

    /// Hides every cheerleader figure of the squad.
    void ResetCheerleaders();
    /// Shows the squad's first grade + 1 cheerleader figures (grade 0: one), the others hidden.
    void EnableCheerleaders(int grade);
    void OnCheerleaderSkillStart(int grade, float effect);
    void OnCheerleaderSkillEnd(float effect);
    void OnVehicleSkillStart(int grade, float effect);
    void OnVehicleSkillEnd(float effect);
    void OnDiscountSkillStart(float effect);
    void OnDiscountSkillEnd(float effect);
    bool SpawnTemporaryWorker();
    void RemoveTemporaryWorker();
    /// Whether a standing area is free for one more worker.
    bool HasFreeArea() const;
    /// The level of the worker a new-worker spawn would create now (1 without a squad).
    int SpawnedNewLevel() const;

private:
    static SquadUserController* Squad();
    /// Shows the squad's first `count` figures (in the order of the squad's tree) and hides the rest.
    static void ShowFigures(int count);

    int _cheerleaders = 0;
    int _vehicleGrade = -1;
};

}  // namespace heave
