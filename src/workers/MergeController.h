#pragma once
// Turns two or three workers of one level into one worker of the next level. The roster picks the
// workers and hands them over through its MergeCharacters hook; the controller takes them out of the
// roster, gathers them on a free standing area for 0.2 s (one step per frame), hides them and has the
// roster spawn the merged worker there with its merge pop. Rival squads use this class as it is; the
// player's squad uses UserMergeController.
//
// One merge runs at a time. A request that cannot be honoured (another merge running, top-level
// workers, workers that are not this roster's, mixed levels, fewer than two) is refused with one line
// and leaves every worker where it was. A merge cut short (the controller disabled or destroyed) ends
// at once, so the workers already taken out of the saved roster are never lost.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ULogger.h"
#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"

namespace heave {

class Camera;
class PlayerContainer;
class PlayerController;
class StandingArea;

class MergeController : public Component {
public:
    /// Highest level a player merge has produced (int, default 0).
    static constexpr const char* MAX_LEVEL_PREF = "MaxLevel";
    /// How long the workers take to gather on the target area.
    static constexpr float MERGE_DURATION = 0.2f;
    /// The workers face a point this far above the target.
    static constexpr float LOOK_HEIGHT = 5.0f;
    /// GetTargetPos: distance in front of the camera.
    static constexpr float CAMERA_TARGET_DISTANCE = 15.0f;

    /// Every merge that produced its worker (any squad's): the merge, where it happened, the new level.
    static inline Event<const MergeController&, Vector3, int> OnMergeFinished;

    /// Starts the merge of `workers` (two or three of one level, in roster order). Refused, with a
    /// logged line and nothing changed, when it cannot be done.
    virtual void MergeCharacters(const std::vector<PlayerController*>& workers);

    /// A point in front of `camera`: its position + 15 × its forward axis.
    static Vector3 GetTargetPos(const Camera& camera);

    bool IsMerging() const { return _merging; }
    /// Highest level ever produced by a player merge ("MaxLevel", read at creation).
    int GetMaxLevel() const { return _maxLevel; }
    /// Level of the worker the last merge produced.
    int GetNewCharLevel() const { return _newCharLevel; }
    /// The workers of the running merge still gathering (empty when idle).
    std::vector<PlayerController*> MergingWorkers() const;
    /// The area the running merge gathers on; null when idle.
    StandingArea* GetTargetArea() const;
    /// The roster this controller merges for (found on need); null when there is none.
    PlayerContainer* GetPlayerContainer();

    /// {"merging", "level" (of the worker the running merge makes; null when idle), "area" (index of the
    /// area it gathers on; null when idle), "maxLevel"}.
    nlohmann::json GetStateJson() const;

    /// "playerContainer": name of the object holding the roster, looked up under this object and then
    /// under each parent in turn (default: this object, its parents, then its children).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The gathering sequence: set-up, one step per frame until 0.2 s have passed, then the spawn.
    /// Reads the accepted workers before its first wait only.
    virtual Routine AnimateMerge(const std::vector<PlayerController*>& workers);
    /// After the merged worker of `newLevel` was spawned. `interrupted`: the merge was cut short by the
    /// controller being disabled or destroyed.
    virtual void OnMergeSpawned(int newLevel, bool interrupted);

    /// Fills `accepted` with the workers that may merge, or leaves it empty (with the reason logged).
    void AcceptWorkers(const std::vector<PlayerController*>& workers,
                       std::vector<PlayerController*>& accepted);
    /// Runs AnimateMerge on accepted workers; at once when the controller cannot host a sequence.
    void StartMerge(const std::vector<PlayerController*>& workers);

    /// Reads "MaxLevel" once (clamped to 0–29).
    void ReadMaxLevel();

    Ref<PlayerContainer> m_playerContainer;
    int _maxLevel = 0;
    int _newCharLevel = 0;
    ULogger m_logger{"MergeController", true};

private:
    struct Gathering {
        Ref<PlayerController> Worker;
        Vector3 Start;
    };

    PlayerContainer* ResolveContainer(bool logMissing);
    void HookContainer(PlayerContainer& container);
    void UnhookContainer();

    void BeginGathering(const std::vector<PlayerController*>& workers);
    void GatherStep();
    void DropReusedWorkers();
    void FinishMerge(bool interrupted);
    StandingArea* SpawnArea(PlayerContainer& container) const;
    void RestoreWorkers(PlayerContainer& container, int count);

    std::string m_playerContainerName;
    Ref<PlayerContainer> _hookedContainer;
    bool _maxLevelRead = false;

    bool _merging = false;
    CoroutineHandle _sequence;
    float _elapsed = 0;
    int _mergeLevel = 0;
    std::vector<Gathering> _gathering;
    std::vector<PlayerController*> _accepted;  // reused from merge to merge
    Ref<StandingArea> _targetArea;
    Vector3 _targetPoint;
};

}  // namespace heave
