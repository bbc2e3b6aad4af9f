/*
 * Resolves screens to live objects and answers whether one may be visible. Initialize loads the
 * two remote settings into members, and OnUiShow later checks a screen against them. The header's
 * lookup templates come here for the objects to search and to store what they found. The cache is
 * a map by type plus a list of the same types in the order found; the two must change together,
 * because the walks over the list read the map with at().
 */
#include "ui/UiManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {

// The result has at least one part, since the tail after the last separator is added even when
// empty: "A;;B;" gives "A", "", "B", "".
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // After a trailing separator `start` equals the text's length, which substr accepts and
    // answers with an empty string.
    parts.push_back(text.substr(start));
    return parts;
}

/// The first object with this name among the roots and their descendants, inactive ones included.
GameObject* FindInScene(const Scene& scene, const std::string& name) {
    // Roots are taken one at a time, so a match deep under an earlier root wins over a later root
    // that bears the name itself.
    for (GameObject* root : scene.RootObjects()) {
        if (root->Name() == name) return root;
        if (GameObject* found = root->FindChild(name)) return found;
    }
    return nullptr;
}

bool HasWorkingEventSystem(const Scene& scene) {
    for (const UiSystem* system : scene.FindObjectsOfType<UiSystem>())
        if (system->IsActiveAndEnabled()) return true;
    return false;
}

}  // namespace

void UiManager::Configure(const nlohmann::json& data) {
    if (!data.contains("canvasParent")) return;
    if (data["canvasParent"].is_string())
        m_canvasParentName = data["canvasParent"].get<std::string>();
    else
        Log::Warning(
            "UiManager: \"canvasParent\" is not an object name; screens are looked up in the whole scene");
}

void UiManager::Initialize() {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    _isUiSystemEnabled = remote.GetRemoteWithKey(RemoteKey::IS_UI_SYSTEM_ENABLED, true, true);
    _disabledUiList = ReadDisabledUiList();
    _uiCache.clear();
    m_cacheOrder.clear();
    // The result is dropped on purpose: the call resolves the parent now, so a wrong name is
    // logged at start-up and not at the first lookup.
    CanvasParent();

    // The spare event system is known only by its place as this object's first child, so
    // reordering the children changes what is woken.
    const auto& children = GetGameObject().Children();
    if (!HasWorkingEventSystem(GetScene()) && !children.empty()) children.front()->SetActive(true);
}

void UiManager::InitializeInstance() {
    if (UiManager* manager = Instance()) manager->Initialize();
}

// Parts are not trimmed: "A; B" yields " B" with its space, which does not match a screen named
// "B".
std::vector<std::string> UiManager::ReadDisabledUiList() const {
    const std::string list =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::DISABLED_UI_LIST, "", true);
    return SplitKeepingEmpty(list, ';');
}

bool UiManager::OnUiShow(CanvasController& ui) {
    // Recorded before the check, so a screen that is refused still becomes the current one.
    m_currentUi = &ui;
    return _isUiSystemEnabled && IsUiEnabled(ui);
}

bool UiManager::IsUiEnabled(const CanvasController& ui) const {
    const std::string name = ui.ScreenName();
    return std::find(_disabledUiList.begin(), _disabledUiList.end(), name) == _disabledUiList.end();
}

void UiManager::OnUiHide(CanvasController& ui) {
    m_currentUi = &ui;
}

void UiManager::Dev_DisableUiSystem() {
    // Cleared before the hiding starts, so OnUiShow already answers false if a screen's Hide shows
    // another one.
    _isUiSystemEnabled = false;
    HideCachedUis();
}

// A screen's Hide may look up another screen and so grow the cache; walk a copy.
void UiManager::HideCachedUis() {
    std::vector<Ref<CanvasController>> screens;
    for (const std::type_index& type : m_cacheOrder) screens.push_back(_uiCache.at(type));
    for (const Ref<CanvasController>& screen : screens)
        if (CanvasController* ui = screen.Get()) ui->Hide();
}

// A screen without a canvas counts as hidden and is shown.
void UiManager::Creative_SwitchCanvasEnableDisable(CanvasController* controller) {
    if (!controller) return;
    const Canvas* canvas = controller->Canvas();
    if (canvas && canvas->Enabled())
        controller->Hide();
    else
        controller->Show(nullptr);
}

std::vector<CanvasController*> UiManager::AllScreens() {
    std::vector<CanvasController*> screens;
    for (GameObject* root : SearchRoots())
        for (CanvasController* screen : root->GetComponentsInChildren<CanvasController>(false))
            screens.push_back(screen);
    // The walk above skips inactive objects, so a cached screen on one is added here; the search
    // keeps out those already listed, also when one screen is cached under two types.
    for (const std::type_index& type : m_cacheOrder) {
        CanvasController* cached = _uiCache.at(type).Get();
        if (cached && std::find(screens.begin(), screens.end(), cached) == screens.end())
            screens.push_back(cached);
    }
    return screens;
}

std::vector<std::string> UiManager::EnabledScreenNames() {
    std::vector<std::string> names;
    for (CanvasController* screen : AllScreens())
        if (const Canvas* canvas = screen->Canvas(); canvas && canvas->Enabled())
            names.push_back(screen->ScreenName());
    return names;
}

GameObject* UiManager::CanvasParent() {
    // A parent that is already set wins over the name. The search runs again on later calls for as
    // long as the reference is empty.
    if (!m_canvasParent && !m_canvasParentName.empty()) {
        m_canvasParent = FindInScene(GetScene(), m_canvasParentName);
        if (!m_canvasParent) Log::Error("UiManager: no object '{}' to hold the screens", m_canvasParentName);
    }
    return m_canvasParent.Get();
}

void UiManager::Remember(std::type_index type, CanvasController* screen) {
    auto [it, added] = _uiCache.insert_or_assign(type, Ref<CanvasController>(screen));
    // Only a new type joins the order list. A screen found again after its predecessor was
    // destroyed replaces the map entry and keeps its old place; listing the type twice would hide
    // that screen twice.
    if (added) m_cacheOrder.push_back(type);
}

std::vector<GameObject*> UiManager::SearchRoots() {
    if (GameObject* parent = CanvasParent()) return {parent};
    if (!m_warnedNoParent) {
        Log::Warning("UiManager: no canvas parent set; screens are looked up in the whole scene");
        m_warnedNoParent = true;
    }
    return GetScene().RootObjects();
}

}  // namespace heave
