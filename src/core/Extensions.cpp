/*
 * Offers interface helpers that do nothing when given a null component, and the checked index draw
 * behind the header's random element picker.
 */
#include "core/Extensions.h"

#include <limits>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace heave::Extensions {

Tween SetTextWithTween(Text* label, int startValue, int endValue, float duration,
                       const std::string& textStartW, const std::string& textEndW) {
    if (!label) return {};
    // The tween outlives this call, so its callback holds a Ref and checks it at every number
    // instead of keeping the raw pointer. The two texts are captured by copy for the same reason.
    Ref<Text> target(label);
    Tween tween = Tweens::Number(startValue, endValue, duration, [target, textStartW, textEndW](int value) {
        if (Text* text = target.Get()) text->SetText(textStartW + std::to_string(value) + textEndW);
    });
    return tween.SetEase(Ease::OutSine).SetTarget(label);
}

void SetInteractable(Button* button, bool interactable) {
    if (button) button->SetInteractable(interactable);
}

void SetAlpha(Image* image, float alpha) {
    if (image) image->SetAlpha(alpha);
}

std::optional<std::size_t> RandomIndex(std::size_t count) {
    if (count == 0) {
        Log::Error("GetRandom: the list is empty");
        return std::nullopt;
    }
    // The draw takes int bounds; a larger count would not survive the cast below.
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        Log::Error("GetRandom: the list is too long to draw from");
        return std::nullopt;
    }
    // The upper bound is exclusive, so a count of 3 draws 0, 1 or 2.
    return static_cast<std::size_t>(Random::Range(0, static_cast<int>(count)));
}

}  // namespace heave::Extensions
