#pragma once
// Creates the player's squad at game start from its scene template and is where every other part asks
// for it (CurrentCharacter).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"
#include "workers/IUserSquad.h"

namespace heave {

class PlayerContainer;

class CharacterManager : public SceneSingleton<CharacterManager> {
public:
    static constexpr const char* DEFAULT_TEMPLATE = "templates/player_squad";

    /// Raised after the squad was created and initialised.
    static inline Event<IUserSquad*> OnCharacterSpawn;

    /// LevelManager.GetTotalRivalCount: the number of ranks; the squad starts at that − level index.
    Hook<int()> GetTotalRivalCount{this, "GetTotalRivalCount"};

    /// Destroys the squad there is, creates a new one from the template under the level parent, moves it
    /// to the start x, initialises it with rank = total rival count − level index and announces it.
    void SpawnCharacter();

    /// The player's squad; null before the first spawn (or when the template holds none).
    IUserSquad* CurrentCharacter() const;
    /// The squad as its own type, e.g. CurrentCharacterAs<SquadUserController>().
    template <class T>
    T* CurrentCharacterAs() const {
        return dynamic_cast<T*>(CurrentCharacter());
    }
    /// The squad's root object; null before the first spawn.
    GameObject* CurrentCharacterObject() const { return _currentObject.Get(); }
    /// The roster of the player's squad; null before the first spawn.
    PlayerContainer* CurrentRoster() const;

    /// Uses `objectTemplate` (a scene object template) as the squad to create.
    void SetCharacterTemplate(nlohmann::json objectTemplate) {
        m_characterObject = std::move(objectTemplate);
    }

    /// "characterTemplate": resource name of the squad template (default "templates/player_squad"), or
    /// "characterObject": the template itself; "targetUserPos": object whose x is the squad's start x;
    /// "levelParent": object the squad is created under (default: the scene root).
    void Configure(const nlohmann::json& data) override;

private:
    const nlohmann::json* Template();
    int LevelIndex() const;

    std::string m_templateName = DEFAULT_TEMPLATE;
    nlohmann::json m_characterObject;
    std::shared_ptr<const nlohmann::json> m_loadedTemplate;  // the resource's, when no object is given
    bool _templateRead = false;
    std::string m_targetUserPosName;
    std::string m_levelParentName;
    Ref<GameObject> _currentObject;
    Ref<Component> _currentCharacter;
};

}  // namespace heave
