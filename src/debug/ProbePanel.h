#pragma once
// The debug menu's tree: a panel holds actions and sub-panels; an action's name with "/" in it files the
// action under the sub-panels its path names ("1.Level/Skip Level" is "Skip Level" in "1.Level"). Entering
// a sub-panel and going back are actions too ("-> 1.Level", "<- Back"), so the console shows one list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace heave {

class ProbePanel;

/// What moves between menu levels (the console).
class IProbePanelManager {
public:
    virtual ~IProbePanelManager() = default;
    virtual void PushPanel(ProbePanel* panel) = 0;
    virtual void PopPanel() = 0;
};

struct ProbeAction {
    std::string Name;
    std::function<void()> Action;

    void SetName(std::string name) { Name = std::move(name); }
};

class ProbePanel {
public:
    using OnPanelEnter = std::function<void(ProbePanel*)>;

    ProbePanel(std::string name, IProbePanelManager* manager) : _name(std::move(name)), _manager(manager) {}

    /// Files the action under the sub-panels of its name's path (made when missing) and appends it there.
    void AddAction(ProbeAction action);
    /// Walks the name's path without making anything and removes the first action of the last part's
    /// name from the panel reached; false when there is none.
    bool RemoveAction(const std::string& path);
    /// A new sub-panel, entered by "-> " + its name here and left by its own "<- Back".
    ProbePanel* AddSubPanel(const std::string& subPanelName, OnPanelEnter onPanelEnter);
    /// Walks or makes the sub-panels of a "/"-separated path; the last is added with `onPanelEnter`.
    ProbePanel* AddPanel(const std::string& panelPath, OnPanelEnter onPanelEnter);

    /// The sub-panel of that name, or null.
    ProbePanel* SubPanel(const std::string& name) const;
    /// The first action of that name here, or null.
    const ProbeAction* FindAction(const std::string& name) const;

    const std::string& Name() const { return _name; }
    const std::vector<std::unique_ptr<ProbePanel>>& SubPanelList() const { return _subPanelList; }
    const std::vector<ProbeAction>& ActionList() const { return _actionList; }

private:
    std::string _name;
    IProbePanelManager* _manager;
    std::vector<std::unique_ptr<ProbePanel>> _subPanelList;
    std::vector<ProbeAction> _actionList;
};

}  // namespace heave
