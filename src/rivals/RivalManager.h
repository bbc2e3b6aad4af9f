#pragma once
// Owner of the rival squads: a small pool of rival objects made from the rival template, the rival of the
// level being played and the one before it (which stays on the road until it falls out of view), the
// AI level each new rival gets from the level's aiLevels, and the AI document.
//
// Rivals cycle: pool → current rival → previous rival → pool. The master switch of the rival AI is read
// once, when the manager wakes.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"
#include "race/GroupSerializable.h"
#include "rivals/IRivalSquad.h"
#include "rivals/RivalDataStore.h"

namespace heave {

class GameObject;

class RivalManager : public SceneSingleton<RivalManager> {
public:
    static constexpr int POOL_SIZE = 3;
    static constexpr const char* DEFAULT_TEMPLATE = "templates/rival";

    /// Master switch of the rival AI: RIVAL_AI_ENABLE (versioned) read when the manager wakes, with the
    /// scene's setting as the default.
    bool RivalDecisionSystemActive = false;

    /// Places the level's rival: the current rival becomes the previous one, a rival is taken from the
    /// pool at `pos`, initialised with the AI level `serializable.aiLevels[count mod size]` and rank
    /// `order`, and the count goes up.
    void SpawnRival(GroupSerializable& serializable, Vector3 pos, int order);

    /// The AI level the next rival gets: `aiLevels[count mod size]`. An empty list (a bad level table)
    /// gives the AI document's first level, with a warning.
    int NextAiLevel(const std::vector<int>& aiLevels);

    /// A pooled rival moved to `pos` and activated, or a new one when the pool is empty. Null (after an
    /// error line) when the template holds no rival squad.
    IRivalSquad* GetRivalFromPool(Vector3 pos);
    /// Frees the rival's workers, deactivates it and pools it; nothing when it is pooled already.
    void ReturnRivalToPool(IRivalSquad* rival);
    /// A new rival from the template at `pos`, no rotation, under the level parent.
    IRivalSquad* GetRival(Vector3 pos);

    /// Created on first call and then kept.
    RivalDataStore& GetDataStore();

    /// The order between the player and the current rival changed; `isBehind` false: the player passed it.
    void RivalRaceActions(bool isBehind);
    /// A previous rival's side of the player changed. Nothing to do.
    void OrderChanged(bool isBehind);
    /// The current rival's upgrade power is recomputed, then its squad power set from its roster.
    void UpdateCurrentRivalPower();
    /// After a segment change: the AI levels start again from the first, and the current rival is told.
    void OnSegmentUpgrade(int segment);
    /// Stores the debugger switch and passes it to the previous and the current rival.
    void ChangeDebugger(bool flag);

    IRivalSquad* CurrentRival() const;
    IRivalSquad* PreviousRival() const;
    GameObject* CurrentRivalObject() const;
    bool IsDebuggerEnable() const { return _debuggerEnable; }
    /// Rivals spawned since the last segment change.
    int GetRivalCount() const { return _rivalCount; }
    int PoolCount() const;
    bool IsInPool(const IRivalSquad* rival) const;
    /// Every rival object the manager has made and that still exists.
    int CreatedRivalCount() const;

    /// The current rival for the state output: {"z", "aiLevel", "rank", "power", "rush", "decisions"
    /// (started by the race), "deciding" (loop running), "raceOver", "movesLeft", "previous" (the previous
    /// rival is still on the road), "keys" (its roster's levels)}; null without a current rival.
    nlohmann::json GetStateJson() const;
    /// The previous rival: {"z", "power", "pooled" (back in the pool: off the road)}; null without one.
    nlohmann::json GetPreviousRivalStateJson() const;

    /// "rivalTemplate": resource name of the rival template (default "templates/rival"), or "rivalObject":
    /// the template itself; "levelParent": object the rivals are created under (default: the scene root);
    /// "rivalDecisionSystemActive": the scene's default for the AI switch (bool).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    const nlohmann::json* Template();
    static Component* AsComponent(IRivalSquad* rival);
    static IRivalSquad* AsRival(Component* component);

    Ref<Component> currentRival;
    Ref<Component> previousRival;
    nlohmann::json m_rivalAsset;
    std::shared_ptr<const nlohmann::json> m_loadedTemplate;  // the resource's, when no object is given
    std::string m_rivalTemplateName = DEFAULT_TEMPLATE;
    bool _templateRead = false;
    std::string m_levelParentName;
    Ref<GameObject> m_levelParent;
    std::unique_ptr<RivalDataStore> _rivalDataStore;
    bool _debuggerEnable = false;
    int _rivalCount = 0;
    /// A rival's squad controller and the object made from the template (which may hold it below).
    struct MadeRival {
        Ref<Component> Squad;
        Ref<GameObject> Root;
    };
    /// The template object of a rival: what is moved, activated and deactivated.
    GameObject* RootOf(Component* squad) const;

    std::vector<Ref<Component>> _rivalPool;
    std::vector<MadeRival> _createdRivals;
};

}  // namespace heave
