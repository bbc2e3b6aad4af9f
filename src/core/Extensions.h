#pragma once
// Small helpers on lists, labels, buttons and images.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/tween/Tween.h"

namespace heave {
class Button;
class Image;
class Text;
}  // namespace heave

namespace heave::Extensions {

/// Counts the label from `startValue` to `endValue` over `duration` seconds (sine ease-out), showing
/// `textStartW` + the number + `textEndW`. An inactive handle when the label is missing.
Tween SetTextWithTween(Text* label, int startValue, int endValue, float duration,
                       const std::string& textStartW, const std::string& textEndW);

void SetInteractable(Button* button, bool interactable);

/// Keeps the image's colour and replaces its alpha.
void SetAlpha(Image* image, float alpha);

/// A uniformly drawn index in [0, count) from the game's random stream; nullopt (and an error line)
/// when there is nothing to draw from.
std::optional<std::size_t> RandomIndex(std::size_t count);

/// A uniformly random element; a default-made T (and an error line) for an empty list.
template <class T>
T GetRandom(const std::vector<T>& list) {
    const std::optional<std::size_t> index = RandomIndex(list.size());
    return index ? list[*index] : T{};
}

}  // namespace heave::Extensions
