#pragma once
// Who steps the ropes. A RopeSolver simulates the ropes beneath it in the hierarchy; a RopeUpdater holds
// the list of solvers to step and steps them on every fixed physics step. The level fills that list with
// the scene's solvers whenever a worker takes a rope.
//
// The ropes change nothing the game reads: only the view shows their particles. So they are stepped only
// while the scene is drawn (Scene::IsDrawn), and a picture taken of a scene that was not drawn settles them
// first (SettleRopes).

#include <vector>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Rope;
class Scene;

/// Brings the ropes of `scene` to rest (`seconds` of fixed steps), for a picture of a scene that was not
/// drawn while it ran.
void SettleRopes(Scene& scene, float seconds = 2.0f);

class RopeSolver : public Component {
public:
    /// The active, enabled ropes on this object and below it whose nearest solver is this one, in
    /// hierarchy order.
    std::vector<Rope*> Ropes() const;
    /// Steps each of those ropes once by `dt` seconds. A disabled or inactive solver does nothing.
    void Step(float dt);

private:
    void CollectRopes(const GameObject& object, std::vector<Rope*>& out) const;
    std::vector<Rope*> m_ropes;  // reused by every step
};

/// The fixed-step updater: on each fixed step it steps every solver of its list once, in list order.
class RopeUpdater : public Component {
public:
    const std::vector<Ref<RopeSolver>>& Solvers() const { return m_solvers; }
    void ClearSolvers() { m_solvers.clear(); }
    /// Null and solvers already listed are ignored, so no rope is stepped twice in one fixed step.
    void AddSolver(RopeSolver* solver);
    /// Steps every listed solver `steps` times by the fixed step, whether the scene is drawn or not.
    void StepSolvers(int steps);

protected:
    void FixedUpdate() override;

private:
    std::vector<Ref<RopeSolver>> m_solvers;
};

}  // namespace heave
