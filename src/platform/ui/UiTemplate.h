#pragma once
// Pieces of UI made while the game runs from a template of their own (a skill button, a card): the same
// documents the scene is built from, instantiated under a parent on demand.

#include <string>

namespace heave {

class GameObject;
class Scene;

namespace UiTemplate {

/// The object of template `templateName` ("templates/…") made under `parent`, awake and configured. Null,
/// with one error line, when the template cannot be read.
GameObject* Instantiate(Scene& scene, const std::string& templateName, GameObject* parent);

}  // namespace UiTemplate
}  // namespace heave
