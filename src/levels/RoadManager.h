#pragma once
// The endless road: a few pieces laid end to end behind the player's squad. Once the squad has gone a
// little way into the piece in front, the piece furthest behind moves to the front and takes the style
// of the rivals met so far, so the road never ends and a style change shows first ahead of the squad.
//
//   squad spawned → pieces at z 0, −L, −2L → squad z ≥ front piece z + 10 → rear piece to the front → …

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class GameObject;
class IUserSquad;
class Road;

class RoadManager : public SceneSingleton<RoadManager> {
public:
    /// Length of one road piece.
    static constexpr float ROAD_LENGTH = 179;
    /// How far past the front piece's start the squad goes before the next piece is moved.
    static constexpr float MOVE_MARGIN = 10;

    /// Takes the spawned squad as the one the road runs under, and lays the pieces out again.
    void SetTargetCharacterTransform(IUserSquad* character);
    /// The player's squad passed a rival: the front piece may put up its offer sign.
    void OnEnemyPassed();

    // Creative operations of the debug menu.
    /// All scenery on or off, by turns.
    void Creative_SwitchEnvironmentEnable();
    /// All scenery off.
    void Creative_DisableEnvironment();
    /// Every road surface on or off, by turns.
    void Creative_SwitchRoadEnable();
    /// Every piece runs ChangeEnvironment(true).
    void Creative_ChangeEnvironment();
    /// Authoring aid: lays the pieces end to end at the length measured from the "roadReference" box
    /// (three times its depth), piece i at z = −i × length.
    void Editor_SetRoad();

    std::vector<Road*> Roads() const;
    /// The piece whose position triggers the next move.
    Road* ComparisonRoad() const { return _currentRoadToComparison.Get(); }
    /// The squad the road follows; null before it spawns or once it is gone.
    GameObject* Target() const { return _targetCharacterTransform.Get(); }
    bool IsTargetReady() const { return _isTargetReady; }
    int CurrentIndex() const { return _currentIndex; }
    float RoadLength() const { return _roadLength; }
    bool EnvironmentEnabled() const { return _envFlag; }
    bool RoadEnabled() const { return _roadFlag; }

    /// "roads": names of the road piece objects in order (default: every Road under this object, in
    /// tree order); "roadReference": name of the object whose box measures a piece for Editor_SetRoad.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ResolveRoads();
    void ResetPlacement();
    void PlaceRoads();
    void MoveRoad();

    std::vector<std::string> m_roadNames;
    std::string m_roadReferenceName;
    std::vector<Ref<Road>> m_roads;
    bool _roadsResolved = false;

    float _roadLength = ROAD_LENGTH;
    Ref<GameObject> _targetCharacterTransform;
    Ref<Road> _currentRoadToComparison;
    bool _isTargetReady = false;
    int _currentIndex = 0;
    int _roadCount = 0;
    bool _envFlag = true;
    bool _roadFlag = true;
    Connection _spawnConnection;
    bool _warnedNoRoads = false;
};

}  // namespace heave
