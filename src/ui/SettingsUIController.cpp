/*
 * Ties the three switches to the stored preferences, the audio and the haptic manager. Start
 * applies the stored state and then shows the screen, which wires the close and gear buttons. A
 * click on a switch goes through OnSwitch, which applies the flipped value, stores it and redraws
 * that switch from the store. The preferences are the one source of truth: the switches only
 * mirror them. GetSprite also serves the switches, checking their picture names against this
 * screen's list.
 */
#include "ui/SettingsUIController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "platform/audio/Audio.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/HapticManager.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

// Gives 0 when there is no game manager, so an event can still be sent.
int GameLevel() {
    const GameManager* game = GameManager::TryInstance();
    return game ? game->GetLevel() : 0;
}

void SendSwitchEvent(const char* name, bool value) {
    Zentar::Event(name, GameLevel(), Params::New().Set("isActive", value ? "True" : "False"));
}

}  // namespace

// Looked up in the active scene on each call and not cached, so a scene change cannot leave a
// stale pointer behind.
SettingsUIController* SettingsUIController::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->TryGet<SettingsUIController>() : nullptr;
}

std::string SettingsUIController::GetSprite(const std::string& name) {
    const SettingsUIController* screen = Instance();
    // Without a settings screen there is no list to check against, so the name passes unchanged.
    if (!screen) return name;
    const std::vector<std::string>& sprites = screen->m_sprites;
    if (std::find(sprites.begin(), sprites.end(), name) != sprites.end()) return name;
    Log::Warning("SettingsUIController: no sprite '{}' among the screen's sprites", name);
    return "";
}

void SettingsUIController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "soundButton", m_soundName, *this);
    TemplateJson::Read(data, "musicButton", m_musicName, *this);
    TemplateJson::Read(data, "hapticButton", m_hapticName, *this);
    TemplateJson::Read(data, "closeButton", m_closeName, *this);
    TemplateJson::Read(data, "settingsButton", m_settingsName, *this);
    TemplateJson::Read(data, "version", m_versionName, *this);
    TemplateJson::Read(data, "panel", m_panelName, *this);
    TemplateJson::Read(data, "sprites", m_sprites, *this);
}

void SettingsUIController::Awake() {
    CanvasController::Awake();
    FetchParts();
}

void SettingsUIController::FetchParts() {
    // The flag is set before the search and stays set even when a part is missing, so the names
    // must be configured before the first call.
    if (m_partsFetched) return;
    m_partsFetched = true;
    GameObject& self = GetGameObject();
    constexpr const char* OWNER = "SettingsUIController";
    m_soundButtonComponent = FindPart<SettingsButtonComponent>(self, m_soundName, OWNER);
    m_musicButtonComponent = FindPart<SettingsButtonComponent>(self, m_musicName, OWNER);
    m_hapticButtonComponent = FindPart<SettingsButtonComponent>(self, m_hapticName, OWNER);
    m_closeButton = FindPart<Button>(self, m_closeName, OWNER);
    m_settingsButton = FindPart<Button>(self, m_settingsName, OWNER);
    m_version = FindPart<Text>(self, m_versionName, OWNER);
    SettingsPanel = FindPartObject(self, m_panelName, OWNER);
}

// The stored switches take over from the remote haptic switch, and the sounds start as the player left
// them.
void SettingsUIController::Start() {
    ApplyStoredSettings();
    Show(nullptr);
}

// Start calls this, and so does the success screen after it has deleted the preferences; GetPref
// then falls back to its default and all three switches come back on.
void SettingsUIController::ApplyStoredSettings() {
    if (HapticManager* haptics = HapticManager::TryInstance())
        haptics->SetActiveHaptic(GetPref(SettingsType::Haptic));
    Audio::SetSoundOn(GetPref(SettingsType::Sound));
    Audio::SetMusicOn(GetPref(SettingsType::Music));
    Init();
}

void SettingsUIController::Show(std::function<void()> onAction) {
    // Show is public and may come before Awake, so the parts are fetched here too; a second call
    // returns at once.
    FetchParts();
    if (Text* version = m_version.Get()) version->SetText("v" + Application::Version());
    Ref<SettingsUIController> self(this);
    if (Button* close = m_closeButton.Get()) {
        // Emptied before adding, so a repeated Show leaves one handler on the button. The captured
        // Ref turns a click that outlives the screen into a no-op.
        close->onClick.Clear();
        close->onClick.Add([self] {
            if (SettingsUIController* screen = self.Get()) screen->HideSettingsUi();
        });
    }
    if (Button* gear = m_settingsButton.Get()) {
        gear->onClick.Clear();
        gear->onClick.Add([self] {
            if (SettingsUIController* screen = self.Get()) screen->ShowSettingsUi();
        });
    }
    Init();
    CanvasController::Show(std::move(onAction));
}

void SettingsUIController::Init() {
    UpdatePref(SettingsType::Sound);
    UpdatePref(SettingsType::Music);
    UpdatePref(SettingsType::Haptic);
}

SettingsButtonComponent* SettingsUIController::GetSettingsComponent(SettingsType type) const {
    switch (type) {
        case SettingsType::Sound:
            return m_soundButtonComponent.Get();
        case SettingsType::Music:
            return m_musicButtonComponent.Get();
        case SettingsType::Haptic:
            return m_hapticButtonComponent.Get();
    }
    return nullptr;
}

// A missing key reads as 1, so a new install starts with everything on. Only 1 counts as on;
// another stored number reads as off.
bool SettingsUIController::GetPref(SettingsType type) {
    return PlayerPrefs::GetInt(SettingsTypeName(type), 1) == 1;
}

// Hands the switch a fresh click action each time it redraws it, which relies on Init replacing
// the earlier one. A switch that was not found is skipped.
void SettingsUIController::UpdatePref(SettingsType type) {
    SettingsButtonComponent* button = GetSettingsComponent(type);
    if (!button) return;
    Ref<SettingsUIController> self(this);
    button->Init(GetPref(type), type, [self, type] {
        if (SettingsUIController* screen = self.Get()) screen->OnSwitch(type);
    });
}

// The new value comes from the store, not from what the button shows. With 1 stored, GetPref is
// true, value becomes false, the setter turns the feature off and 0 is written.
void SettingsUIController::OnSwitch(SettingsType type) {
    const bool value = !GetPref(type);
    switch (type) {
        case SettingsType::Sound:
            SetSoundActive(value);
            break;
        case SettingsType::Music:
            SetMusicActive(value);
            break;
        case SettingsType::Haptic:
            SetHapticActive(value);
            break;
    }
    PlayerPrefs::SetInt(SettingsTypeName(type), value ? 1 : 0);
    PlayerPrefs::Save();
    // Must follow SetInt, because it reads the preference again; called earlier it would redraw
    // the old state.
    UpdatePref(type);
}

// Reports and applies the state but stores nothing. OnSwitch writes the preference, so a direct
// call holds only until the stored settings are applied again.
void SettingsUIController::SetSoundActive(bool value) {
    SendSwitchEvent(SOUND_EVENT, value);
    Audio::SetSoundOn(value);
}

void SettingsUIController::SetHapticActive(bool value) {
    SendSwitchEvent(VIBRATION_EVENT, value);
    // Without a haptic manager only the event is sent here; ApplyStoredSettings passes the stored
    // state on when it next runs with one present.
    if (HapticManager* haptics = HapticManager::TryInstance()) haptics->SetActiveHaptic(value);
}

void SettingsUIController::SetMusicActive(bool value) {
    Audio::SetMusicOn(value);
}

void SettingsUIController::ShowSettingsUi() {
    Zentar::Event(SETTINGS_OPENED_EVENT, GameLevel());
    if (GameObject* panel = SettingsPanel.Get()) panel->SetActive(true);
}

void SettingsUIController::HideSettingsUi() {
    if (GameObject* panel = SettingsPanel.Get()) panel->SetActive(false);
}

// Reads the panel's own active flag; a panel that was not found counts as closed.
bool SettingsUIController::IsPanelOpen() const {
    const GameObject* panel = SettingsPanel.Get();
    return panel && panel->ActiveSelf();
}

}  // namespace heave
