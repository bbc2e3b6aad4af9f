/*
 * Builds and searches a tree of named actions. Paths are cut at each "/" and walked one sub-panel
 * at a time; AddAction and AddPanel make the panels they miss, RemoveAction gives up instead. A
 * panel owns its sub-panels through unique_ptr, so their addresses stay put while the lists grow,
 * which the raw pointers handed out and captured in the "-> " actions rely on.
 */
#include "debug/ProbePanel.h"

#include <algorithm>

namespace heave {

void ProbePanel::AddAction(ProbeAction action) {
    ProbePanel* panel = this;
    for (std::size_t slash = action.Name.find('/'); slash != std::string::npos;
         slash = action.Name.find('/')) {
        // For "4.Creative/UI/HideUis" the first turn takes "4.Creative" and leaves "UI/HideUis",
        // the second takes "UI" and leaves "HideUis", which is filed there.
        const std::string part = action.Name.substr(0, slash);
        action.SetName(action.Name.substr(slash + 1));
        ProbePanel* sub = panel->SubPanel(part);
        panel = sub ? sub : panel->AddSubPanel(part, nullptr);
    }
    panel->_actionList.push_back(std::move(action));
}

bool ProbePanel::RemoveAction(const std::string& path) {
    ProbePanel* panel = this;
    std::string rest = path;
    for (std::size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
        panel = panel->SubPanel(rest.substr(0, slash));
        if (!panel) return false;
        rest = rest.substr(slash + 1);
    }
    auto& actions = panel->_actionList;
    auto it =
        std::find_if(actions.begin(), actions.end(), [&](const ProbeAction& a) { return a.Name == rest; });
    if (it == actions.end()) return false;
    // Sub-panels left without other actions stay in the tree. Erasing can also invalidate pointers
    // that FindAction gave out for this list.
    actions.erase(it);
    return true;
}

ProbePanel* ProbePanel::AddSubPanel(const std::string& subPanelName, OnPanelEnter onPanelEnter) {
    auto owned = std::make_unique<ProbePanel>(subPanelName, _manager);
    ProbePanel* sub = owned.get();
    IProbePanelManager* manager = _manager;
    // A given onPanelEnter replaces the push, so it has to open the panel itself if it should
    // show. No check is made for a sub-panel of this name: callers that want to reuse one ask
    // SubPanel first.
    _actionList.push_back({"-> " + subPanelName, [sub, manager, onPanelEnter] {
                               if (onPanelEnter)
                                   onPanelEnter(sub);
                               else if (manager)
                                   manager->PushPanel(sub);
                           }});
    sub->_actionList.push_back({"<- Back", [manager] {
                                    if (manager) manager->PopPanel();
                                }});
    _subPanelList.push_back(std::move(owned));
    return sub;
}

ProbePanel* ProbePanel::AddPanel(const std::string& panelPath, OnPanelEnter onPanelEnter) {
    ProbePanel* panel = this;
    std::string rest = panelPath;
    for (std::size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
        const std::string part = rest.substr(0, slash);
        ProbePanel* sub = panel->SubPanel(part);
        panel = sub ? sub : panel->AddSubPanel(part, nullptr);
        rest = rest.substr(slash + 1);
    }
    return panel->AddSubPanel(rest, std::move(onPanelEnter));
}

ProbePanel* ProbePanel::SubPanel(const std::string& name) const {
    for (const auto& sub : _subPanelList)
        if (sub->Name() == name) return sub.get();
    return nullptr;
}

const ProbeAction* ProbePanel::FindAction(const std::string& name) const {
    for (const ProbeAction& action : _actionList)
        if (action.Name == name) return &action;
    return nullptr;
}

}  // namespace heave
