#include "platform/input/Input.h"

#include "platform/scene/Scene.h"

namespace heave {
namespace {
int s_screenWidth = 1080;
int s_screenHeight = 1920;
}  // namespace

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
    return s_screenWidth;
}
int Screen::Height() {
    return s_screenHeight;
}
void Screen::SetSize(int width, int height) {
    if (width > 0) s_screenWidth = width;
    if (height > 0) s_screenHeight = height;
}

}  // namespace heave
