/*
 * Shows a number on a label found among the object's children. Each public call first goes through
 * FetchParts, so the label may appear after Awake, and without one showing and hiding do nothing.
 */
#include "workers/CharacterDebugger.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace heave {

void CharacterDebugger::Configure(const nlohmann::json& data) {
    // A missing or wrongly typed "canvas" leaves the default name standing.
    const auto it = data.find("canvas");
    if (it == data.end()) return;
    if (it->is_string())
        m_canvasName = it->get<std::string>();
    else
        Log::Warning("CharacterDebugger on '{}': \"canvas\" is not an object name", GetGameObject().Name());
}

void CharacterDebugger::Awake() {
    FetchParts();
}

// Parts already found are kept, and only missing ones are searched for again. The text is sought
// under the canvas, so the canvas must come first.
void CharacterDebugger::FetchParts() {
    if (!m_canvas) m_canvas = GetGameObject().FindChild(m_canvasName);
    if (!m_text && m_canvas) m_text = m_canvas->GetComponentInChildren<Text>(true);
}

GameObject* CharacterDebugger::Canvas() {
    FetchParts();
    return m_canvas.Get();
}

std::string CharacterDebugger::ShownText() {
    FetchParts();
    return m_text ? m_text->GetText() : std::string();
}

void CharacterDebugger::Show(float damage) {
    // This call also refreshes `m_text`, which is read below.
    GameObject* canvas = Canvas();
    if (!canvas) return;
    canvas->SetActive(true);
    Transform& t = canvas->GetTransform();
    if (const Camera* camera = Camera::Main()) t.LookAt(camera->GetTransform().Position());
    t.SetLocalScale({-1, 1, 1});
    if (Text* text = m_text.Get()) text->SetText(fmt::format("{}", damage));
}

void CharacterDebugger::Hide() {
    if (GameObject* canvas = Canvas()) canvas->SetActive(false);
}

}  // namespace heave
