#pragma once
// Finds screens by class, keeps them in a cache, and decides whether a screen may become visible: a remote
// switch turns the whole UI off (IS_UI_SYSTEM_ENABLED) and a remote list turns single screens off by class
// name (DISABLED_UI_LIST, names separated by ";").
//
//   UiManager::Get<OfferUIController>()->Show();
//
// Screens live under one parent object (`m_canvasParent`). The cache only grows; a cached screen that has
// been destroyed since is looked up afresh.

#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/base/TypeName.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Singleton.h"
#include "ui/CanvasController.h"

namespace heave {

class UiManager : public SceneSingleton<UiManager> {
public:
    /// The scene manager's GetUi<T>(); null (with the missing-instance line) when there is no manager.
    template <class T>
    static T* Get() {
        UiManager* manager = Instance();
        return manager ? manager->GetUi<T>() : nullptr;
    }

    /// The screen of class T: cached, or the first T on an active object under the canvas parent (depth
    /// first), which is then cached. Null, with "UI Not Exist <type>" logged, when there is none; nothing
    /// is cached then, so the next call searches again.
    template <class T>
    T* GetUi();
    /// The same without the error line: for callers that do without a screen the scene may not have.
    template <class T>
    T* FindUi();

    /// Reads the remote switches, empties the cache and wakes the spare event system when the scene has no
    /// working one. Called once by the game manager when it wakes, before any screen is shown.
    void Initialize();
    /// Initialize on the active scene's manager (the game manager's start-up hook).
    static void InitializeInstance();

    /// The remote DISABLED_UI_LIST split at every ";", empty parts kept ("" gives one empty entry).
    std::vector<std::string> ReadDisabledUiList() const;

    /// Records `ui` as current and answers whether it may be visible.
    bool OnUiShow(CanvasController& ui);
    /// False when the screen's class name is in the disabled list (exact, case-sensitive).
    bool IsUiEnabled(const CanvasController& ui) const;
    bool IsUiSystemEnabled() const { return _isUiSystemEnabled; }
    /// Records `ui` as current.
    void OnUiHide(CanvasController& ui);

    /// Debug console: switches the UI off for the rest of the run and hides every cached screen.
    void Dev_DisableUiSystem();
    void HideCachedUis();
    /// Debug console: hides the screen when its canvas is enabled, otherwise shows it.
    void Creative_SwitchCanvasEnableDisable(CanvasController* controller);

    /// The screen most recently shown or hidden (bookkeeping only).
    CanvasController* CurrentUi() const { return m_currentUi.Get(); }
    const std::vector<std::string>& DisabledUiList() const { return _disabledUiList; }

    /// Every screen under the canvas parent on an active object, in hierarchy order, then any cached one
    /// living elsewhere. For the app's UI dump.
    std::vector<CanvasController*> AllScreens();
    /// Class names of those screens whose canvas is enabled.
    std::vector<std::string> EnabledScreenNames();

    /// The parent the screens live under: set directly, or found by the name from the template.
    GameObject* CanvasParent();
    void SetCanvasParent(GameObject* parent) { m_canvasParent = parent; }

    /// Keys: "canvasParent" (name of the object, under the scene's roots, that holds the screens).
    void Configure(const nlohmann::json& data) override;

private:
    void Remember(std::type_index type, CanvasController* screen);
    /// The objects a lookup walks: the canvas parent, or every root object when there is none (logged once).
    std::vector<GameObject*> SearchRoots();

    Ref<GameObject> m_canvasParent;
    std::string m_canvasParentName;
    Ref<CanvasController> m_currentUi;
    bool _isUiSystemEnabled = true;  // screens show as usual until Initialize has read the remote switch
    std::vector<std::string> _disabledUiList;
    std::unordered_map<std::type_index, Ref<CanvasController>> _uiCache;
    std::vector<std::type_index> m_cacheOrder;  // the cache's types in the order they were found
    bool m_warnedNoParent = false;
};

template <class T>
T* UiManager::GetUi() {
    T* found = FindUi<T>();
    if (!found) Log::Exception("UI Not Exist " + TypeName<T>());
    return found;
}

template <class T>
T* UiManager::FindUi() {
    static_assert(std::is_base_of_v<CanvasController, T>, "screens derive from CanvasController");
    const std::type_index type(typeid(T));
    if (auto it = _uiCache.find(type); it != _uiCache.end())
        if (CanvasController* cached = it->second.Get()) return static_cast<T*>(cached);
    T* found = nullptr;
    for (GameObject* root : SearchRoots())
        if ((found = root->GetComponentInChildren<T>(false))) break;
    if (!found) return nullptr;
    Remember(type, found);
    return found;
}

}  // namespace heave
