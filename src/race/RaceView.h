#pragma once
// What the race looks like to the desktop view: each worker a body and a head (bigger with its level, its
// colour by level, leaning and leaving a streak while its squad rushes), each shown vehicle a chassis, a
// cabin and turning wheels (bigger with its type, blue for the player), and each squad's rank over it
// (gold for the player's) with the player's tap meter. A mark source for Renderer.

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
