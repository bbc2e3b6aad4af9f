#pragma once
// What the mini-games' obstacles look like: a blizzard lays snow over its stretch of road, with drifts at
// the roadside and flakes falling across both lanes; a spilled mug lies at the roadside, its coffee
// running over the road, steam rising. Each carries its name over it. A mark source for the draw-list
// builder, called from the race's.

#include <vector>

#include "platform/draw/DrawListBuilder.h"

namespace heave {

class Scene;

namespace ObstacleView {

/// Adds the marks of every obstacle on the road.
void Collect(const Scene& scene, std::vector<SceneMark>& marks);

inline constexpr Color SNOW{0.93f, 0.96f, 1.0f, 0.9f};
inline constexpr Color COFFEE{0.40f, 0.23f, 0.10f, 0.93f};

}  // namespace ObstacleView
}  // namespace heave
