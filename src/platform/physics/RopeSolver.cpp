/*
 * Walks a solver's part of the object tree and steps the active ropes it finds there. On a fixed
 * step the updater passes the fixed time step to its listed solvers, and each one gathers its
 * ropes afresh before stepping them. Settling drives the same path many times in a row, without
 * the check for a drawn scene.
 */
#include "platform/physics/RopeSolver.h"

#include <algorithm>

#include "platform/physics/Rope.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace heave {
void RopeSolver::CollectRopes(const GameObject& object, std::vector<Rope*>& out) const {
    if (!object.ActiveInHierarchy()) return;
    // Returning before the child loop leaves the nested solver's whole subtree to it; the first
    // test keeps the walk's own root from stopping it.
    if (&object != &GetGameObject() && object.GetComponent<RopeSolver>()) return;  // ropes of another solver
    for (const auto& component : object.AllComponents())
        if (auto* rope = dynamic_cast<Rope*>(component.get()); rope && rope->IsActiveAndEnabled())
            out.push_back(rope);
    for (const GameObject* child : object.Children()) CollectRopes(*child, out);
}

std::vector<Rope*> RopeSolver::Ropes() const {
    std::vector<Rope*> ropes;
    CollectRopes(GetGameObject(), ropes);
    return ropes;
}

void RopeSolver::Step(float dt) {
    if (!IsActiveAndEnabled()) return;
    m_ropes.clear();
    CollectRopes(GetGameObject(), m_ropes);
    for (Rope* rope : m_ropes) rope->Step(dt);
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
    if (GetScene().IsDrawn()) StepSolvers(1);
}

void RopeUpdater::StepSolvers(int steps) {
    const float dt = Time::FixedDeltaTime();
    for (int i = 0; i < steps; ++i)
        for (const Ref<RopeSolver>& solver : m_solvers)
            if (RopeSolver* s = solver.Get()) s->Step(dt);
}

void SettleRopes(Scene& scene, float seconds) {
    // The cast drops any part step: 0.05 seconds at a 0.02 step gives 2 steps.
    const int steps = static_cast<int>(seconds / scene.GetClock().FixedDeltaTime);
    scene.ForEachOfType<RopeUpdater>([steps](RopeUpdater& updater) { updater.StepSolvers(steps); });
}

}  // namespace heave
