#pragma once
// One pulling worker of a squad: a pooled scene object that stands on a standing area, grips the rope
// there, plays its spawn or merge pop, carries its level record, pays its income when asked and shows
// vehicles and particles for skills and upgrades.
//
// Pooled (hidden, no standing area) → placed (Initialize: visible, rope tied, Initted) → re-placed by
// re-seating → removed (hidden, area freed).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"
#include "platform/tween/Tween.h"
#include "workers/ParticleState.h"
#include "workers/PlayerSerializable.h"
#include "workers/StandingArea.h"

namespace heave {

class CharacterDebugger;
class IUserSquad;
class PlayerAnimationController;
class PlayerMuscleController;
class WorkerRenderer;

class PlayerController : public Component {
public:
    /// LevelManager.UpdateKessaSolvers, after the worker was placed: the rope updater follows the ropes.
    Hook<void()> UpdateKessaSolvers{this, "UpdateKessaSolvers"};
    /// Every payment of a player's worker, with the money paid: the effects follow it (coins, a sound).
    static inline Event<const PlayerController&, double> OnIncomePaid;

    /// Places the worker on its standing area, shows it, ties the rope, closes any vehicle, plays the
    /// merge pop (isMerge, then `onComplete`) or restarts its animation, and refreshes the rope solvers.
    /// Only a worker of the player's squad (`isPlayer`) pays income.
    void Initialize(bool isMerge, Function<void()> onComplete, bool isPlayer);
    /// Gives the worker its level record (shared with every worker of that level) and swells the model.
    void SetSerializable(std::shared_ptr<PlayerSerializable> record);
    const std::shared_ptr<PlayerSerializable>& GetSerializable() const { return _playerSerializable; }
    void SetActive(bool active);

    /// The merge pop: a jump to local y 2 and back (0.2 s each) and four half turns about the world up
    /// axis (0.1 s each); then the standing position's rotation, StartAnim and `onComplete`.
    void MergeAnim(Function<void()> onComplete);
    /// Runs `onComplete` if given, resets the animation, shows the grip point.
    void StartAnim(const Function<void()>& onComplete);
    void StopAnim() {}

    /// Pays the worker's income (player's squad only); the index is not used.
    void OnHitAction(int index);
    void OnRushMode();
    void OnCalm();

    /// Shows the vehicle of `grade` and rides it.
    void SetVehicle(int grade);
    void CloseVehicle();
    void ResetVehicle();
    /// The grade of the vehicle shown under the worker, −1 when none.
    int ShownVehicle() const;

    void PlayPowerParticle(bool isRepeatable);
    void PlayIncomeParticle(bool isRepeatable);
    void EnableKessaTarget(bool enable);

    /// Frees and clears the standing area.
    void FreeSeats();
    /// Sets the standing area and marks it taken; null clears it.
    void SetStandingArea(heave::StandingArea* area);

    /// Shows the power label (record power × the Power upgrade's value) or hides it.
    void SetDebugEnable(bool active);

    /// The record's level; 0 before the worker was given one.
    int GetLevel() const;
    float GetPower() const;
    float GetIncome() const;
    heave::StandingArea* GetStandingArea() const { return _standingArea.Get(); }
    bool IsMercenary() const { return _isMercenary; }
    void SetIsMercenary(bool flag) { _isMercenary = flag; }
    bool IsPlayer() const { return _isPlayer; }
    bool Initted() const { return _initted; }
    PlayerAnimationController* AnimationController();
    PlayerMuscleController* MuscleController();
    CharacterDebugger* Debugger();
    WorkerRenderer* GetCharacterRenderer();
    void SetCharacterRenderer(WorkerRenderer* renderer);
    /// The player's squad, from the character manager; null before it exists.
    IUserSquad* GetUserController();

    const ParticleState& PowerUpParticle() const { return m_powerUpParticle; }
    const ParticleState& IncomeParticle() const { return m_incomeParticle; }
    GameObject* KessaTarget();
    /// The vehicle objects, one per grade.
    std::vector<GameObject*> Vehicles();
    /// True while the merge pop runs.
    bool IsMergeAnimating() const { return _spinTween.IsActive() || _jumpTween.IsActive(); }

    /// "kessaTarget": name of the grip point among the worker's children (default "KessaTarget");
    /// "vehicles": names of the vehicle objects among its children, by grade.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void FetchParts();
    void PlaceOnStandingArea();
    void HideVehicles();
    void FinishMergeAnim();

    std::shared_ptr<PlayerSerializable> _playerSerializable;
    Ref<heave::StandingArea> _standingArea;
    bool _isMercenary = false;
    bool _isPlayer = false;
    bool _initted = false;

    Ref<PlayerAnimationController> m_animationController;
    Ref<WorkerRenderer> m_playerRenderer;
    Ref<PlayerMuscleController> m_muscleController;
    Ref<CharacterDebugger> m_characterDebugger;
    ParticleState m_powerUpParticle;
    ParticleState m_incomeParticle;

    std::string m_kessaTargetName = "KessaTarget";
    std::vector<std::string> m_vehicleNames;
    Ref<GameObject> _kessaTarget;
    std::vector<Ref<GameObject>> _vehicles;

    Ref<Component> _userController;
    Tween _jumpTween;
    Tween _spinTween;
};

}  // namespace heave
