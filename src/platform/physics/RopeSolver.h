#pragma once
// Who steps the ropes. A RopeSolver simulates the ropes beneath it in the hierarchy; a RopeUpdater holds
// the list of solvers to step and steps them on every fixed physics step. The level fills that list with
// the scene's solvers whenever a worker takes a rope.

#include <vector>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Rope;

class RopeSolver : public Component {
public:
    /// The active, enabled ropes on this object and below it whose nearest solver is this one, in
    /// hierarchy order.
    std::vector<Rope*> Ropes() const;
    /// Steps each of those ropes once by `dt` seconds. A disabled or inactive solver does nothing.
    void Step(float dt);
};

/// The fixed-step updater: on each fixed step it steps every solver of its list once, in list order.
class RopeUpdater : public Component {
public:
    const std::vector<Ref<RopeSolver>>& Solvers() const { return m_solvers; }
    void ClearSolvers() { m_solvers.clear(); }
    /// Null and solvers already listed are ignored, so no rope is stepped twice in one fixed step.
    void AddSolver(RopeSolver* solver);

protected:
    void FixedUpdate() override;

private:
    std::vector<Ref<RopeSolver>> m_solvers;
};

}  // namespace heave
