#pragma once
// The composition root: one table of every connection that runs against the folder order, bound into
// each component as the scene creates it (see docs/architecture.md, "The assembly").

#include "platform/scene/Wiring.h"

namespace heave {

class Scene;

/// The game's wiring table.
const Wiring& GameWiring();

/// Installs the table on `scene` before its objects are created, so that no component wakes with a hook
/// unbound.
void AssembleGame(Scene& scene);
/// Takes the table's bindings back (the scene is about to go).
void DisassembleGame(Scene& scene);

}  // namespace heave
