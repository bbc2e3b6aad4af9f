#pragma once
// The owned skills beside the race: a round button per skill in two columns, the first two skills in the
// right column and the later ones in the left. Buttons are made from their template when a skill joins
// (at start-up for the owned ones, later from the offer screen's picks) and named for their kind
// ("SkillButton_Vehicle", its video badge "SkillVideo_Vehicle"), so scripts press them with `click`.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "ui/CanvasController.h"

namespace heave {

class GameObject;
class Skill;
class SkillActiveButtonController;
class VerticalLayoutGroup;

class SkillActivePanelController final : public CanvasController {
public:
    /// Adds each skill in order, then shows the panel.
    void Show(const std::vector<Skill*>& skills, std::function<void()> onComplete);
    using CanvasController::Show;
    /// A button for `skill` under the layout in turn; nothing when its entry is not active or a skill of
    /// its kind is shown already.
    void AddSkill(Skill& skill);
    bool Contains(const Skill& skill) const;
    /// The right column while it holds fewer than two buttons, else the left one.
    VerticalLayoutGroup* GetLayout() const;

    const std::vector<Skill*>& Skills() const { return _skills; }
    SkillActiveButtonController* ButtonOf(const Skill& skill) const;

    /// Keys: "buttonTemplate" ("templates/…"), "rightLayout", "leftLayout" (names of objects beneath the
    /// panel with a VerticalLayoutGroup each).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    std::string m_buttonTemplate;
    std::string m_rightLayoutName, m_leftLayoutName;
    Ref<VerticalLayoutGroup> m_rightLayout;
    Ref<VerticalLayoutGroup> m_leftLayout;
    std::vector<Skill*> _skills;
    std::vector<Ref<SkillActiveButtonController>> _buttons;
};

}  // namespace heave
