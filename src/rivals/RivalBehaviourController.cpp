#include "rivals/RivalBehaviourController.h"

#include "core/DelayManager.h"
#include "core/VornEvent.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "rivals/IRivalSquad.h"
#include "rivals/RivalManager.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

GameObject* CurrentUserObject() {
    CharacterManager* characters = CharacterManager::Instance();
    return characters ? characters->CurrentCharacterObject() : nullptr;
}

}  // namespace

RivalBehaviourController::RivalBehaviourController(const RivalAISerializable& serializable,
                                                   GameObject& transform, IRivalSquad& rivalController)
    : RivalBehaviourController(serializable, transform, rivalController, CurrentUserObject()) {}

RivalBehaviourController::RivalBehaviourController(const RivalAISerializable& serializable,
                                                   GameObject& transform, IRivalSquad& rivalController,
                                                   GameObject* user)
    : Decider(serializable, user, &transform), Checker(&transform), _squad(&rivalController) {
    if (const auto* object = dynamic_cast<const Object*>(&rivalController)) {
        _squadLife = object->LifeToken();
        _squadIsObject = true;
    }
    _startDistance = Decider.GetDifferenceBetweenUser();
    if (DelayManager* runner = Runner()) _startChecker = runner->StartSequence(StartChecker(Ref(this)));
    CalmMode();
    _enabled = true;
}

RivalBehaviourController::~RivalBehaviourController() {
    // The loops would also end on their next wake-up (their handle to this reads null), but stopping them
    // here keeps the runner's list short.
    if (DelayManager* runner = _runner.Get()) {
        if (_decisionLoop) runner->StopSequence(_decisionLoop);
        if (_startChecker) runner->StopSequence(_startChecker);
    }
}

IRivalSquad* RivalBehaviourController::Squad() const {
    if (_squadIsObject && _squadLife.expired()) return nullptr;
    return _squad;
}

DelayManager* RivalBehaviourController::Runner() {
    if (DelayManager* runner = _runner.Get()) return runner;
    DelayManager* runner = DelayManager::Instance();
    _runner = Ref<DelayManager>(runner);
    return runner;
}

// ---- loops ---------------------------------------------------------------------------------------------

Routine RivalBehaviourController::DecisionLoop(Ref<RivalBehaviourController> self) {
    for (;;) {
        co_await WaitForSeconds(DECISION_INTERVAL);
        RivalBehaviourController* controller = self.Get();
        if (!controller) co_return;
        controller->MakeDecision();
    }
}

Routine RivalBehaviourController::StartChecker(Ref<RivalBehaviourController> self) {
    for (;;) {
        co_await WaitForSeconds(DECISION_INTERVAL);
        RivalBehaviourController* controller = self.Get();
        // Once the race is declared the check can change nothing any more.
        if (!controller || !controller->_enabled) co_return;
        controller->CheckStartDistance();
    }
}

// Raises Merge once the roster can merge, buying workers meanwhile. A roster that is full and has nothing
// to merge would keep this going forever; it gives up after MERGE_WAIT_LIMIT such seconds.
Routine RivalBehaviourController::MergeSequence(Ref<RivalBehaviourController> self) {
    int blockedSeconds = 0;
    for (;;) {
        RivalBehaviourController* controller = self.Get();
        IRivalSquad* squad = controller ? controller->Squad() : nullptr;
        if (!squad) co_return;
        if (squad->IsMergeExist()) {
            controller->Events.OnMerge();
            co_return;
        }
        if (squad->PlayerSpawnEnable()) {
            blockedSeconds = 0;
            controller->Events.OnNewWorkerUpgrade();
        } else if (++blockedSeconds > MERGE_WAIT_LIMIT) {
            controller->_logger.LogWarning("Merge move dropped: the squad is full and has nothing to merge");
            co_return;
        }
        co_await WaitForSeconds(DECISION_INTERVAL);
    }
}

void RivalBehaviourController::CheckStartDistance() {
    if (Decider.GetDifferenceBetweenUser() <= _startDistance + START_DISTANCE_MARGIN) return;
    VornEvent::StartAIBugFixed();
    DeclareResult(true);
}

// ---- decisions -----------------------------------------------------------------------------------------

void RivalBehaviourController::StartDecisions() {
    RivalManager* manager = RivalManager::Instance();
    if (!manager || !manager->RivalDecisionSystemActive) return;
    if (_decisionLoop) return;
    if (DelayManager* runner = Runner()) _decisionLoop = runner->StartSequence(DecisionLoop(Ref(this)));
}

void RivalBehaviourController::StopDecisionsAndCalmDown() {
    const Ref<RivalBehaviourController> self(this);
    CalmMode();
    if (!self || !_decisionLoop) return;
    if (DelayManager* runner = _runner.Get()) runner->StopSequence(_decisionLoop);
    _decisionLoop = {};
    Events.OnPowerDowngrade();
}

void RivalBehaviourController::MakeDecision() {
    if (Checker.CarInFrontOfMe()) {
        // Blocked: stay calm and let the clock stand still.
        CalmMode();
        return;
    }
    Act(Decider.Decide());
}

// Handlers may end this controller (a race end sets up the next level), so nothing here touches the
// controller after raising an event unless its handle still reads alive.
void RivalBehaviourController::Act(RivalAIAction action) {
    switch (action) {
        case RivalAIAction::None:
            return;
        case RivalAIAction::BuyWorker:
            if (IRivalSquad* squad = Squad(); squad && squad->PlayerSpawnEnable())
                Events.OnNewWorkerUpgrade();
            return;
        case RivalAIAction::BuyMerge:
            if (DelayManager* runner = Runner()) runner->StartSequence(MergeSequence(Ref(this)));
            return;
        case RivalAIAction::BuyPower: {
            const Ref<RivalBehaviourController> self(this);
            Events.OnPowerUpgrade();
            if (self) _logger.Log("Incremental power");
            return;
        }
        case RivalAIAction::BuyIncome:
            Events.OnIncomeUpgrade();
            return;
        case RivalAIAction::Win:
            DeclareResult(true);
            return;
        case RivalAIAction::Lose:
            DeclareResult(false);
            return;
        case RivalAIAction::Rush:
            RushMode();
            return;
        case RivalAIAction::Calm:
            CalmMode();
            return;
    }
    _logger.LogWarning("Move with action " + RivalAIActionName(action) + " is out of range and is ignored");
}

// A race is declared once: a second Win or Lose (a later scripted move, or the watchdog after a scripted
// end) would end the next level's race too.
void RivalBehaviourController::DeclareResult(bool isWin) {
    if (!_enabled) {
        _logger.LogWarning(std::string(isWin ? "Win" : "Lose") + " ignored: the race is already over");
        return;
    }
    _enabled = false;
    const Ref<RivalBehaviourController> self(this);
    Events.OnWinMode(isWin);
    if (!isWin && self) Events.OnPowerDowngrade();
}

void RivalBehaviourController::RushMode() {
    if (_rushModeEnable) return;
    _rushModeEnable = true;
    Events.OnRushMode();
}

void RivalBehaviourController::CalmMode() {
    if (!_rushModeEnable) return;
    _rushModeEnable = false;
    Events.OnCalmMode();
}

}  // namespace heave
