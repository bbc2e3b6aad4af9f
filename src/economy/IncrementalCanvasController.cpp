#include "economy/IncrementalCanvasController.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalManager.h"
#include "platform/base/Log.h"

namespace heave {

void IncrementalCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    if (auto it = data.find("buttons"); it != data.end()) {
        if (it->is_array()) {
            m_buttonNamesGiven = true;
            for (const nlohmann::json& name : *it) {
                if (name.is_string())
                    m_buttonNames.push_back(name.get<std::string>());
                else
                    Log::Warning("IncrementalCanvasController on '{}': a button name {} is no text; skipped",
                                 GetGameObject().Name(), name.dump());
            }
        } else {
            Log::Warning(
                "IncrementalCanvasController on '{}': \"buttons\" is not a list of names; using every "
                "upgrade button beneath",
                GetGameObject().Name());
        }
    }
    if (auto it = data.find("skillButton"); it != data.end()) {
        if (it->is_string())
            m_skillButtonName = it->get<std::string>();
        else
            Log::Warning(
                "IncrementalCanvasController on '{}': \"skillButton\" is not an object name; no skill "
                "button",
                GetGameObject().Name());
    }
}

void IncrementalCanvasController::Awake() {
    CanvasController::Awake();
    CollectButtons();
    if (!m_skillButtonName.empty()) {
        m_skillButton = GetGameObject().FindChild(m_skillButtonName);
        if (!m_skillButton)
            Log::Warning("IncrementalCanvasController on '{}': no skill button object '{}'",
                         GetGameObject().Name(), m_skillButtonName);
    }
}

void IncrementalCanvasController::CollectButtons() {
    if (m_buttonsCollected) return;
    m_buttonsCollected = true;
    GameObject& self = GetGameObject();
    if (!m_buttonNamesGiven) {
        for (IncrementalButtonSetter* setter : self.GetComponentsInChildren<IncrementalButtonSetter>(true))
            _buttonSetters.emplace_back(setter);
        return;
    }
    for (const std::string& name : m_buttonNames) {
        GameObject* object = self.FindChild(name);
        IncrementalButtonSetter* setter = object ? object->GetComponent<IncrementalButtonSetter>() : nullptr;
        if (setter)
            _buttonSetters.emplace_back(setter);
        else
            Log::Warning("IncrementalCanvasController on '{}': no upgrade button '{}'", self.Name(), name);
    }
}

void IncrementalCanvasController::Start() {
    Show();
}

void IncrementalCanvasController::OnEnable() {
    IncrementalManager::OnUpgrade.Add(this, &IncrementalCanvasController::SetButtons);
    CurrencyManager::OnMoneyChanged.Add(this, &IncrementalCanvasController::OnMoneyChanged);
    Ref<IncrementalCanvasController> self(this);
    m_characterSpawnSubscription = SubscribeCharacterSpawn([self] {
        if (IncrementalCanvasController* panel = self.Get()) panel->OnCharacterSpawn();
    });
}

// The character spawn subscription goes too: the event is class-wide and would outlive the panel.
void IncrementalCanvasController::OnDisable() {
    IncrementalManager::OnUpgrade.Remove(this, &IncrementalCanvasController::SetButtons);
    CurrencyManager::OnMoneyChanged.Remove(this, &IncrementalCanvasController::OnMoneyChanged);
    UnsubscribePlayerSpawn();
    if (Unsubscribe undo = std::exchange(m_characterSpawnSubscription, nullptr)) undo();
}

void IncrementalCanvasController::Show(std::function<void()> onComplete) {
    RefreshAll();
    CanvasController::Show(std::move(onComplete));
}

void IncrementalCanvasController::SetButtons(DataType /*type*/) {
    RefreshAll();
}
void IncrementalCanvasController::SetButton(bool /*newWorker*/) {
    RefreshAll();
}
void IncrementalCanvasController::OnMoneyChanged() {
    RefreshAll();
}
void IncrementalCanvasController::OnPlayerSpawn() {
    RefreshAll();
}

void IncrementalCanvasController::OnCharacterSpawn() {
    UnsubscribePlayerSpawn();
    Ref<IncrementalCanvasController> self(this);
    m_playerSpawnSubscription = SubscribePlayerSpawn([self] {
        if (IncrementalCanvasController* panel = self.Get()) panel->OnPlayerSpawn();
    });
}

void IncrementalCanvasController::UnsubscribePlayerSpawn() {
    if (Unsubscribe undo = std::exchange(m_playerSpawnSubscription, nullptr)) undo();
}

void IncrementalCanvasController::RefreshAll() {
    CollectButtons();
    // A refresh may hide or show a button (and so change subscriptions), never the list itself; walking
    // by index keeps the walk safe all the same, without copying the list at every payment.
    for (std::size_t i = 0; i < _buttonSetters.size(); ++i)
        if (IncrementalButtonSetter* setter = _buttonSetters[i].Get()) setter->Refresh();
}

void IncrementalCanvasController::TestButton() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("IncrementalCanvasController: the panel is not active; no test pass");
        return;
    }
    StartCoroutine(TestSequence());
}

void IncrementalCanvasController::StopTest() {
    StopAllCoroutines();
}

Routine IncrementalCanvasController::TestSequence() {
    const std::vector<Ref<IncrementalButtonSetter>> buttons = _buttonSetters;
    for (const Ref<IncrementalButtonSetter>& button : buttons) {
        if (IncrementalButtonSetter* setter = button.Get()) setter->OnTest();
        co_await WaitForEndOfFrame();
    }
}

std::vector<IncrementalButtonSetter*> IncrementalCanvasController::GetButtonSetters() {
    CollectButtons();
    std::vector<IncrementalButtonSetter*> out;
    for (const Ref<IncrementalButtonSetter>& button : _buttonSetters)
        if (IncrementalButtonSetter* setter = button.Get()) out.push_back(setter);
    return out;
}

IncrementalButtonSetter* IncrementalCanvasController::GetButtonSetter(DataType type) {
    for (IncrementalButtonSetter* setter : GetButtonSetters())
        if (setter->GetDataType() == type) return setter;
    return nullptr;
}

nlohmann::json IncrementalCanvasController::GetButtonLooksJson() {
    nlohmann::json looks = nlohmann::json::object();
    for (DataType type : ALL_DATA_TYPES) {
        const IncrementalButtonSetter* setter = GetButtonSetter(type);
        looks[std::string(DataTypeName(type))] =
            setter ? std::string(setter->GetLook()) : std::string("hidden");
    }
    return looks;
}

}  // namespace heave
