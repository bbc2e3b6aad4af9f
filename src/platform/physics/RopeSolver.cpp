#include "platform/physics/RopeSolver.h"

#include <algorithm>

#include "platform/physics/Rope.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace heave {
namespace {

RopeSolver* NearestSolver(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* solver = o->GetComponent<RopeSolver>()) return solver;
    return nullptr;
}

}  // namespace

std::vector<Rope*> RopeSolver::Ropes() const {
    std::vector<Rope*> ropes = GetGameObject().GetComponentsInChildren<Rope>();
    std::erase_if(ropes, [this](Rope* rope) {
        return !rope->IsActiveAndEnabled() || NearestSolver(rope->GetGameObject()) != this;
    });
    return ropes;
}

void RopeSolver::Step(float dt) {
    if (!IsActiveAndEnabled()) return;
    for (Rope* rope : Ropes()) rope->Step(dt);
}

void RopeUpdater::AddSolver(RopeSolver* solver) {
    if (!solver) return;
    if (std::any_of(m_solvers.begin(), m_solvers.end(),
                    [solver](const Ref<RopeSolver>& s) { return s == solver; }))
        return;
    m_solvers.emplace_back(solver);
}

// Destroyed solvers read as null and are skipped; the list keeps them until it is refilled.
void RopeUpdater::FixedUpdate() {
    const float dt = Time::FixedDeltaTime();
    for (const Ref<RopeSolver>& solver : m_solvers)
        if (RopeSolver* s = solver.Get()) s->Step(dt);
}

}  // namespace heave
