#pragma once
// What the race looks like to the desktop view: each worker a body and a head (bigger with its level, its
// colour by level, leaning and leaving a streak while its squad rushes), each shown vehicle a chassis, a
// cabin and turning wheels (bigger with its type, blue for the player), and each squad's rank over it
// (gold for the player's) with the player's tap meter. A mark source for the draw-list builder.

#include <vector>

#include "platform/draw/DrawListBuilder.h"

namespace heave {

class Scene;

namespace RaceView {

/// Adds the race's marks for `scene` to `marks`: the mini-games' obstacles, the workers, the vehicles,
/// the ranks.
void Collect(const Scene& scene, std::vector<SceneMark>& marks);

/// The vehicle's shape for its type: 0 pickup, 1 van, 2 truck, 3 tanker, in turn through the types.
int VehicleKind(int type);
/// The vehicle's paint: a shade per league (four types), blues for the player, reds for the rivals.
Color VehiclePaint(int type, bool player);

/// The worker's colour for its level: a ramp from cool to warm, then repeating, brighter, past level 12.
Color WorkerColor(int level);

}  // namespace RaceView
}  // namespace heave
