/*
 * Turns a scroller's scene data into the values its list runs on: how a jump moves, how long each
 * template's cells are, and the plain switches. Configure writes into the fields in place, and the
 * other two methods work from whatever the fields hold when called, so a call before Configure
 * sees the defaults.
 */
#include "leaderboard/ScrollerData.h"

#include <nlohmann/json.hpp>

#include "leaderboard/VornScrollerCellView.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/RectTransform.h"

namespace heave {

ListTween ScrollerData::TweenType() const {
    return jumpImmediate ? ListTween::Immediate() : ListTween::Eased(_tweenType, tweenTime);
}

// Gives one length per template in the same order, with 0 for a null view or one without a
// RectTransform, so an index into the result still matches the templates. A 300 by 80 template
// gives 300 in a horizontal list and 80 in a vertical one.
std::vector<float> ScrollerData::GetCellSize(const std::vector<VornScrollerCellView*>& templates) const {
    std::vector<float> sizes;
    sizes.reserve(templates.size());
    for (const VornScrollerCellView* view : templates) {
        const auto* rect = view ? view->GetGameObject().GetComponent<RectTransform>() : nullptr;
        const Vector2 size = rect ? rect->SizeDelta() : Vector2{};
        sizes.push_back(scrollDirection == ScrollDirection::Horizontal ? size.x : size.y);
    }
    return sizes;
}

void ScrollerData::Configure(const nlohmann::json& data, const Component& owner) {
    TemplateJson::Read(data, "jumpImmediate", jumpImmediate, owner);
    if (auto v = TemplateJson::ReadFloat(data, "tweenTime", owner)) {
        // Zero passes; NaN fails the comparison and is turned down like a negative time.
        if (*v >= 0)
            tweenTime = *v;
        else
            TemplateJson::WarnBadValue("tweenTime", owner, "seconds, 0 or more");
    }
    if (auto v = TemplateJson::ReadString(data, "tweenType", owner)) {
        if (auto ease = Easing::Parse(*v))
            _tweenType = *ease;
        else
            TemplateJson::WarnBadValue("tweenType", owner, "an ease such as OutSine");
    }
    if (auto v = TemplateJson::ReadString(data, "scrollDirection", owner)) {
        if (*v == "Horizontal" || *v == "Vertical")
            scrollDirection = *v == "Horizontal" ? ScrollDirection::Horizontal : ScrollDirection::Vertical;
        else
            TemplateJson::WarnBadValue("scrollDirection", owner, "Horizontal or Vertical");
    }
    TemplateJson::Read(data, "cellViewTemplates", cellViewTemplates, owner);
    TemplateJson::Read(data, "scrollerOffset", scrollerOffset, owner);
    TemplateJson::Read(data, "cellOffset", cellOffset, owner);
    TemplateJson::Read(data, "setCellVisual", setCellVisual, owner);
    TemplateJson::Read(data, "playerCanDrag", playerCanDrag, owner);
    TemplateJson::Read(data, "loop", loop, owner);
    TemplateJson::Read(data, "snapping", snapping, owner);
}

}  // namespace heave
