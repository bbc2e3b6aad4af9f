#pragma once
// Tween shortcuts for the UI model, on top of the generic tweens:
//   UiTweens::Fade(group, 1, 0.3f).OnComplete([&] { group.SetBlocksRaycasts(true); });
//   UiTweens::FillAmount(ring, ratio, 1).SetEase(Ease::Linear);
// Each tween's target is the component it animates: it ends with it, and Tweens::KillTarget(&component)
// stops it. Values pass through the components' setters, so an overshooting ease still leaves alpha and
// fill amount within [0, 1].

#include "platform/base/Math.h"
#include "platform/tween/Tween.h"

namespace heave {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

class UiTweens {
public:
    /// The group's alpha.
    static Tween Fade(CanvasGroup& group, float to, float duration);
    /// The alpha of an image's or a text's colour; the colour itself stays.
    static Tween Fade(Graphic& graphic, float to, float duration);
    static Tween FillAmount(Image& image, float to, float duration);
    static Tween SizeDelta(RectTransform& rect, Vector2 to, float duration);
    static Tween AnchoredPosition(RectTransform& rect, Vector2 to, float duration);
};

}  // namespace heave
