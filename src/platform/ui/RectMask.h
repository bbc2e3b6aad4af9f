#pragma once
// A mask: everything beneath its object is drawn only inside its rectangle, and presses outside it reach
// nothing beneath it. A scrolled list puts one on its viewport so that cells half scrolled out end at its
// edge. Masks nest: what shows is inside every enabled mask above.

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace heave {

class GameObject;

class RectMask final : public Component {
public:
    /// The screen rectangle (pixels, origin bottom-left) that the masks on `object` and above leave
    /// open; false when no enabled mask acts on it.
    static bool ClipOf(const GameObject& object, Rect& clip);
};

}  // namespace heave
