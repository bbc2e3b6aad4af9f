/*
 * Keeps one button per kind of active skill and spreads the buttons over two columns. Show feeds
 * its list through AddSkill, which picks a column, makes the button from the template, binds it
 * and records skill and button together. The skills are held as raw pointers and read again on
 * later adds, so they must outlive the panel.
 */
#include "skills/SkillActivePanelController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTemplate.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "skills/Skill.h"
#include "skills/SkillActiveButtonController.h"

namespace heave {

void SkillActivePanelController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "buttonTemplate", m_buttonTemplate, *this);
    TemplateJson::Read(data, "rightLayout", m_rightLayoutName, *this);
    TemplateJson::Read(data, "leftLayout", m_leftLayoutName, *this);
}

void SkillActivePanelController::Awake() {
    CanvasController::Awake();
    const auto layout = [this](const std::string& name) -> VerticalLayoutGroup* {
        GameObject* object = name.empty() ? nullptr : GetGameObject().FindChild(name);
        VerticalLayoutGroup* group = object ? object->GetComponent<VerticalLayoutGroup>() : nullptr;
        // An empty name is warned about too. The ref then stays null and GetLayout works with the
        // other column.
        if (!group) Log::Warning("Skill panel: no column '{}' with a layout group", name);
        return group;
    };
    m_rightLayout = layout(m_rightLayoutName);
    m_leftLayout = layout(m_leftLayoutName);
}

void SkillActivePanelController::Show(const std::vector<Skill*>& skills, std::function<void()> onComplete) {
    for (Skill* skill : skills)
        if (skill) AddSkill(*skill);
    CanvasController::Show(std::move(onComplete));
}

bool SkillActivePanelController::Contains(const Skill& skill) const {
    // Compares addresses, while AddSkill compares kinds: a second object of a shown kind is not
    // contained, yet it gets no button.
    return std::find(_skills.begin(), _skills.end(), &skill) != _skills.end();
}

VerticalLayoutGroup* SkillActivePanelController::GetLayout() const {
    VerticalLayoutGroup* right = m_rightLayout.Get();
    // Counts the column's child objects, not the recorded buttons. With 0 or 1 children the right
    // column is used, and with 2 the next button goes left. Without a left column the right one
    // keeps growing, and null means neither was found.
    if (right && right->GetGameObject().Children().size() < 2) return right;
    return m_leftLayout.Get() ? m_leftLayout.Get() : right;
}

SkillActiveButtonController* SkillActivePanelController::ButtonOf(const Skill& skill) const {
    // Asks the button for its skill, so a button that has dropped its skill on being disabled is
    // no longer found, although Contains still holds.
    for (const Ref<SkillActiveButtonController>& button : _buttons)
        if (button && button->CurrentSkill() == &skill) return button.Get();
    return nullptr;
}

void SkillActivePanelController::AddSkill(Skill& skill) {
    if (!skill.IsActiveSkill()) return;
    // Makes repeated calls harmless: showing the same list twice adds no second button.
    for (const Skill* shown : _skills)
        if (shown->GetSkillType() == skill.GetSkillType()) return;
    VerticalLayoutGroup* layout = GetLayout();
    if (!layout || m_buttonTemplate.empty()) return;
    GameObject* object = UiTemplate::Instantiate(GetScene(), m_buttonTemplate, &layout->GetGameObject());
    auto* button = object ? object->GetComponent<SkillActiveButtonController>() : nullptr;
    if (!button) {
        Log::Error("Skill panel: the template {} makes no skill button", m_buttonTemplate);
        // The object already hangs beneath the column, where it would take one of the two places
        // that GetLayout counts.
        if (object) GetScene().Destroy(object);
        return;
    }
    const std::string kind(SkillTypeName(skill.GetSkillType()));
    object->SetName("SkillButton_" + kind);
    if (Button* video = button->RewardedButton()) video->GetGameObject().SetName("SkillVideo_" + kind);
    button->Init(skill);
    layout->Rebuild();
    _skills.push_back(&skill);
    _buttons.emplace_back(button);
}

}  // namespace heave
