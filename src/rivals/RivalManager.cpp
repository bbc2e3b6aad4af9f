/*
 * Makes rivals from an object template, keeps idle ones in a pool and tracks the current and the
 * previous rival of the level. Configure supplies the template and parent that Awake needs to fill
 * the pool, so it has to run first. SpawnRival then takes a rival from the pool, picks its AI
 * level and initialises it from the data store, and ReturnRivalToPool takes it back. Rivals are
 * held as component references that read null once destroyed, so the readers check them on each
 * use.
 */
#include "rivals/RivalManager.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "race/SquadController.h"
#include "rivals/RivalBehaviourController.h"
#include "workers/PlayerContainer.h"

namespace heave {

// ---- set-up --------------------------------------------------------------------------------------------

void RivalManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "rivalTemplate", m_rivalTemplateName, *this);
    TemplateJson::Read(data, "levelParent", m_levelParentName, *this);
    if (const auto it = data.find("rivalObject"); it != data.end()) {
        if (it->is_object()) {
            // An inline object wins over the named resource, which Template() then never loads.
            m_rivalAsset = *it;
            _templateRead = true;
        } else {
            Log::Warning("RivalManager: \"rivalObject\" is not an object template");
        }
    }
    if (const auto it = data.find("rivalDecisionSystemActive"); it != data.end()) {
        if (it->is_boolean())
            RivalDecisionSystemActive = it->get<bool>();
        else
            Log::Warning("RivalManager: \"rivalDecisionSystemActive\" is not a boolean");
    }
}

void RivalManager::Awake() {
    // The configured flag goes into the remote lookup and is replaced by its result, so
    // Configure's value counts only if it was set before this point.
    RivalDecisionSystemActive = RemoteConfigUtility::GetInstance().GetRemoteWithKey(
        RemoteKey::RIVAL_AI_ENABLE, RivalDecisionSystemActive, true);
    if (!m_levelParentName.empty()) {
        m_levelParent = GetScene().Find(m_levelParentName);
        if (!m_levelParent)
            Log::Warning("RivalManager: no level parent '{}'; rivals are created at the root",
                         m_levelParentName);
    }
    // Calls GetRival directly because GetRivalFromPool would hand back the rival pooled on the
    // previous pass, and the pool would end up with one rival instead of POOL_SIZE.
    for (int i = 0; i < POOL_SIZE; ++i)
        if (IRivalSquad* rival = GetRival(Vector3::Zero())) ReturnRivalToPool(rival);
}

// The resource is read on first need, so a bad template costs one error line, not the game.
const nlohmann::json* RivalManager::Template() {
    if (m_rivalAsset.is_object()) return &m_rivalAsset;
    if (!_templateRead) {
        // Set before the load so that a failed attempt is remembered too: later calls return the
        // null pointer without reading again.
        _templateRead = true;
        m_loadedTemplate = Templates::Raw(m_rivalTemplateName);  // shared as read, includes in place
    }
    return m_loadedTemplate.get();
}

// A cross-cast from the interface to the component base. It gives null for a null rival and for an
// implementation that is not a component.
Component* RivalManager::AsComponent(IRivalSquad* rival) {
    return dynamic_cast<Component*>(rival);
}

IRivalSquad* RivalManager::AsRival(Component* component) {
    return dynamic_cast<IRivalSquad*>(component);
}

// ---- pool ----------------------------------------------------------------------------------------------

IRivalSquad* RivalManager::GetRival(Vector3 pos) {
    const nlohmann::json* objectTemplate = Template();
    if (!objectTemplate) return nullptr;
    Scene& scene = GetScene();
    // The address tells which source Template() chose: the shared resource needs its includes
    // handled while instantiating, the inline object does not.
    GameObject* rivalObject = objectTemplate == m_loadedTemplate.get()
                                  ? scene.InstantiateIncluding(*objectTemplate, m_levelParent.Get())
                                  : scene.Instantiate(*objectTemplate, m_levelParent.Get());
    if (!rivalObject) return nullptr;
    rivalObject->GetTransform().SetPosition(pos);
    rivalObject->GetTransform().SetRotation(Quaternion::Identity());
    IRivalSquad* rival = rivalObject->GetComponentInChildren<IRivalSquad>(true);
    Component* component = AsComponent(rival);
    if (!component) {
        Log::Error("RivalManager: the rival template holds no rival squad controller; no rival is created");
        // Without this the half-made object would stay in the scene with nothing tracking it.
        scene.Destroy(rivalObject);
        return nullptr;
    }
    // Entries of destroyed squads are dropped before each addition, so the list does not pile up
    // dead rivals.
    std::erase_if(_createdRivals, [](const MadeRival& made) { return !made.Squad; });
    _createdRivals.push_back({Ref<Component>(component), Ref<GameObject>(rivalObject)});
    return rival;
}

// The squad may sit on a child of the instantiated object, while placing and switching must affect
// the whole rival, so the root recorded by GetRival is looked up. A squad that is not in the list
// falls back on its own object.
GameObject* RivalManager::RootOf(Component* squad) const {
    for (const MadeRival& made : _createdRivals)
        if (made.Squad.Get() == squad) return made.Root.Get();
    return squad ? &squad->GetGameObject() : nullptr;
}

void RivalManager::ReturnRivalToPool(IRivalSquad* rival) {
    Component* component = AsComponent(rival);
    // A rival pooled twice could be handed out for two spawns at once, so a second return does
    // nothing.
    if (!component || IsInPool(rival)) return;
    rival->ReleaseActivePlayers();
    RootOf(component)->SetActive(false);
    _rivalPool.emplace_back(component);
}

IRivalSquad* RivalManager::GetRivalFromPool(Vector3 pos) {
    // Rivals destroyed behind the manager's back (a scene reload) read as null; drop them.
    std::erase_if(_rivalPool, [](const Ref<Component>& r) { return !r; });
    if (_rivalPool.empty()) return GetRival(pos);
    // Taken from the front while returns go to the back, so the rival idle the longest is reused
    // first.
    Component* component = _rivalPool.front().Get();
    GameObject* rivalObject = RootOf(component);
    // Moved while still inactive, so it does not come alive at its old place.
    rivalObject->GetTransform().SetPosition(pos);
    _rivalPool.erase(_rivalPool.begin());
    rivalObject->SetActive(true);
    return AsRival(component);
}

bool RivalManager::IsInPool(const IRivalSquad* rival) const {
    return rival && std::any_of(_rivalPool.begin(), _rivalPool.end(),
                                [rival](const Ref<Component>& r) { return r && AsRival(r.Get()) == rival; });
}

// Destroyed rivals keep their entry until the next GetRivalFromPool call, so the size of the list
// could be too high.
int RivalManager::PoolCount() const {
    return static_cast<int>(std::count_if(_rivalPool.begin(), _rivalPool.end(),
                                          [](const Ref<Component>& r) { return static_cast<bool>(r); }));
}

int RivalManager::CreatedRivalCount() const {
    return static_cast<int>(std::count_if(_createdRivals.begin(), _createdRivals.end(),
                                          [](const MadeRival& r) { return static_cast<bool>(r.Squad); }));
}

// ---- levels --------------------------------------------------------------------------------------------

RivalDataStore& RivalManager::GetDataStore() {
    // The first call loads the document. The store is then kept, so the win and lose moves it adds
    // to a record are still there for later rivals.
    if (!_rivalDataStore) _rivalDataStore = std::make_unique<RivalDataStore>();
    return *_rivalDataStore;
}

int RivalManager::NextAiLevel(const std::vector<int>& aiLevels) {
    if (aiLevels.empty()) {
        const auto& records = GetDataStore().Remote.rivalAISerializableList.RivalAISerializables;
        const int level = records.empty() ? 0 : records.front().aILevel;
        Log::Warning("RivalManager: the level has no AI levels; the rival gets AI level {}", level);
        return level;
    }
    // Cycles through the level's list: with levels {3, 5, 7} and a count of 4, 4 % 3 = 1 gives
    // level 5.
    return aiLevels[static_cast<std::size_t>(_rivalCount) % aiLevels.size()];
}

void RivalManager::SpawnRival(GroupSerializable& serializable, Vector3 pos, int order) {
    // Only a live current rival moves to previous; after a failed spawn the older previous rival
    // stays. Nothing is returned to the pool here.
    if (currentRival) previousRival = currentRival;
    const int aiLevel = NextAiLevel(serializable.aiLevels);
    IRivalSquad* rival = GetRivalFromPool(pos);
    currentRival = AsComponent(rival);
    if (!rival) {
        Log::Error("RivalManager: no rival could be made; the level has no rival");
        return;
    }
    // The count moves on only after a successful spawn, so a failed one leaves the same AI level
    // for the next attempt.
    rival->Initialize(serializable, order, aiLevel, GetDataStore());
    // Wrapping keeps the index non-negative on the (theoretical) two-billionth rival of a segment.
    _rivalCount = _rivalCount == INT_MAX ? 0 : _rivalCount + 1;
}

void RivalManager::RivalRaceActions(bool isBehind) {
    if (isBehind) return;
    if (IRivalSquad* rival = CurrentRival()) rival->OnPassed();
}

void RivalManager::OrderChanged(bool) {}

void RivalManager::UpdateCurrentRivalPower() {
    IRivalSquad* rival = CurrentRival();
    if (!rival) return;
    rival->RecomputeUpgradePower();
    rival->SetRivalSquadPower();
}

void RivalManager::OnSegmentUpgrade(int segment) {
    // The next rival starts again at the first entry of its group's AI levels, as 0 % n is 0.
    _rivalCount = 0;
    UpdateCurrentRivalPower();
    if (IRivalSquad* rival = CurrentRival()) rival->OnSegmentUpgrade(segment);
}

// Reaches only the previous and the current rival; others waiting in the pool are not told.
void RivalManager::ChangeDebugger(bool flag) {
    _debuggerEnable = flag;
    if (IRivalSquad* rival = PreviousRival()) rival->ChangeDebugger(flag);
    if (IRivalSquad* rival = CurrentRival()) rival->ChangeDebugger(flag);
}

// ---- reading -------------------------------------------------------------------------------------------

IRivalSquad* RivalManager::CurrentRival() const {
    return AsRival(currentRival.Get());
}

IRivalSquad* RivalManager::PreviousRival() const {
    return AsRival(previousRival.Get());
}

GameObject* RivalManager::CurrentRivalObject() const {
    Component* component = currentRival.Get();
    return component ? RootOf(component) : nullptr;
}

// Gives JSON null without a live current rival. A rival without a behaviour controller still gets
// a full record: aiLevel is null, the flags are false and movesLeft is 0.
nlohmann::json RivalManager::GetStateJson() const {
    IRivalSquad* rival = CurrentRival();
    if (!rival) return nullptr;
    nlohmann::json state;
    state["z"] = CurrentRivalObject()->GetTransform().Position().z;
    const RivalBehaviourController* behaviour = rival->GetBehaviourController();
    state["aiLevel"] = behaviour ? nlohmann::json(behaviour->Decider.AiLevel()) : nlohmann::json(nullptr);
    state["rank"] = rival->GetCurrentOrder();
    state["power"] = rival->GetSquadPower();
    state["rush"] = behaviour && behaviour->IsRushModeEnable();
    state["decisions"] = behaviour && behaviour->DecisionsEnabled;
    state["deciding"] = behaviour && behaviour->IsDecisionLoopRunning();
    state["raceOver"] = behaviour && !behaviour->IsEnabled();
    state["movesLeft"] = behaviour ? static_cast<int>(behaviour->Decider.MoveList().size()) : 0;
    // A previous rival back in the pool has left the road.
    const IRivalSquad* previous = PreviousRival();
    state["previous"] = previous != nullptr && !IsInPool(previous);
    // The keys come from the roster, which only a SquadController offers; other rivals report an
    // empty array.
    const auto* squad = dynamic_cast<const SquadController*>(rival);
    const PlayerContainer* roster = squad ? squad->Container() : nullptr;
    state["keys"] = roster ? roster->GetStateJson()["keys"] : nlohmann::json::array();
    return state;
}

// A rival already back in the pool is still reported, with pooled true, because returning it does
// not clear previousRival.
nlohmann::json RivalManager::GetPreviousRivalStateJson() const {
    IRivalSquad* rival = PreviousRival();
    const Component* component = AsComponent(rival);
    if (!component) return nullptr;
    return {{"z", component->GetTransform().Position().z},
            {"power", rival->GetSquadPower()},
            {"pooled", IsInPool(rival)}};
}

}  // namespace heave
