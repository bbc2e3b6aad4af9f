#pragma once
// How one paged scroller behaves: its jumps, direction, cell templates, where a jumped-to cell lands and
// what the player may do. Scene data, under the scroller's "scrollerData" key.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/tween/Ease.h"
#include "platform/ui/ListView.h"

namespace heave {

class Component;
class VornScrollerCellView;

/// A visual set for cells; it has nothing in it and nothing reads it.
struct CellVisualData {};

struct ScrollerData {
    /// Jumps that use this data's tween move at once.
    bool jumpImmediate = false;
    /// Seconds of a tweened jump.
    float tweenTime = 0.4f;
    /// The easing of tweened jumps.
    Ease _tweenType = Ease::OutSine;
    ScrollDirection scrollDirection = ScrollDirection::Horizontal;
    /// Names of the cell templates ("templates/…"); the first is the one used.
    std::vector<std::string> cellViewTemplates;
    /// Where in the viewport a jumped-to cell lands (0 its start, 1 its end) ...
    float scrollerOffset = 0.5f;
    /// ... and which point of the cell is put there.
    float cellOffset = 0.5f;
    /// Not read.
    bool setCellVisual = false;
    CellVisualData cellVisualData;
    /// Whether the player may drag the list (and turn it with the wheel).
    bool playerCanDrag = false;
    bool loop = false;
    bool snapping = false;

    /// At once while jumpImmediate is set, else _tweenType over tweenTime.
    ListTween TweenType() const;
    /// Each template's length along the scroll direction: its rectangle's width in a horizontal list,
    /// else its height.
    std::vector<float> GetCellSize(const std::vector<VornScrollerCellView*>& templates) const;

    /// Keys: "jumpImmediate", "tweenTime", "tweenType" (an ease's name, e.g. "OutSine"),
    /// "scrollDirection" ("Horizontal", "Vertical"), "cellViewTemplates" (template names),
    /// "scrollerOffset", "cellOffset", "setCellVisual", "playerCanDrag", "loop", "snapping". A value
    /// that does not fit logs a warning and keeps the default.
    void Configure(const nlohmann::json& data, const Component& owner);
};

}  // namespace heave
