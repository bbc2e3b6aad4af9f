/*
 * Builds the player's squad from an object template and answers questions about the one that
 * exists. Configure only stores names and, if given, an inline template; SpawnCharacter does the
 * work, replacing the old squad, placing the new one, giving it a rank and then raising
 * OnCharacterSpawn. An inline template wins over the named resource, which is loaded at the first
 * spawn that needs it.
 */
#include "workers/CharacterManager.h"

#include "core/GameManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Templates.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "workers/PlayerContainer.h"

namespace heave {

void CharacterManager::Configure(const nlohmann::json& data) {
    const std::string& owner = GetGameObject().Name();
    TemplateJson::Read(data, "characterTemplate", m_templateName, *this);
    TemplateJson::Read(data, "targetUserPos", m_targetUserPosName, *this);
    TemplateJson::Read(data, "levelParent", m_levelParentName, *this);
    if (const auto it = data.find("characterObject"); it != data.end()) {
        if (it->is_object()) {
            // The flag keeps the named resource from being loaded later, even if
            // SetCharacterTemplate replaces this object with a value that is not an object.
            m_characterObject = *it;
            _templateRead = true;
        } else {
            Log::Warning("CharacterManager on '{}': \"characterObject\" is not an object template", owner);
        }
    }
}

// The resource is read on first need, so a bad template costs one error line, not the game.
const nlohmann::json* CharacterManager::Template() {
    if (m_characterObject.is_object()) return &m_characterObject;
    if (!_templateRead) {
        // Set before the load, so a failed load is remembered too: later calls return null without
        // trying again.
        _templateRead = true;
        m_loadedTemplate = Templates::Raw(m_templateName);  // shared as read, includes in place
    }
    return m_loadedTemplate.get();
}

int CharacterManager::LevelIndex() const {
    if (const GameManager* game = GameManager::TryInstance()) return game->GetLevelIndex();
    // The manager reads the very same stored index on every call.
    return PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0);
}

void CharacterManager::SpawnCharacter() {
    Scene& scene = GetScene();
    // Both references are cleared along with the old squad, so an early return below leaves no
    // current squad instead of a stale one.
    if (GameObject* old = _currentObject.Get()) scene.Destroy(old);
    _currentObject = nullptr;
    _currentCharacter = nullptr;

    const nlohmann::json* objectTemplate = Template();
    if (!objectTemplate) {
        Log::Error("CharacterManager: no squad template; the player's squad is not created");
        return;
    }
    GameObject* parent = m_levelParentName.empty() ? nullptr : scene.Find(m_levelParentName);
    if (!parent && !m_levelParentName.empty())
        Log::Warning("CharacterManager: no level parent '{}'; the squad is created at the root",
                     m_levelParentName);
    // The address tells where the template came from: a loaded resource still has its includes in
    // place and needs InstantiateIncluding.
    GameObject* squadObject = objectTemplate == m_loadedTemplate.get()
                                  ? scene.InstantiateIncluding(*objectTemplate, parent)
                                  : scene.Instantiate(*objectTemplate, parent);
    if (!squadObject) return;
    // Kept before the controller lookup, so a template without one still gives an object and a
    // roster, while CurrentCharacter stays null.
    _currentObject = squadObject;

    if (!m_targetUserPosName.empty()) {
        if (const GameObject* target = scene.Find(m_targetUserPosName)) {
            Transform& t = squadObject->GetTransform();
            Vector3 position = t.Position();
            // Only x is taken over: a template at (0, 1, 4) with a target at x = 3 ends at (3, 1,
            // 4).
            position.x = target->GetTransform().Position().x;
            t.SetPosition(position);
        } else {
            Log::Warning(
                "CharacterManager: no start position '{}'; the squad stays where its template puts it",
                m_targetUserPosName);
        }
    }

    IUserSquad* squad = squadObject->GetComponentInChildren<IUserSquad>(true);
    if (!squad) {
        Log::Error("CharacterManager: the squad template holds no player squad controller");
        return;
    }
    _currentCharacter = dynamic_cast<Component*>(squad);
    const int total = GetTotalRivalCount();
    // With 30 rivals and level index 4 the squad starts at rank 26. Initialising comes before the
    // event, so handlers receive a squad that is ready.
    squad->Initialize(total - LevelIndex());
    OnCharacterSpawn.Invoke(squad);
}

PlayerContainer* CharacterManager::CurrentRoster() const {
    GameObject* squad = _currentObject.Get();
    return squad ? squad->GetComponentInChildren<PlayerContainer>(true) : nullptr;
}

IUserSquad* CharacterManager::CurrentCharacter() const {
    Component* component = _currentCharacter.Get();
    return component ? dynamic_cast<IUserSquad*>(component) : nullptr;
}

}  // namespace heave
