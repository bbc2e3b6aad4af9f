/*
 * Drives the fill amount of one Image, either through a linear tween or by an immediate write.
 * Both routes get the image from ResolveFillImage, which looks it up on first need and caches it,
 * so neither depends on Awake having run. Without an image, both updates do nothing.
 */
#include "skills/SkillFillImageComponent.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"

namespace heave {

void SkillFillImageComponent::Configure(const nlohmann::json& data) {
    if (!data.contains("fillImage")) return;
    if (data["fillImage"].is_string())
        m_fillImageName = data["fillImage"].get<std::string>();
    else
        Log::Warning("Fill ring on '{}': \"fillImage\" is not an object name; using its own image",
                     GetGameObject().Name());
}

// ResolveFillImage asks this reference first, so an image set here wins over the configured object
// name.
void SkillFillImageComponent::SetFillImage(Image* image) {
    m_fillImage = image;
}

void SkillFillImageComponent::Awake() {
    if (!ResolveFillImage()) Log::Warning("Fill ring on '{}' has no image to fill", GetGameObject().Name());
}

void SkillFillImageComponent::UpdateFillAmount(float ratio) {
    Image* image = ResolveFillImage();
    if (!image) return;
    // Without the kill, the old tween would go on writing the same fill amount against the new
    // one.
    _tween.Kill();
    _tween = UiTweens::FillAmount(*image, ratio, _fillTime).SetEase(Ease::Linear);
}

void SkillFillImageComponent::ForceFillAmount(float ratio) {
    if (Image* image = ResolveFillImage()) image->SetFillAmount(ratio);
}

// Also reached before Awake: a ring on an object that has never been active is still updated by its owner.
Image* SkillFillImageComponent::ResolveFillImage() {
    if (Image* image = m_fillImage.Get()) return image;
    GameObject& self = GetGameObject();
    GameObject* holder =
        m_fillImageName.empty() || self.Name() == m_fillImageName ? &self : self.FindChild(m_fillImageName);
    // A failed lookup stores null, so the next call searches again.
    m_fillImage = holder ? holder->GetComponent<Image>() : nullptr;
    return m_fillImage.Get();
}

}  // namespace heave
