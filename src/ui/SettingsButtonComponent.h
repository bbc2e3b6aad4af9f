#pragma once
// One switch of the settings screen: its icon, label and button picture show on or off, and a click runs
// the action the screen gives it.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Button;
class Image;
class Text;

/// The settings, each also its preference key ("Sound", "Music", "Haptic": 1 on, 0 off).
enum class SettingsType { Sound = 0, Music = 1, Haptic = 2 };

const char* SettingsTypeName(SettingsType type);

class SettingsButtonComponent : public Component {
public:
    static constexpr Color ON_COLOR{0.0f, 0.61f, 0.48f, 1.0f};
    static constexpr Color OFF_COLOR{0.54f, 0.54f, 0.54f, 1.0f};

    /// Shows the state and makes a click run `onClick` (replacing any earlier action).
    void Init(bool isOn, SettingsType type, std::function<void()> onClick);
    /// The label ("sound", "music", "vibration") and the icon for the state.
    void SetTypes(SettingsType type, bool isOn);

    bool IsOn() const { return m_isOn; }
    SettingsType Type() const { return m_type; }
    Button* GetButton() const { return m_button.Get(); }
    Text* GetText() const { return m_text.Get(); }
    Image* GetIcon() const { return m_icon.Get(); }
    Image* GetButtonImage() const { return m_buttonImage.Get(); }

    /// "icon", "text": names of the parts beneath (defaults "Icon", "Label"); the button and its picture
    /// are on the own object.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void FetchParts();

    Ref<Image> m_icon;
    Ref<Text> m_text;
    Ref<Image> m_buttonImage;
    Ref<Button> m_button;
    std::string m_iconName = "Icon";
    std::string m_textName = "Label";
    SettingsType m_type = SettingsType::Sound;
    bool m_isOn = true;
};

}  // namespace heave
