#pragma once
// A rival's decisions for one level. Once a second it either calms down (a car is right in front of it)
// or takes the decider's next scripted move and turns it into an event; a watchdog declares the rival the
// winner if it drifts more than 3 units further ahead than it started. It only raises events: the rival
// squad and its upgrade controller act on them.
//
// A plain object owned by the rival squad; both loops run on the shared delay runner and end by
// themselves once the controller is gone, so a pooled or re-initialised rival leaves nothing running.

#include "core/ULogger.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "rivals/RivalBehaviourEvents.h"
#include "rivals/RivalDecider.h"
#include "rivals/RivalFrontChecker.h"

namespace heave {

class DelayManager;
class GameObject;
class IRivalSquad;

class RivalBehaviourController : public Object {
public:
    /// Seconds between two decisions, and between two watchdog checks.
    static constexpr float DECISION_INTERVAL = 1;
    /// How much further ahead than at creation the rival may get before the watchdog ends the race.
    static constexpr float START_DISTANCE_MARGIN = 3;
    /// Merge move: seconds it keeps waiting for a merge while the roster has no room for a new worker.
    static constexpr int MERGE_WAIT_LIMIT = 10;

    /// The player squad is the character manager's current one.
    RivalBehaviourController(const RivalAISerializable& serializable, GameObject& transform,
                             IRivalSquad& rivalController);
    /// Same, against the given player squad object (null: no player, the distance reads 0).
    RivalBehaviourController(const RivalAISerializable& serializable, GameObject& transform,
                             IRivalSquad& rivalController, GameObject* user);
    ~RivalBehaviourController() override;

    RivalDecider Decider;
    RivalBehaviourEvents Events;
    RivalFrontChecker Checker;
    /// Set by the rival squad when its decisions start; informational.
    bool DecisionsEnabled = false;

    /// Starts the decision loop when the rival AI is switched on and no loop runs.
    void StartDecisions();
    /// Calms down; stops a running decision loop and then raises PowerDowngrade.
    void StopDecisionsAndCalmDown();

    /// One decision tick (what the loop runs every second).
    void MakeDecision();
    /// Turns an action into its events.
    void Act(RivalAIAction action);

    bool IsDecisionLoopRunning() const { return static_cast<bool>(_decisionLoop); }
    bool IsRushModeEnable() const { return _rushModeEnable; }
    /// True until the race has been declared won or lost.
    bool IsEnabled() const { return _enabled; }
    float GetStartDistance() const { return _startDistance; }

private:
    static Routine DecisionLoop(Ref<RivalBehaviourController> self);
    static Routine StartChecker(Ref<RivalBehaviourController> self);
    static Routine MergeSequence(Ref<RivalBehaviourController> self);

    IRivalSquad* Squad() const;
    DelayManager* Runner();
    void CalmMode();
    void RushMode();
    void DeclareResult(bool isWin);
    void CheckStartDistance();

    IRivalSquad* _squad = nullptr;
    /// The squad's life when it is a scene object, so a destroyed squad is never called.
    std::weak_ptr<const void> _squadLife;
    bool _squadIsObject = false;
    Ref<DelayManager> _runner;
    bool _rushModeEnable = false;
    ULogger _logger{"RivalBehaviourController", true};
    CoroutineHandle _decisionLoop;
    CoroutineHandle _startChecker;
    float _startDistance = 0;
    bool _enabled = false;
};

}  // namespace heave
