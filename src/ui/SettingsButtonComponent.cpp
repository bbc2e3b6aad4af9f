/*
 * Draws one settings switch and passes its clicks on. Init takes the state, the type and the
 * action from the settings screen, then lets SetTypes pick the label and icon. The switch does not
 * flip itself: a new state shows when the owner calls Init again.
 */
#include "ui/SettingsButtonComponent.h"

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/SettingsUIController.h"
#include "ui/UiParts.h"

namespace heave {

const char* SettingsTypeName(SettingsType type) {
    switch (type) {
        case SettingsType::Sound:
            return "Sound";
        case SettingsType::Music:
            return "Music";
        case SettingsType::Haptic:
            return "Haptic";
    }
    // Reached only by a value outside the three enumerators, which then shares the sound key.
    return "Sound";
}

void SettingsButtonComponent::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "icon", m_iconName, *this);
    TemplateJson::Read(data, "text", m_textName, *this);
}

void SettingsButtonComponent::Awake() {
    FetchParts();
}

// Fills only the Refs that are still empty, so Awake, Init and SetTypes can each call it, in
// whatever order they run.
void SettingsButtonComponent::FetchParts() {
    if (!m_button) m_button = GetComponent<Button>();
    if (!m_buttonImage) m_buttonImage = GetComponent<Image>();
    if (!m_icon) m_icon = FindPart<Image>(GetGameObject(), m_iconName, "SettingsButtonComponent");
    if (!m_text) m_text = FindPart<Text>(GetGameObject(), m_textName, "SettingsButtonComponent");
}

void SettingsButtonComponent::Init(bool isOn, SettingsType type, std::function<void()> onClick) {
    FetchParts();
    m_isOn = isOn;
    if (Image* picture = m_buttonImage.Get())
        picture->SetPicture(SettingsUIController::GetSprite(isOn ? "btn_med_orange" : "btn_med_gray_blue"));
    if (Button* button = m_button.Get()) {
        // Cleared first because Init runs again on each refresh; handlers would otherwise pile up,
        // and two toggles in one click would cancel out.
        button->onClick.Clear();
        if (onClick) button->onClick.Add(std::move(onClick));
    }
    SetTypes(type, isOn);
    if (Text* text = m_text.Get()) text->SetColor(isOn ? ON_COLOR : OFF_COLOR);
}

// Leaves m_isOn, the button picture and the text colour as they are; Init sets those.
void SettingsButtonComponent::SetTypes(SettingsType type, bool isOn) {
    FetchParts();
    m_type = type;
    // Sound is the starting choice; the branches below replace it for the other two types.
    const char* label = "sound";
    const char* icon = isOn ? "ic_sound_on" : "ic_sound_off";
    if (type == SettingsType::Music) {
        label = "music";
        icon = isOn ? "ic_music_on" : "ic_music_off";
    } else if (type == SettingsType::Haptic) {
        label = "vibration";
        icon = isOn ? "ic_vibro_on" : "ic_vibro_off";
    }
    if (Text* text = m_text.Get()) text->SetText(label);
    if (Image* image = m_icon.Get()) image->SetPicture(SettingsUIController::GetSprite(icon));
}

}  // namespace heave
