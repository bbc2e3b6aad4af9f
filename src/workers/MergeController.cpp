/*
 * Carries a merge from request to result: MergeCharacters filters the workers, BeginGathering
 * takes them out of the roster and picks an area, GatherStep moves them once per frame, and
 * FinishMerge hides them and has the roster spawn the new one. _merging is set for that whole span
 * and blocks a second request. FinishMerge is the one way out, whether the time ran out, the
 * sequence was skipped or OnDisable cut it short. The roster is searched for on need, and finding
 * it also registers this controller with it.
 */
#include "workers/MergeController.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "platform/base/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/store/PlayerPrefs.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/SpawningAreaController.h"
#include "workers/StandingArea.h"

namespace heave {
namespace {

std::string WorkerName(const PlayerController& worker) {
    return worker.GetGameObject().Name();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Set-up

void MergeController::Configure(const nlohmann::json& data) {
    const auto it = data.find("playerContainer");
    if (it == data.end()) return;
    if (!it->is_string()) {
        Log::Warning("MergeController on '{}': \"playerContainer\" is not an object name",
                     GetGameObject().Name());
        return;
    }
    m_playerContainerName = it->get<std::string>();
    // Forgetting the known roster forces a search by the new name. The hook on the old roster
    // stays until HookContainer meets a different one.
    m_playerContainer = nullptr;
    // A template configures before the children exist; Awake tries again.
    ResolveContainer(false);
}

void MergeController::Awake() {
    _accepted.reserve(GameConstants::TotalPlayerCount);
    _gathering.reserve(GameConstants::TotalPlayerCount);
    ReadMaxLevel();
    ResolveContainer(true);
}

void MergeController::ReadMaxLevel() {
    // Both Awake and AcceptWorkers call this, so the level is known even if a merge is asked for
    // first. Later changes to the stored value are not picked up.
    if (_maxLevelRead) return;
    _maxLevelRead = true;
    const int stored = PlayerPrefs::GetInt(MAX_LEVEL_PREF, 0);
    // Only the value in memory is corrected, so a stored -3 counts as 0 here while the preference
    // keeps its -3.
    _maxLevel = std::clamp(stored, 0, GameConstants::MaxLevel);
    if (_maxLevel != stored)
        m_logger.LogWarning(fmt::format("The stored \"{}\" of {} is outside 0–{}; using {}", MAX_LEVEL_PREF,
                                        stored, GameConstants::MaxLevel, _maxLevel));
}

PlayerContainer* MergeController::GetPlayerContainer() {
    return ResolveContainer(true);
}

// Nearest first, so that two squads under one parent never merge each other's workers.
PlayerContainer* MergeController::ResolveContainer(bool logMissing) {
    // The cached roster serves as long as its reference resolves; once it is gone, the next call
    // searches again.
    if (PlayerContainer* known = m_playerContainer.Get()) return known;
    GameObject& self = GetGameObject();
    PlayerContainer* found = nullptr;
    if (!m_playerContainerName.empty()) {
        // Each step outward searches that object and what is below it. An object with the right
        // name but no PlayerContainer leaves found null, so the walk goes on to the parent.
        for (GameObject* scope = &self; scope && !found; scope = scope->Parent())
            if (GameObject* object = scope->FindSelfOrChild(m_playerContainerName))
                found = object->GetComponent<PlayerContainer>();
    } else {
        for (GameObject* scope = &self; scope && !found; scope = scope->Parent())
            found = scope->GetComponent<PlayerContainer>();
        // Children are tried only after this object and its parents, and only when no name was
        // configured.
        if (!found) found = self.GetComponentInChildren<PlayerContainer>(true);
    }
    if (!found) {
        if (logMissing)
            m_logger.LogError(fmt::format(
                "No PlayerContainer for the merge controller on '{}'; it merges nothing", self.Name()));
        return nullptr;
    }
    m_playerContainer = found;
    HookContainer(*found);
    return found;
}

void MergeController::HookContainer(PlayerContainer& container) {
    if (_hookedContainer.Get() == &container) return;
    // The old roster is released before the new one is taken, so this controller never stays
    // registered with two.
    UnhookContainer();
    container.SetMergeController(this);
    _hookedContainer = &container;
}

void MergeController::UnhookContainer() {
    PlayerContainer* container = _hookedContainer.Get();
    _hookedContainer = nullptr;
    if (!container) return;
    // If another controller has taken over the roster in the meantime, its registration is left
    // alone.
    if (container->GetMergeController() == this) container->SetMergeController(nullptr);
}

// A merge cut short still ends: its workers have already left the saved roster.
void MergeController::OnDisable() {
    if (!_merging) return;
    m_logger.LogWarning(fmt::format("The merge controller on '{}' stopped mid-merge; the merge ends at once",
                                    GetGameObject().Name()));
    // The flag is only passed on to OnMergeSpawned; hiding, spawning and the event go as in a
    // normal finish.
    FinishMerge(true);
}

void MergeController::OnDestroy() {
    UnhookContainer();
}

// ---------------------------------------------------------------------------------------------------
// Starting a merge

void MergeController::MergeCharacters(const std::vector<PlayerController*>& workers) {
    // The list is moved into a local because a merge that ends at once raises events inside
    // StartMerge, and a handler may call this method again. That nested call then works on the
    // emptied member and cannot overwrite the list in use. Moving it back afterwards keeps the
    // reserved capacity.
    std::vector<PlayerController*> accepted = std::move(_accepted);
    AcceptWorkers(workers, accepted);
    if (!accepted.empty()) StartMerge(accepted);
    _accepted = std::move(accepted);
}

void MergeController::AcceptWorkers(const std::vector<PlayerController*>& workers,
                                    std::vector<PlayerController*>& accepted) {
    accepted.clear();
    // An empty list is the only sign of refusal the caller gets, so each refusal has to clear what
    // was collected so far.
    const auto refuse = [&accepted] { accepted.clear(); };
    if (_merging) {
        m_logger.LogWarning(
            fmt::format("A merge of level {} is running; the merge of {} more worker(s) is refused",
                        _mergeLevel, workers.size()));
        return refuse();
    }
    ReadMaxLevel();
    PlayerContainer* container = ResolveContainer(true);
    if (!container) return refuse();

    // Membership goes by address among the workers the roster visits as active, so equal level or
    // name is not enough.
    const auto inRoster = [container](const PlayerController* worker) {
        bool found = false;
        container->ForEachActivePlayer([&](const PlayerController& w) { found = found || &w == worker; });
        return found;
    };
    // A bad entry is dropped without failing the request: A, null, A, B leaves A and B, which can
    // merge, while A, null, A leaves one worker and is refused below.
    for (PlayerController* worker : workers) {
        if (!worker) {
            m_logger.LogWarning("A merge was handed no worker in one place; that place is skipped");
        } else if (std::find(accepted.begin(), accepted.end(), worker) != accepted.end()) {
            m_logger.LogWarning(
                fmt::format("Worker '{}' was handed twice; it merges once", WorkerName(*worker)));
        } else if (!inRoster(worker)) {
            m_logger.LogWarning(
                fmt::format("Worker '{}' is not in this squad; it does not merge", WorkerName(*worker)));
        } else if (worker->IsMercenary()) {
            m_logger.LogWarning(
                fmt::format("Worker '{}' is a mercenary; it does not merge", WorkerName(*worker)));
        } else {
            accepted.push_back(worker);
        }
    }
    // The surplus is cut before levels are compared, so a worker beyond MergeCount cannot spoil
    // the merge by having another level.
    if (accepted.size() > static_cast<std::size_t>(GameConstants::MergeCount)) {
        m_logger.LogWarning(fmt::format("{} workers were handed to one merge; the first {} merge",
                                        accepted.size(), GameConstants::MergeCount));
        accepted.resize(GameConstants::MergeCount);
    }
    if (accepted.size() < 2) {
        m_logger.LogWarning(
            fmt::format("A merge needs two or three workers, not {}; it is refused", accepted.size()));
        return refuse();
    }
    const int level = accepted.front()->GetLevel();
    for (const PlayerController* worker : accepted)
        if (worker->GetLevel() != level) {
            m_logger.LogWarning(fmt::format("Workers of levels {} and {} cannot merge; the merge is refused",
                                            level, worker->GetLevel()));
            return refuse();
        }
    // The result is one level higher, so stopping here keeps it from exceeding MaxLevel.
    if (level >= GameConstants::MaxLevel) {
        m_logger.LogWarning(
            fmt::format("Workers of level {} are at the top level; the merge is refused", level));
        return refuse();
    }
}

// A controller that cannot host a sequence (its squad hidden) still merges, only without the gathering.
void MergeController::StartMerge(const std::vector<PlayerController*>& workers) {
    if (!IsActiveAndEnabled()) {
        m_logger.LogWarning(fmt::format("The merge controller on '{}' is not active; the merge ends at once",
                                        GetGameObject().Name()));
        // The same two ends of the sequence run back to back with no GatherStep between them, so
        // the roster and the saved state go through the same changes. It counts as a normal
        // finish, not an interrupted one.
        BeginGathering(workers);
        FinishMerge(false);
        return;
    }
    // The coroutine gets a reference to a list that is local to MergeCharacters. It must not be
    // read after the first co_await, which is why BeginGathering copies what the later steps need.
    _sequence = StartCoroutine(AnimateMerge(workers));
}

// ---------------------------------------------------------------------------------------------------
// The sequence

Routine MergeController::AnimateMerge(const std::vector<PlayerController*>& workers) {
    BeginGathering(workers);
    // _merging is tested again after each wait because OnDisable may have finished the merge
    // meanwhile. Without that test, and the one after the loop, FinishMerge could run twice and
    // spawn a second worker.
    while (_merging && _elapsed < MERGE_DURATION) {
        GatherStep();
        co_await NextFrame();
    }
    if (_merging) FinishMerge(false);
}

void MergeController::BeginGathering(const std::vector<PlayerController*>& workers) {
    // Set first, so a merge requested from inside the calls below is refused.
    _merging = true;
    _elapsed = 0;
    _mergeLevel = workers.front()->GetLevel();
    // Not checked for null: AcceptWorkers has just resolved it, and workers reach this point only
    // through there.
    PlayerContainer* container = m_playerContainer.Get();
    // Saved as merged from the start: a save during the gathering keeps the merge's outcome.
    container->SetPendingMergeLevel(_mergeLevel + 1);
    // Has to leave the workers without a standing area, since DropReusedWorkers takes one that has
    // an area as seated again and lets it go.
    container->SetFreePlayers(workers);

    // Start positions are recorded once, so each step interpolates from a fixed point and frame
    // times do not add up to drift. The workers are held by Ref, so one destroyed on the way reads
    // as null.
    _gathering.clear();
    for (PlayerController* worker : workers)
        _gathering.push_back({worker, worker->GetTransform().Position()});

    StandingArea* target = SpawnArea(*container);
    _targetArea = target;
    const Transform* standing = target ? target->GetStandingTransform() : nullptr;
    if (!standing)
        m_logger.LogWarning(
            "No free standing area to merge on; the workers gather where the first one stood");
    // Without an area the first worker stays put and the others come to it; FinishMerge then
    // passes no target and the roster chooses the place.
    _targetPoint = standing ? standing->Position() : _gathering.front().Start;

    for (PlayerController* worker : workers) worker->EnableKessaTarget(false);
}

// The target is held for the merged worker. Areas past the first nine come back unmarked from the
// search, so the merge marks them itself.
StandingArea* MergeController::SpawnArea(PlayerContainer& container) const {
    SpawningAreaController* areas = container.GetSpawnArea();
    StandingArea* target = areas ? areas->GetFreeStandingArea(true) : nullptr;
    if (target && target->IsFree) target->SetFreeStandingPosition(false);
    return target;
}

void MergeController::GatherStep() {
    if (PlayerContainer* container = m_playerContainer.Get()) container->LockSpawn(false);
    _elapsed += Time::DeltaTime();
    // Clamped so that a long last frame ends on the target and not past it: frames of 0.06 s give
    // 0.3, 0.6, 0.9 and then 1 instead of 1.2.
    const float f = std::clamp(_elapsed / MERGE_DURATION, 0.0f, 1.0f);
    // Comes before the movement, so a worker that was just seated again is not pulled off its
    // place.
    DropReusedWorkers();
    // Raised above the target so that a worker that has arrived still has a direction to look in.
    const Vector3 lookAt = _targetPoint + Vector3::Up() * LOOK_HEIGHT;
    for (const Gathering& gathering : _gathering)
        if (PlayerController* worker = gathering.Worker.Get()) {
            Transform& t = worker->GetTransform();
            t.SetPosition(gathering.Start + (_targetPoint - gathering.Start) * f);
            t.LookAt(lookAt);
        }
}

// A worker destroyed mid-merge is simply gone; one seated again (handed out by someone else) is no
// longer the merge's to move or hide.
void MergeController::DropReusedWorkers() {
    for (const Gathering& gathering : _gathering)
        if (const PlayerController* worker = gathering.Worker.Get(); worker && worker->GetStandingArea())
            m_logger.LogWarning(fmt::format("Worker '{}' was seated again mid-merge; the merge lets it go",
                                            WorkerName(*worker)));
    // Entries whose worker was destroyed are kept, which matters for the count FinishMerge takes.
    std::erase_if(_gathering, [](const Gathering& g) {
        const PlayerController* worker = g.Worker.Get();
        return worker && worker->GetStandingArea();
    });
}

void MergeController::FinishMerge(bool interrupted) {
    // Cleared first: the spawn below raises events whose handlers may start the next merge.
    // A cut-short sequence was already stopped by the engine; a finishing one ends by itself.
    _merging = false;
    _sequence = {};
    DropReusedWorkers();
    // Taken before the list is cleared, for a possible restore. It includes workers destroyed on
    // the way but not those seated again: three gathered with one reseated gives two.
    const int takenOut = static_cast<int>(_gathering.size());
    for (const Gathering& gathering : _gathering)
        if (PlayerController* worker = gathering.Worker.Get()) worker->SetActive(false);
    _gathering.clear();

    PlayerContainer* container = m_playerContainer.Get();
    StandingArea* target = _targetArea.Get();
    // Cleared before the spawn for the same reason as _merging: a merge started by a handler sets
    // its own target, which a later reset would wipe out.
    _targetArea = nullptr;
    if (!container) {
        m_logger.LogError("The squad's roster is gone; the merged worker cannot be spawned");
        return;
    }
    container->LockSpawn(false);
    container->SetPendingMergeLevel(std::nullopt);  // the spawn below saves the real worker
    _newCharLevel = _mergeLevel + 1;

    // The target may have been taken meanwhile (a re-seat of the squad); the roster then picks another.
    if (target && container->IsHeld(target)) target = nullptr;
    const Transform* spot = target ? target->GetStandingTransform() : nullptr;
    // Worked out before the spawn and reported by OnMergeFinished; with no target left it is the
    // roster's own position.
    const Vector3 where = spot ? spot->Position() : container->GetTransform().Position();
    const bool spawned = container->SpawnCharacter(_newCharLevel, target, true, false) != nullptr;
    if (!spawned) RestoreWorkers(*container, takenOut);
    // The refresh above came before the roster had its new worker: one that leaves another group to merge
    // shows the Merge button now, not at the next payment.
    container->LockSpawn(false);
    // A failed spawn ends here, so neither the subclass hook nor the listeners hear of a merge
    // that produced nothing.
    if (!spawned) return;
    OnMergeSpawned(_newCharLevel, interrupted);
    OnMergeFinished.Invoke(*this, where, _newCharLevel);
}

// Without a merged worker the squad gets its workers back, so the merge costs no worker.
void MergeController::RestoreWorkers(PlayerContainer& container, int count) {
    m_logger.LogError(
        fmt::format("The merged worker of level {} could not be spawned; {} worker(s) of level {} "
                    "go back to the squad",
                    _newCharLevel, count, _mergeLevel));
    // Asks the roster for fresh spawns instead of showing the hidden workers again. Each is tried
    // on its own, so one failure does not cost the squad the rest.
    for (int i = 0; i < count; ++i)
        if (!container.SpawnCharacter(_mergeLevel, nullptr, false, false))
            m_logger.LogError(
                fmt::format("A worker of level {} could not go back to the squad", _mergeLevel));
}

// Does nothing here; a subclass can react before the OnMergeFinished listeners run.
void MergeController::OnMergeSpawned(int /*newLevel*/, bool /*interrupted*/) {}

// ---------------------------------------------------------------------------------------------------
// Queries

Vector3 MergeController::GetTargetPos(const Camera& camera) {
    const Transform& t = camera.GetTransform();
    // A camera at the origin looking along +z gives (0, 0, 15).
    return t.Position() + t.Forward() * CAMERA_TARGET_DISTANCE;
}

std::vector<PlayerController*> MergeController::MergingWorkers() const {
    // Destroyed workers are left out, so this can be shorter than the list the merge began with.
    std::vector<PlayerController*> workers;
    for (const Gathering& gathering : _gathering)
        if (PlayerController* worker = gathering.Worker.Get()) workers.push_back(worker);
    return workers;
}

StandingArea* MergeController::GetTargetArea() const {
    return _targetArea.Get();
}

nlohmann::json MergeController::GetStateJson() const {
    // Stays null when there is no target or when the target is not among the roster's spawn areas.
    nlohmann::json area = nullptr;
    if (const StandingArea* target = GetTargetArea())
        if (const PlayerContainer* container = m_playerContainer.Get())
            if (const SpawningAreaController* areas = container->GetSpawnArea())
                for (int i = 0; i < areas->AreaCount(); ++i)
                    if (areas->GetStandingArea(i) == target) area = i;
    // The level is that of the result: merging workers of level 4 reports 5. When idle it is null,
    // although _mergeLevel still holds the last merge's value.
    return {{"merging", _merging},
            {"level", _merging ? nlohmann::json(_mergeLevel + 1) : nlohmann::json(nullptr)},
            {"area", area},
            {"maxLevel", _maxLevel}};
}

}  // namespace heave
