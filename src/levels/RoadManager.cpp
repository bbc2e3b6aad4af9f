/*
 * Keeps the road going under the squad by reusing a fixed set of pieces. A spawn event, or the
 * squad already present when the object is enabled, sets the target and lays the pieces out from z
 * 0 backwards. From then on Update compares the squad with one comparison piece, and MoveRoad
 * brings the rear piece to the front and makes it the new comparison. The scenery and surface
 * switches are kept here and applied again to a moved piece, since its style may have changed on
 * the way.
 */
#include "levels/RoadManager.h"

#include <nlohmann/json.hpp>

#include "levels/Road.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/TemplateJson.h"
#include "workers/CharacterManager.h"
#include "workers/IUserSquad.h"

namespace heave {

void RoadManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "roads", m_roadNames, *this);
    TemplateJson::Read(data, "roadReference", m_roadReferenceName, *this);
    _roadsResolved = false;
}

void RoadManager::Awake() {
    // The pieces must be found first, because ResetPlacement takes its count and first comparison
    // piece from the list.
    ResolveRoads();
    ResetPlacement();
}

void RoadManager::OnEnable() {
    // Removing the old connection first keeps a repeated enable from subscribing twice, which
    // would lay the road out twice per spawn.
    CharacterManager::OnCharacterSpawn.Remove(_spawnConnection);
    _spawnConnection =
        CharacterManager::OnCharacterSpawn.Add(this, &RoadManager::SetTargetCharacterTransform);
    // A squad spawned while the road was switched off is still the one to follow.
    if (Target()) return;
    // The spawn event may have fired before this subscription, so the current squad is also asked
    // for directly.
    if (const CharacterManager* characters = CharacterManager::TryInstance())
        if (IUserSquad* squad = characters->CurrentCharacter()) SetTargetCharacterTransform(squad);
}

void RoadManager::OnDisable() {
    CharacterManager::OnCharacterSpawn.Remove(_spawnConnection);
    _spawnConnection = {};
}

void RoadManager::Start() {
    // Gives every piece its first style from the stored rival total, with no creative shift.
    for (Road* road : Roads()) road->ChangeEnvironment(false);
}

void RoadManager::ResolveRoads() {
    if (_roadsResolved) return;
    _roadsResolved = true;
    GameObject& self = GetGameObject();
    m_roads.clear();
    if (m_roadNames.empty()) {
        for (Road* road : self.GetComponentsInChildren<Road>(true)) m_roads.emplace_back(road);
    } else {
        for (const std::string& name : m_roadNames) {
            GameObject* holder = self.FindNearest(name);
            Road* road = holder ? holder->GetComponent<Road>() : nullptr;
            if (!road) {
                // A wrong name drops only that piece; the others keep their order and close up, so
                // the piece count is that of the pieces found.
                Log::Warning("RoadManager: no road piece '{}'", name);
                continue;
            }
            m_roads.emplace_back(road);
        }
    }
}

std::vector<Road*> RoadManager::Roads() const {
    std::vector<Road*> out;
    for (const Ref<Road>& road : m_roads)
        if (Road* live = road.Get()) out.push_back(live);
    return out;
}

// Makes the first piece the front again. PlaceRoads relies on the count and length set here, so
// this has to run before it.
void RoadManager::ResetPlacement() {
    _roadLength = ROAD_LENGTH;
    _roadCount = static_cast<int>(m_roads.size());
    _currentIndex = 0;
    _currentRoadToComparison = m_roads.empty() ? nullptr : m_roads.front();
}

void RoadManager::PlaceRoads() {
    for (int i = 0; i < _roadCount; ++i) {
        Road* road = m_roads[static_cast<std::size_t>(i)].Get();
        if (!road) continue;
        Transform& t = road->GetTransform();
        Vector3 position = t.Position();
        // With a length of 179, pieces 0, 1 and 2 stand at z 0, −179 and −358; x and y are left
        // alone.
        position.z = -static_cast<float>(i) * _roadLength;
        t.SetPosition(position);
    }
}

void RoadManager::SetTargetCharacterTransform(IUserSquad* character) {
    // The interface is not itself a scene component, so the cast goes across to the Component
    // side; a null or an object that is no component leaves the present target and layout
    // untouched.
    auto* squad = dynamic_cast<Component*>(character);
    if (!squad) return;
    _isTargetReady = true;
    _targetCharacterTransform = &squad->GetGameObject();
    ResetPlacement();
    PlaceRoads();
}

void RoadManager::Update() {
    if (!_isTargetReady) return;
    const GameObject* target = Target();
    const Road* comparison = ComparisonRoad();
    if (!target || !comparison) return;
    // The first move comes at squad z 10. The moved piece then stands at z 179 and is compared
    // next, so the second move comes at z 189.
    if (target->GetTransform().Position().z >= comparison->GetTransform().Position().z + MOVE_MARGIN)
        MoveRoad();
}

// The piece behind the others moves one whole road length ahead, in front of the rest, and is the one
// compared against next. The index steps by count − 1, so it names the rear piece each time (with three
// pieces: +2).
void RoadManager::MoveRoad() {
    if (_roadCount <= 0) {
        if (!_warnedNoRoads) Log::Warning("RoadManager: no road pieces to move");
        _warnedNoRoads = true;
        return;
    }
    // With three pieces the index runs 0, 2, 4 and the pieces moved are 2, 1, 0, then 2 again.
    // Each jumps 3 × 179 = 537, so piece 2 goes from −358 to 179 and piece 1 from −179 to 358.
    const int moved = (_currentIndex + _roadCount - 1) % _roadCount;
    Road* road = m_roads[static_cast<std::size_t>(moved)].Get();
    _currentIndex += _roadCount - 1;
    _currentRoadToComparison = road;
    if (!road) return;
    road->GetTransform().Translate({0, 0, _roadLength * static_cast<float>(_roadCount)});
    road->ChangeEnvironment(false);
    // A sign put up on this piece told the distance of an earlier pass: it would be stale ahead.
    road->ResetSigns();
    if (!_envFlag) road->SetEnvironmentEnable(false);
    if (!_roadFlag) road->SetRoadEnable(false);
}

void RoadManager::OnEnemyPassed() {
    if (Road* road = ComparisonRoad()) road->ShouldInitOfferSign();
}

void RoadManager::Creative_SwitchEnvironmentEnable() {
    _envFlag = !_envFlag;
    for (Road* road : Roads()) road->SetEnvironmentEnable(_envFlag);
}

void RoadManager::Creative_DisableEnvironment() {
    // Setting the flag to true first makes the toggle below end at false, whatever the state was
    // before.
    _envFlag = true;
    Creative_SwitchEnvironmentEnable();
}

void RoadManager::Creative_SwitchRoadEnable() {
    _roadFlag = !_roadFlag;
    for (Road* road : Roads()) road->SetRoadEnable(_roadFlag);
}

void RoadManager::Creative_ChangeEnvironment() {
    for (Road* road : Roads()) {
        road->ChangeEnvironment(true);
        // A style change works on the scenery sets, so a switched-off state is applied again after
        // it.
        if (!_envFlag) road->SetEnvironmentEnable(false);
    }
}

void RoadManager::Editor_SetRoad() {
    GameObject* reference =
        m_roadReferenceName.empty() ? nullptr : GetGameObject().FindNearest(m_roadReferenceName);
    const MeshBox* box = reference ? reference->GetComponent<MeshBox>() : nullptr;
    if (!box) {
        Log::Warning("RoadManager: no road reference box '{}' to measure", m_roadReferenceName);
        return;
    }
    // A box 10 deep at scale 2 gives 60, so the pieces go to z 0, −60 and −120. The measured
    // length is used for this layout only and is not stored.
    const float length = 3 * box->Size.z * reference->GetTransform().LossyScale().z;
    const std::vector<Road*> roads = Roads();
    for (std::size_t i = 0; i < roads.size(); ++i) {
        Transform& t = roads[i]->GetTransform();
        Vector3 position = t.Position();
        position.z = -static_cast<float>(i) * length;
        t.SetPosition(position);
    }
}

}  // namespace heave
