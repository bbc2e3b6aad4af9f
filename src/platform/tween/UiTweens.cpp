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
    return Tweens::To(g, std::function<float()>([g] { return g->Alpha(); }),
                      std::function<void(float)>([g](float a) { g->SetAlpha(a); }), to, duration);
}

Tween UiTweens::Fade(Graphic& graphic, float to, float duration) {
    Graphic* g = &graphic;
    return Tweens::To(g, std::function<float()>([g] { return g->Alpha(); }),
                      std::function<void(float)>([g](float a) { g->SetAlpha(a); }), to, duration);
}

Tween UiTweens::FillAmount(Image& image, float to, float duration) {
    Image* i = &image;
    return Tweens::To(i, std::function<float()>([i] { return i->FillAmount(); }),
                      std::function<void(float)>([i](float f) { i->SetFillAmount(f); }), to, duration);
}

Tween UiTweens::SizeDelta(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To(r, std::function<Vector2()>([r] { return r->SizeDelta(); }),
                      std::function<void(Vector2)>([r](Vector2 v) { r->SetSizeDelta(v); }), to, duration);
}

Tween UiTweens::AnchoredPosition(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To(r, std::function<Vector2()>([r] { return r->AnchoredPosition(); }),
                      std::function<void(Vector2)>([r](Vector2 v) { r->SetAnchoredPosition(v); }), to,
                      duration);
}

}  // namespace heave
