#pragma once
// The reusable "watch a video for a reward" button: configured with a RewardType and a success callback,
// it asks AdUtility for a rewarded video when clicked, stays locked while the video runs, and calls back
// on success or failure. A success leaves it locked until its owner configures it again.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ads/RewardType.h"
#include "core/ULogger.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Button;
class Image;

class VornRewardedButton : public Component {
public:
    using Callback = std::function<void()>;

    /// Configures the button; `sprite` empty keeps the icon.
    void Init(RewardType type, Callback success, Callback fail, const std::string& sprite = {});
    /// Sets the icon's picture unless `sprite` is empty.
    void SetSprite(const std::string& sprite);
    /// The click action.
    void DisplayRewarded();
    void OnFail();
    void OnSuccess();
    void SetButtonInteractable(bool flag);

    heave::Button* Button() const { return m_button.Get(); }
    RewardType Type() const { return _type; }

    /// "image": name of the icon's object (this one or beneath it).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Ref<heave::Button> m_button;
    Ref<Image> m_image;
    std::string m_imageName;
    RewardType _type = RewardType::None;
    Callback _success;
    Callback _fail;
    ULogger _logger{"[Rewarded Button None]", true};
};

}  // namespace heave
