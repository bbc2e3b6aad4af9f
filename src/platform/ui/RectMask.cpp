/*
 * Walks from an object up through its parents, narrowing one screen rectangle by each enabled
 * mask.
 */
#include "platform/ui/RectMask.h"

#include "platform/scene/GameObject.h"

namespace heave {

bool RectMask::ClipOf(const GameObject& object, Rect& clip) {
    bool clipped = false;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const auto* mask = o->GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        const Rect rect = RectTransform::ScreenRectOf(*o);
        // The first mask overwrites the caller's value; without one, `clip` stays untouched.
        clip = clipped ? Rect::Intersect(clip, rect) : rect;
        clipped = true;
    }
    return clipped;
}

}  // namespace heave
