#pragma once
// The backdrop behind the banner ad: a strip of the game's own UI at the bottom of the screen that fades
// in while a banner shows, so that the banner never sits over the road. It sits on an object with its own
// canvas and canvas group; the static Instance is the last one created.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Canvas;
class CanvasGroup;
class RectTransform;

class BannerController : public Component {
public:
    static constexpr float DEFAULT_ANIMATION_DURATION = 0.3f;
    /// How much taller the backdrop is made on Android (and so on the desktop, which the game treats the
    /// same way), in canvas units.
    static constexpr float ANDROID_EXTRA_HEIGHT = 5;

    /// The last backdrop created in the active scene that is still there, or null.
    static BannerController* Instance();

    /// Fades the backdrop in / out over AnimationDuration.
    void Show();
    void Hide();
    void FadeTo(float alpha);

    RectTransform* BannerBackground() const { return m_bannerBackground.Get(); }
    float AnimationDuration = DEFAULT_ANIMATION_DURATION;

    /// "bannerBackground" (name of the backdrop's object, this one or beneath it; default this one),
    /// "animationDuration" (seconds).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    std::string m_bannerBackgroundName;
    Ref<RectTransform> m_bannerBackground;
    Ref<CanvasGroup> _canvasGroup;
    Ref<heave::Canvas> _canvas;
};

}  // namespace heave
