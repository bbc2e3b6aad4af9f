#include "platform/input/Input.h"

#include "platform/scene/Scene.h"

namespace heave {
void PointerState::BeginFrame() {
    m_pressedThisFrame = false;
    if (m_queued.empty()) return;
    m_position = m_queued.front();
    m_queued.erase(m_queued.begin());
    m_pressedThisFrame = true;
}

bool Input::GetMouseButtonDown(int button) {
    Scene* scene = Scene::Active();
    return button == 0 && scene && scene->GetPointer().PressedThisFrame();
}

bool Input::GetMouseButton(int button) {
    Scene* scene = Scene::Active();
    return button == 0 && scene && scene->GetPointer().Held();
}

Vector2 Input::MousePosition() {
    Scene* scene = Scene::Active();
    return scene ? scene->GetPointer().Position() : Vector2{};
}

int Screen::Width() {
    const Scene* scene = Scene::Active();
    return scene ? scene->GetScreen().Width : ScreenSize{}.Width;
}
int Screen::Height() {
    const Scene* scene = Scene::Active();
    return scene ? scene->GetScreen().Height : ScreenSize{}.Height;
}
void Screen::SetSize(int width, int height) {
    Scene* scene = Scene::Active();
    if (!scene) return;
    if (width > 0) scene->GetScreen().Width = width;
    if (height > 0) scene->GetScreen().Height = height;
}

}  // namespace heave
