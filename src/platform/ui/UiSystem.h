#pragma once
// Routes presses of the primary pointer to buttons, and answers what the UI shows.
//
// On every frame in which a press begins, the UiSystem (in its Update) finds the topmost raycast target
// under the pointer: an image or text with raycastTarget, or a button's own rectangle, that is shown (its
// object active, every canvas above it enabled, its effective group alpha above 0), under groups that
// all block raycasts and inside every mask above it (RectMask). Topmost means the highest effective
// canvas sort order, then the latest in hierarchy draw order (depth first, parents before children,
// siblings in order). The press goes to the nearest
// button on that target's object or above it, and clicks it when the button is interactable; a target
// that is not part of a button, or a button that is not interactable, swallows the press for the UI. The
// press is never consumed: Input still reports it to every other component (the tap manager).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class Button;
class Canvas;
class GameObject;

/// What a press of a button by name came to.
enum class PressResult {
    Clicked,          // the button was clicked
    NotFound,         // no button has that name
    Hidden,           // not shown, off the screen, not blocking raycasts, or covered by another element
    NotInteractable,  // shown and reachable, but it or a canvas group above it is not interactable
};

const char* PressResultName(PressResult result);

/// Makes the UI component types known to scene templates under their class names.
void RegisterUiComponentTypes();

class UiSystem : public SceneSingleton<UiSystem> {
public:
    /// Active in the hierarchy, under a canvas that is drawn, with an effective group alpha above 0.
    static bool IsShown(const GameObject& object);

    /// The topmost raycast target at `screenPoint` (an image, a text or a button), or null.
    Component* RaycastAt(Vector2 screenPoint) const;
    /// The button a press at `screenPoint` reaches, interactable or not; null for empty space or a target
    /// that belongs to no button.
    Button* ButtonAt(Vector2 screenPoint) const;

    /// Presses the named button at once, as a tap on its centre would, if it is shown, reachable and
    /// interactable (it gets onPointerDown, onClick and onPointerUp, in that order). When several
    /// buttons share the name, the first that can be clicked is; otherwise the answer is the most telling
    /// one (NotInteractable before Hidden).
    PressResult PressButton(const std::string& name);
    /// What PressButton would answer for this button, without pressing it.
    PressResult Check(const Button& button) const;
    /// Presses a button Check said can be clicked, as PressButton does: onPointerDown, onClick and
    /// onPointerUp.
    void Click(Button& button);
    /// What PressButton(name) would do, without pressing: Clicked when one of the buttons of that name
    /// would take the press, else NotInteractable when one is shown but locked, else Hidden (NotFound
    /// when none has the name).
    PressResult CheckNamed(const std::string& name) const;
    /// The first button with this name (shown ones first), inactive ones included; null when none.
    Button* FindButton(const std::string& name) const;

    /// Every canvas in the scene, inactive ones included, in hierarchy draw order.
    std::vector<Canvas*> Canvases() const;
    /// Every shown button, in hierarchy draw order.
    std::vector<Button*> VisibleButtons() const;
    /// {"canvases": [{"name", "visible", "enabled", "sortOrder", "alpha", "interactable",
    /// "blocksRaycasts"}], "buttons": [{"name", "interactable", "pressable", "text"}]}: every canvas and
    /// every shown button; "pressable" is whether PressButton would click it now.
    nlohmann::json Dump() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    std::vector<Button*> ButtonsNamed(const std::string& name) const;
    void Press(Button& button);

    Ref<Button> m_pressed;  // the button a press went to, until the pointer is released
};

}  // namespace heave
