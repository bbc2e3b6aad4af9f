#pragma once
// Connects the subsystems' hooks once the scene is built. Subsystems stay independent of each other
// (dependencies point one way); the program, which knows them all, joins them here. Every hook looks
// its partner up when it is called, so nothing holds a pointer into a scene that is gone.

namespace heave {

class PlayerContainer;
class Scene;

/// The roster of the player's squad, or null before the squad is spawned.
PlayerContainer* PlayerRoster();

/// Fills the hooks of the scene's managers and the class-wide hooks. Call after the scene is built and
/// before its first frame (the game manager's start-up runs then).
void WireGame(Scene& scene);

/// Takes the class-wide hooks and subscriptions back, so nothing of this run reaches the next one.
void UnwireGame();

}  // namespace heave
