#pragma once
// Easing curves: how a tween's progress (0 → 1 in time) maps to its value (0 → 1, overshooting for the
// back and elastic families).

#include <optional>
#include <string_view>

namespace heave {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    // Single-flash ramps, used by button presses; with one flash they are the quadratic curves.
    InFlash,
    OutFlash,
    InOutFlash,
};

namespace Easing {

/// The eased value of `t` (clamped to [0, 1]). Every curve gives exactly 0 at 0 and exactly 1 at 1.
float Evaluate(Ease ease, float t);

/// The curve's name as written in the enumeration ("OutQuad").
std::string_view Name(Ease ease);

/// Reads a curve from scene data by its name, ignoring case; nothing for an unknown name.
std::optional<Ease> Parse(std::string_view name);

}  // namespace Easing
}  // namespace heave
