#pragma once
// The settings screen: a gear button that opens a panel of three switches (sound, music, vibration) and
// the game's version. Each switch is stored under its SettingsType name (1 on, 0 off) and flushed at once.
// Vibration turns the haptic manager's pulses on and off; sound and music mute the game's sounds (the
// effects and the music loop the program synthesises).
//
// The screen is shown when it first becomes active, so the gear is always there; the panel opens above
// the game until its close button is pressed.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "ui/CanvasController.h"
#include "ui/SettingsButtonComponent.h"

namespace heave {

class Button;
class Text;

class SettingsUIController : public CanvasController {
public:
    static constexpr const char* SOUND_EVENT = "sound_button_clicked";
    static constexpr const char* VIBRATION_EVENT = "vibration_button_clicked";
    /// Sent with the game level when the panel opens.
    static constexpr const char* SETTINGS_OPENED_EVENT = "settings_opened";

    /// The first settings screen of the active scene; null when there is none.
    static SettingsUIController* Instance();
    /// The picture key `name` when the screen's sprite list has it, else "" (one warning per name).
    static std::string GetSprite(const std::string& name);

    void Show(std::function<void()> onAction = nullptr) override;
    /// Refreshes the three switches from the preferences.
    void Init();
    void UpdatePref(SettingsType type);
    /// The stored state: the preference is 1 (the default).
    static bool GetPref(SettingsType type);
    SettingsButtonComponent* GetSettingsComponent(SettingsType type) const;
    const std::vector<std::string>& Sprites() const { return m_sprites; }

    void SetSoundActive(bool value);
    void SetHapticActive(bool value);
    void SetMusicActive(bool value);
    /// The stored switches applied: the haptic manager's and the sounds'; the switches show them.
    void ApplyStoredSettings();
    void ShowSettingsUi();
    void HideSettingsUi();
    bool IsPanelOpen() const;

    /// Part names beneath the screen: "soundButton" (default "SoundButton"), "musicButton",
    /// "hapticButton", "closeButton", "settingsButton", "version", "panel"; "sprites": the picture keys the
    /// switches may use.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    void FetchParts();
    void OnSwitch(SettingsType type);

    Ref<SettingsButtonComponent> m_soundButtonComponent;
    Ref<SettingsButtonComponent> m_musicButtonComponent;
    Ref<SettingsButtonComponent> m_hapticButtonComponent;
    Ref<Button> m_closeButton;
    Ref<Button> m_settingsButton;
    Ref<Text> m_version;
    Ref<GameObject> SettingsPanel;
    std::vector<std::string> m_sprites = {"btn_med_orange", "btn_med_gray_blue", "ic_sound_on",
                                          "ic_sound_off",   "ic_music_on",       "ic_music_off",
                                          "ic_vibro_on",    "ic_vibro_off"};
    std::string m_soundName = "SoundButton";
    std::string m_musicName = "MusicButton";
    std::string m_hapticName = "HapticButton";
    std::string m_closeName = "CloseButton";
    std::string m_settingsName = "SettingsButton";
    std::string m_versionName = "Version";
    std::string m_panelName = "SettingsPanel";
    bool m_partsFetched = false;
};

}  // namespace heave
