/*
 * Animates UI components by wrapping a property's getter and setter in lambdas and passing them to
 * Tweens::To. The component pointer serves both as the captured object and as the tween's target,
 * which also selects the scene. The explicit Function types choose between the float and Vector2
 * forms of To.
 */
#include "platform/tween/UiTweens.h"

#include <functional>

#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace heave {

Tween UiTweens::Fade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return Tweens::To(g, Function<float()>([g] { return g->Alpha(); }),
                      Function<void(float)>([g](float a) { g->SetAlpha(a); }), to, duration);
}

Tween UiTweens::Fade(Graphic& graphic, float to, float duration) {
    Graphic* g = &graphic;
    return Tweens::To(g, Function<float()>([g] { return g->Alpha(); }),
                      Function<void(float)>([g](float a) { g->SetAlpha(a); }), to, duration);
}

Tween UiTweens::FillAmount(Image& image, float to, float duration) {
    Image* i = &image;
    return Tweens::To(i, Function<float()>([i] { return i->FillAmount(); }),
                      Function<void(float)>([i](float f) { i->SetFillAmount(f); }), to, duration);
}

// Each step writes the whole vector, so two of these running on one rectangle overwrite each
// other, even if they mean to change different axes.
Tween UiTweens::SizeDelta(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To(r, Function<Vector2()>([r] { return r->SizeDelta(); }),
                      Function<void(Vector2)>([r](Vector2 v) { r->SetSizeDelta(v); }), to, duration);
}

// Writes x and y together, with the same effect on concurrent tweens as SizeDelta.
Tween UiTweens::AnchoredPosition(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To(r, Function<Vector2()>([r] { return r->AnchoredPosition(); }),
                      Function<void(Vector2)>([r](Vector2 v) { r->SetAnchoredPosition(v); }), to, duration);
}

}  // namespace heave
