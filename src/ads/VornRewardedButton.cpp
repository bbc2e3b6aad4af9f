/*
 * Runs a rewarded request for a click and routes its outcome to the owner's callbacks. Init must
 * come first, since it stores the type and callbacks and attaches the click handler; a click then
 * goes through DisplayRewarded to AdUtility, and the answer returns through OnFail or OnSuccess.
 * The handlers hold a Ref and not a bare pointer, because the component may be destroyed before
 * they run.
 */
#include "ads/VornRewardedButton.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace heave {

void VornRewardedButton::Configure(const nlohmann::json& data) {
    if (const auto it = data.find("image"); it != data.end()) {
        if (it->is_string())
            m_imageName = it->get<std::string>();
        else
            Log::Warning("VornRewardedButton: \"image\" is not an object name; ignored");
    }
}

void VornRewardedButton::Awake() {
    if (!m_button) m_button = GetComponent<heave::Button>();
    // Without a configured name m_image stays empty, and SetSprite then changes nothing.
    if (!m_imageName.empty())
        if (GameObject* icon = GetGameObject().FindSelfOrChild(m_imageName))
            m_image = icon->GetComponent<Image>();
}

void VornRewardedButton::Init(RewardType type, Callback success, Callback fail, const std::string& sprite) {
    // Init may run before Awake, so the button is looked up here as well.
    if (!m_button) m_button = GetComponent<heave::Button>();
    SetSprite(sprite);
    SetButtonInteractable(true);
    _type = type;
    _success = std::move(success);
    _fail = std::move(fail);
    _logger = ULogger("[Rewarded Button " + std::string(RewardTypeName(type)) + "]", true);
    heave::Button* button = m_button.Get();
    if (!button) return;
    // Removes the handler of an earlier Init; without this, one click after a second Init would
    // request two videos.
    button->onClick.Clear();
    const Ref<VornRewardedButton> self(this);
    button->onClick.Add([self] {
        if (VornRewardedButton* rewarded = self.Get()) rewarded->DisplayRewarded();
    });
}

void VornRewardedButton::SetSprite(const std::string& sprite) {
    if (sprite.empty()) return;
    if (Image* image = m_image.Get()) image->SetPicture(sprite);
}

void VornRewardedButton::DisplayRewarded() {
    _logger.LogWarning("Button clicked");
    Params params = Params::New().Set("offer_type", RewardTypeName(_type));
    AdUtility* ads = AdUtility::Instance();
    const Ref<VornRewardedButton> self(this);
    const auto fail = [self] {
        if (VornRewardedButton* button = self.Get()) button->OnFail();
    };
    // Having no ad service counts as a failure, so the owner's fail callback still runs.
    if (!ads) {
        fail();
        return;
    }
    // The first callback locks the button; the three that follow share one handler, which unlocks
    // it.
    ads->DisplayRewarded(
        _type,
        [self] {
            if (VornRewardedButton* button = self.Get()) button->SetButtonInteractable(false);
        },
        fail, fail, fail,
        // The player watched the video: the reward comes even if the button is gone by then.
        [self, success = _success] {
            // A living button uses its current _success, which a later Init may have replaced; the
            // captured copy serves only when the button is gone.
            if (VornRewardedButton* button = self.Get())
                button->OnSuccess();
            else if (success)
                success();
        },
        std::move(params));
}

void VornRewardedButton::OnFail() {
    _logger.LogWarning("rewarded failed");
    // Unlocked before the callback, so a _fail that locks the button again has the last word.
    SetButtonInteractable(true);
    if (_fail) _fail();
}

void VornRewardedButton::OnSuccess() {
    _logger.LogWarning("rewarded success");
    if (_success) _success();
}

void VornRewardedButton::SetButtonInteractable(bool flag) {
    if (heave::Button* button = m_button.Get()) button->SetInteractable(flag);
}

}  // namespace heave
