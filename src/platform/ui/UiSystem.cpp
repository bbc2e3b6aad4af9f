/*
 * Finds what lies under a screen point, turns presses into button callbacks and reports the state
 * of the UI. Pointer presses and presses by name both rest on RaycastAt: Update looks under the
 * pointer, Check under the centre of a button's visible part. Press leaves the button in m_pressed
 * for a later Update to release, while Click releases it at once. A callback may destroy its
 * button, so the button is asked for again through a Ref before the next callback.
 */
#include "platform/ui/UiSystem.h"

#include <functional>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewCell.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace heave {
namespace {

/// Visits the scene's live objects in draw order (depth first, parents before their children), skipping
/// inactive subtrees unless asked for them.
void ForEachInDrawOrder(const Scene& scene, bool includeInactive,
                        const std::function<void(GameObject&)>& visit) {
    // Held in a std::function so that the lambda can call itself. Testing ActiveSelf is enough,
    // because the walk never gets below an inactive object. Destroyed subtrees are left out even
    // when inactive ones are wanted.
    std::function<void(GameObject&)> walk = [&](GameObject& object) {
        if (object.IsDestroyed() || (!includeInactive && !object.ActiveSelf())) return;
        visit(object);
        for (GameObject* child : object.Children()) walk(*child);
    };
    for (GameObject* root : scene.RootObjects()) walk(*root);
}

// A button counts whatever its enabled state; a graphic has to be enabled and a raycast target.
bool CatchesPresses(const Component& c) {
    if (&typeid(c) == &typeid(Button)) return true;  // final: its identity says it, no failed cast
    const auto* graphic = dynamic_cast<const Graphic*>(&c);
    return graphic && graphic->Enabled() && graphic->RaycastTarget();
}

// The search starts at the object itself, so a press on a label inside a button reaches that
// button, and the innermost of nested buttons wins.
Button* NearestButton(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* button = o->GetComponent<Button>()) return button;
    return nullptr;
}

/// The scene's first UiSystem that is active and enabled: the one that routes presses.
const UiSystem* Router(const Scene& scene) {
    // The visit has no early exit, so `!router` keeps the first match and passes over the rest.
    const UiSystem* router = nullptr;
    scene.ForEachOfType<UiSystem>([&router](const UiSystem& u) {
        if (!router && u.IsActiveAndEnabled()) router = &u;
    });
    return router;
}

Rect ScreenBounds() {
    return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

}  // namespace

const char* PressResultName(PressResult result) {
    switch (result) {
        case PressResult::Clicked:
            return "Clicked";
        case PressResult::NotFound:
            return "NotFound";
        case PressResult::Hidden:
            return "Hidden";
        case PressResult::NotInteractable:
            return "NotInteractable";
    }
    // Reached only by a value outside the enum; the switch has no default.
    return "NotFound";
}

void RegisterUiComponentTypes() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<RectMask>("RectMask");
    ComponentRegistry::Register<ListView>("ListView");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<ListViewCell>("ListViewCell");
    ComponentRegistry::Register<UiSystem>("UiSystem");
}

// Hidden also covers an object with no canvas above it. The alpha comes last, after the cheaper
// reasons to say no.
bool UiSystem::IsShown(const GameObject& object) {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return false;
    const Canvas* canvas = Canvas::Of(object);
    return canvas && canvas->IsDrawn() && CanvasGroup::EffectiveAlpha(object) > 0;
}

// Only the buttons and graphics of the scene are asked (through its index), not every object: the winner
// is the one on the highest sort order, and of those the last in draw order. An object's target is its
// last component that catches presses.
Component* UiSystem::RaycastAt(Vector2 screenPoint) const {
    const RectTransform::FrameMemo memo;  // the candidates share their parents: each is placed once
    Component* top = nullptr;
    int topOrder = 0;
    // `candidate` catches presses; the cheap tests come first, the walks up the tree last.
    const auto consider = [&](Component& candidate) {
        GameObject& object = candidate.GetGameObject();
        // Another component of the object that already leads: the object has passed every test, so
        // only the later serial counts, and DrawsBefore is never asked to compare an object with
        // itself.
        if (top && &top->GetGameObject() == &object) {
            if (candidate.Serial() > top->Serial()) top = &candidate;
            return;
        }
        // IsShown in parts (the walk visits active objects only): most graphics wait on hidden screens,
        // which the canvas turns away before anything is placed.
        if (object.IsDestroyed()) return;
        const Canvas* canvas = Canvas::Of(object);
        if (!canvas || !canvas->IsDrawn()) return;
        if (!RectTransform::ScreenRectOf(object).Contains(screenPoint)) return;
        if (!(CanvasGroup::EffectiveAlpha(object) > 0) || !CanvasGroup::EffectiveBlocksRaycasts(object))
            return;
        // `clip` means something only when ClipOf returns true; without a mask the point is not
        // limited.
        if (Rect clip; RectMask::ClipOf(object, clip) && !clip.Contains(screenPoint)) return;
        const int order = canvas->EffectiveSortOrder();
        // With topOrder 3, a candidate on order 5 wins without a look at the hierarchy, one on 2
        // loses, and one on 3 wins unless it draws before the leader. topOrder is read only once
        // `top` is set, so its starting 0 does not shut out negative orders.
        if (top && (order < topOrder || (order == topOrder && object.DrawsBefore(top->GetGameObject()))))
            return;
        // The object's last component that catches presses stands for it.
        Component* last = &candidate;
        for (const auto& c : object.AllComponents())
            if (CatchesPresses(*c)) last = c.get();
        top = last;
        topOrder = order;
    };
    // The winner is the highest (sort order, draw order), whatever order the candidates come in, so the
    // graphics' kinds are walked one after the other rather than merged by creation.
    const Scene& scene = GetScene();
    scene.ForEachOfTypeAnyOrder<Graphic>([&](Graphic& graphic) {
        if (graphic.Enabled() && graphic.RaycastTarget()) consider(graphic);
    });
    // Buttons get a pass of their own because their rectangle catches presses even without a
    // graphic on it.
    scene.ForEachOfTypeAnyOrder<Button>([&](Button& button) { consider(button); });
    return top;
}

Button* UiSystem::ButtonAt(Vector2 screenPoint) const {
    Component* target = RaycastAt(screenPoint);
    return target ? NearestButton(target->GetGameObject()) : nullptr;
}

// Aims at the centre of what can be seen, not of the whole button: one spanning x from -60 to 40
// is tested at x = 20, since its own centre at -10 is off the screen. No callback runs here.
PressResult UiSystem::Check(const Button& button) const {
    const GameObject& object = button.GetGameObject();
    if (!IsShown(object)) return PressResult::Hidden;
    Rect onScreen = Rect::Intersect(RectTransform::ScreenRectOf(object), ScreenBounds());
    if (Rect clip; RectMask::ClipOf(object, clip)) onScreen = Rect::Intersect(onScreen, clip);
    // Must come before the raycast: an empty intersection has no visible point to test.
    if (onScreen.width <= 0 || onScreen.height <= 0) return PressResult::Hidden;
    // Going through ButtonAt lets the button's own label or image count as the button, while
    // another element on top gives a different button or null.
    if (ButtonAt(onScreen.Center()) != &button) return PressResult::Hidden;
    return button.IsInteractable() ? PressResult::Clicked : PressResult::NotInteractable;
}

// Inactive buttons are included so that callers can tell Hidden from NotFound.
std::vector<Button*> UiSystem::ButtonsNamed(const std::string& name) const {
    std::vector<Button*> found;
    for (Button* b : GetScene().FindObjectsOfType<Button>(true))
        if (!b->GetGameObject().IsDestroyed() && b->GetGameObject().Name() == name) found.push_back(b);
    return found;
}

// Keeps the first match as a fallback and settles on the first shown one; once that is found, the
// remaining visits return at once.
Button* UiSystem::FindButton(const std::string& name) const {
    Button* first = nullptr;
    Button* shown = nullptr;
    GetScene().ForEachOfType<Button>(
        [&](Button& b) {
            const GameObject& object = b.GetGameObject();
            if (shown || object.IsDestroyed() || object.Name() != name) return;
            if (!first) first = &b;
            if (IsShown(object)) shown = &b;
        },
        true);
    return shown ? shown : first;
}

PressResult UiSystem::CheckNamed(const std::string& name) const {
    const std::vector<Button*> found = ButtonsNamed(name);
    if (found.empty()) return PressResult::NotFound;
    // Starts at the weakest answer and is only ever raised: Hidden, NotInteractable, Hidden comes
    // out as NotInteractable.
    PressResult best = PressResult::Hidden;
    for (const Button* b : found) {
        const PressResult result = Check(*b);
        if (result == PressResult::Clicked) return result;
        if (result == PressResult::NotInteractable) best = result;
    }
    return best;
}

// Ranks the answers as CheckNamed does, so the two have to change together.
PressResult UiSystem::PressButton(const std::string& name) {
    const std::vector<Button*> found = ButtonsNamed(name);
    if (found.empty()) return PressResult::NotFound;
    PressResult best = PressResult::Hidden;
    for (Button* b : found) {
        const PressResult result = Check(*b);
        if (result == PressResult::Clicked) {
            Click(*b);
            // Leaves the loop at once: the callbacks may have destroyed other buttons that `found`
            // still points to.
            return PressResult::Clicked;
        }
        if (result == PressResult::NotInteractable) best = result;
    }
    return best;
}

void UiSystem::Click(Button& button) {
    Ref<Button> pressed(&button);
    Press(button);
    if (Button* still = pressed.Get()) {
        // Cleared before the callback, so that the next Update does not send a second onPointerUp.
        m_pressed = nullptr;
        still->onPointerUp();
    }
}

// The click comes with the press, not with the release. m_pressed is set before the callbacks, so
// that a callback which disables this system still gets it cleared by OnDisable.
void UiSystem::Press(Button& button) {
    Ref<Button> pressed(&button);
    m_pressed = pressed;
    button.onPointerDown();
    if (Button* b = pressed.Get()) b->onClick();
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    ForEachInDrawOrder(GetScene(), true, [&](GameObject& object) {
        for (Canvas* c : object.GetComponents<Canvas>()) out.push_back(c);
    });
    return out;
}

std::vector<Button*> UiSystem::VisibleButtons() const {
    std::vector<Button*> out;
    ForEachInDrawOrder(GetScene(), false, [&](GameObject& object) {
        // The walk has dealt only with inactive objects; the canvas and the group alpha are still
        // to be checked.
        if (!IsShown(object)) return;
        for (Button* b : object.GetComponents<Button>()) out.push_back(b);
    });
    return out;
}

// Each listed button costs a full raycast for "pressable". A shown button can still have it false,
// when it is covered, masked, off the screen or not interactable.
nlohmann::json UiSystem::Dump() const {
    nlohmann::json canvases = nlohmann::json::array();
    for (const Canvas* c : Canvases()) {
        const GameObject& object = c->GetGameObject();
        canvases.push_back({{"name", object.Name()},
                            {"visible", IsShown(object)},
                            {"enabled", c->Enabled()},
                            {"sortOrder", c->EffectiveSortOrder()},
                            {"alpha", CanvasGroup::EffectiveAlpha(object)},
                            {"interactable", CanvasGroup::EffectiveInteractable(object)},
                            {"blocksRaycasts", CanvasGroup::EffectiveBlocksRaycasts(object)}});
    }
    nlohmann::json buttons = nlohmann::json::array();
    for (const Button* b : VisibleButtons())
        buttons.push_back({{"name", b->GetGameObject().Name()},
                           {"interactable", b->IsInteractable()},
                           {"pressable", Check(*b) == PressResult::Clicked},
                           {"text", b->Label()}});
    return {{"canvases", std::move(canvases)}, {"buttons", std::move(buttons)}};
}

// Only warns; which system routes is decided by Router in every Update.
void UiSystem::Awake() {
    if (GetScene().FindObjectOfType<UiSystem>(true) != this)
        Log::Warning("A second UiSystem on '{}' stays idle; the scene's first one routes presses",
                     GetGameObject().Name());
}

void UiSystem::Update() {
    if (Router(GetScene()) != this) return;
    const bool down = Input::GetMouseButtonDown(0);
    // A new press also ends the old one: when release and press fall within one frame, the button
    // already reads as held again and the release would be missed. This runs before the new press,
    // so the old button gets onPointerUp before the next gets onPointerDown.
    if (Button* held = m_pressed.Get(); held && (down || !Input::GetMouseButton(0))) {
        m_pressed = nullptr;
        held->onPointerUp();
    }
    if (!down) return;
    Button* button = ButtonAt(Input::MousePosition());
    if (button && button->IsInteractable()) Press(*button);
}

void UiSystem::OnDisable() {
    // The held button is forgotten without an onPointerUp.
    m_pressed = nullptr;
}

}  // namespace heave
