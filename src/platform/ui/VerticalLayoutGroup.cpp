/*
 * Stacks the active children of an object by walking them once with a running distance from the
 * column's starting edge. Only anchors, pivot and position are written; sizes are read as they
 * stand.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/RectTransform.h"

namespace heave {

void VerticalLayoutGroup::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "spacing", m_spacing, *this);
    TemplateJson::Read(data, "padding", m_padding, *this);
    std::string direction;
    if (TemplateJson::Read(data, "direction", direction, *this)) {
        if (direction == "TopToBottom")
            m_direction = Direction::TopToBottom;
        else if (direction == "BottomToTop")
            m_direction = Direction::BottomToTop;
        else
            TemplateJson::WarnBadValue("direction", *this, "\"TopToBottom\" or \"BottomToTop\"");
    }
}

// Also counts active children without a RectTransform, which Rebuild passes over.
int VerticalLayoutGroup::ActiveChildCount() const {
    int count = 0;
    for (const GameObject* child : GetGameObject().Children()) count += child->ActiveSelf() ? 1 : 0;
    return count;
}

void VerticalLayoutGroup::Rebuild() {
    const bool down = m_direction == Direction::TopToBottom;
    const float edge = down ? 1.0f : 0.0f;
    float along = m_padding;
    for (GameObject* child : GetGameObject().Children()) {
        if (!child->ActiveSelf()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        // Both anchors on one point make SizeDelta the child's whole size, which the step below
        // relies on.
        rect->SetAnchor({0.5f, edge});
        rect->SetPivot({0.5f, edge});
        rect->SetAnchoredPosition({0, down ? -along : along});
        // With padding 10, spacing 5 and a first child 40 high at scale 1, the children start at
        // 10 and 55.
        along += rect->SizeDelta().y * child->GetTransform().LocalScale().y + m_spacing;
    }
}

}  // namespace heave
