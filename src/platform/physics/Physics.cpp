/*
 * Finds the nearest collider a ray enters by asking each eligible collider of the active scene in
 * turn, and registers the physics component types by name. The overload with two vectors wraps
 * them in a Ray and hands over to the other, which normalises the direction, shortens the search
 * distance with each accepted hit and copies out the winner at the end.
 */
#include "platform/physics/Physics.h"

#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rope.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace heave {

Transform* RaycastHit::HitTransform() const {
    return HitCollider ? &HitCollider->GetTransform() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit* hit) {
    return Raycast(Ray{origin, direction}, maxDistance, layerMask, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit* hit) {
    Scene* scene = Scene::Active();
    const Vector3 direction = ray.Direction.Normalized();
    // The negated comparison also refuses NaN; zero and Infinity pass.
    if (!scene || direction == Vector3::Zero() || !(maxDistance >= 0)) return false;
    const Ray unit{ray.Origin, direction};
    const auto mask = static_cast<unsigned>(layerMask);

    // Each collider is asked only for hits nearer than the best so far; a tie keeps the earlier one.
    float best = maxDistance;
    bool found = false;
    RaycastHit nearest;
    scene->ForEachOfType<Collider>([&](Collider& collider) {
        if (!collider.IsActiveAndEnabled() || !((mask >> collider.Layer()) & 1u)) return;
        RaycastHit candidate;
        if (!collider.Raycast(unit, best, &candidate)) return;
        // Until something is found, best is still maxDistance, so a first hit at exactly that
        // distance counts instead of losing as a tie.
        if (found && candidate.Distance >= best) return;
        best = candidate.Distance;
        nearest = candidate;
        found = true;
    });
    // On a miss the caller's hit is left untouched.
    if (found && hit) *hit = nearest;
    return found;
}

void RegisterPhysicsComponentTypes() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<Rope>("Rope");
    ComponentRegistry::Register<RopeSolver>("RopeSolver");
    ComponentRegistry::Register<RopeUpdater>("RopeUpdater");
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
}

}  // namespace heave
