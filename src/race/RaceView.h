#pragma once
// What the race looks like to the desktop view: a box per worker (bigger and warmer with its level,
// tinted while its squad rushes), a box per shown vehicle (longer with its type), and each squad's rank
// over it (gold for the player's). A mark source for Renderer.

#include <vector>

#include "platform/Renderer.h"

namespace heave {

class Scene;

namespace RaceView {

/// Adds the race's marks for `scene` to `marks`.
void Collect(const Scene& scene, std::vector<SceneMark>& marks);

/// The worker's colour for its level: a ramp from cool to warm, then repeating, brighter, past level 12.
Color WorkerColor(int level);

}  // namespace RaceView
}  // namespace heave
