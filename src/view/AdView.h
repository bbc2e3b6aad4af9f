#pragma once
// What the house ads of the simulated ad network look like, drawn over the game in its own style: a
// full-screen card for Heave itself with a countdown and a close button, and a banner strip across the
// bottom. Where the card, its close button and the banner sit is the network's (AdNetwork::Layout), so
// that what is drawn is what a press hits. An overlay source for the draw-list builder.

#include "platform/draw/DrawList.h"

namespace heave {

class Scene;

namespace AdView {

/// Texts of the cards, as the player reads them.
inline constexpr const char* TITLE = "HEAVE";
inline constexpr const char* TAGLINE = "Twelve workers. Three ropes. One heavy load.";
inline constexpr const char* AD_TAG = "AD";
inline constexpr const char* CLOSE = "\u2715";
/// {0}: whole seconds left.
inline constexpr const char* REWARD_IN = "Reward in {0}";
inline constexpr const char* REWARD_EARNED = "Reward earned! Close to collect";
inline constexpr const char* BACK_IN = "Back to the race in {0}";
inline constexpr const char* BACK_NOW = "Close to get back to the race";
inline constexpr const char* BANNER_TEXT = "HEAVE  \u2022  pull harder, climb higher";

/// Adds what the ad network in use shows now, over everything in `list`.
void Draw(const Scene& scene, DrawList& list);

}  // namespace AdView
}  // namespace heave
