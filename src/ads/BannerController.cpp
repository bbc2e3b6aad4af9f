/*
 * Fades a canvas group in and out behind the banner. Awake resolves the objects once and leaves
 * the group transparent, so a configured background name counts only if Configure ran earlier,
 * while the duration is read at each fade. Show and Hide both go through FadeTo.
 */
#include "ads/BannerController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace heave {

BannerController* BannerController::Instance() {
    Scene* scene = Scene::Active();
    if (!scene) return nullptr;
    BannerController* last = nullptr;
    // Each match overwrites the one before, so the last visited wins. Searching on every call
    // avoids keeping a pointer to a destroyed component.
    scene->ForEachOfType<BannerController>([&](BannerController& banner) { last = &banner; });
    return last;
}

void BannerController::Configure(const nlohmann::json& data) {
    if (const auto it = data.find("bannerBackground"); it != data.end()) {
        if (it->is_string())
            m_bannerBackgroundName = it->get<std::string>();
        else
            Log::Warning("BannerController: \"bannerBackground\" is not an object name; ignored");
    }
    if (const auto it = data.find("animationDuration"); it != data.end()) {
        // Zero is accepted; a negative or non-finite number leaves the present duration in place.
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0)
            AnimationDuration = it->get<float>();
        else
            Log::Warning("BannerController: \"animationDuration\" is no duration; kept {}",
                         AnimationDuration);
    }
}

void BannerController::Awake() {
    GameObject& self = GetGameObject();
    // An empty name means this object. A name that is not found leaves the background null, which
    // skips the resizing below but not the fading.
    GameObject* background =
        m_bannerBackgroundName.empty() ? &self : self.FindSelfOrChild(m_bannerBackgroundName);
    m_bannerBackground = background ? background->GetComponent<RectTransform>() : nullptr;
    _canvasGroup = self.GetComponent<CanvasGroup>();
    _canvas = self.GetComponent<heave::Canvas>();
    if (heave::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(true);
    if (CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0);
    if (!_canvasGroup)
        Log::Warning("BannerController on '{}' has no CanvasGroup; it cannot fade", self.Name());
    if (RectTransform* rect = m_bannerBackground.Get(); rect && !Application::IsIPhonePlatform()) {
        const Vector2 size = rect->SizeDelta();
        // Adds to the present height and keeps the width: a size delta of 100 becomes 105. A
        // second run would add another 5.
        rect->SetSizeDelta({size.x, size.y + ANDROID_EXTRA_HEIGHT});
    }
}

void BannerController::Show() {
    FadeTo(1);
}

void BannerController::Hide() {
    FadeTo(0);
}

void BannerController::FadeTo(float alpha) {
    CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    // Ends a fade still running on this group, so that a Show during a Hide does not leave two
    // tweens driving the same alpha.
    Tweens::KillTarget(group);
    UiTweens::Fade(*group, alpha, AnimationDuration);
}

}  // namespace heave
