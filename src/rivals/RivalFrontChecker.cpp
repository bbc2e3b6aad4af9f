#include "rivals/RivalFrontChecker.h"

#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace heave {
namespace {

bool IsPartOf(const GameObject* object, const GameObject* root) {
    for (; object; object = object->Parent())
        if (object == root) return true;
    return false;
}

// A rival's own vehicle may sit on the car layer too (so that other rivals see it); looking past it
// keeps a rival from taking itself for the car in front of it.
constexpr int MAX_OWN_PARTS_SKIPPED = 8;
constexpr float SKIP_STEP = 1e-3f;

}  // namespace

RivalFrontChecker::RivalFrontChecker(GameObject* transform) : _transform(transform) {}

bool RivalFrontChecker::CarInFrontOfMe() const {
    GameObject* rival = _transform.Get();
    if (!rival || rival->IsDestroyed()) return false;
    const Transform& transform = rival->GetTransform();
    const Vector3 direction = transform.Forward();
    Vector3 origin = transform.Position();
    float reach = CHECK_DISTANCE;
    for (int skipped = 0; skipped <= MAX_OWN_PARTS_SKIPPED && reach > 0; ++skipped) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, direction, reach, LAYER_MASK, &hit)) return false;
        if (!IsPartOf(&hit.HitCollider->GetGameObject(), rival)) {
            Log::Warning("[FrontChecker] Did Hit");
            return true;
        }
        // Go on from just inside the own part: a cast from inside a collider does not see that collider.
        origin = hit.Point + direction * SKIP_STEP;
        reach -= hit.Distance + SKIP_STEP;
    }
    return false;
}

}  // namespace heave
