/*
 * Turns input queued between frames into the state of one frame, and answers static questions
 * about pointer and screen from the active scene, or with defaults when there is none. A living
 * LayoutSize takes precedence over the scene's screen size.
 */
#include "platform/input/Input.h"

#include "platform/scene/Scene.h"

namespace heave {
void PointerState::BeginFrame() {
    m_scroll = m_queuedScroll;
    m_queuedScroll = {};
    // Cleared before the early return, or the last press would repeat on every frame with an empty
    // queue.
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

Vector2 Input::MouseScrollDelta() {
    Scene* scene = Scene::Active();
    return scene ? scene->GetPointer().ScrollDelta() : Vector2{};
}

const Screen::LayoutSize* Screen::s_layout = nullptr;

// Remembers the override it replaces, so overrides can nest. They must end in the reverse order of
// their creation, or s_layout would be left pointing at a destroyed one.
Screen::LayoutSize::LayoutSize(int width, int height) : m_outer(s_layout), m_size{width, height} {
    s_layout = this;
}

Screen::LayoutSize::~LayoutSize() {
    s_layout = m_outer;
}

int Screen::Width() {
    if (s_layout) return s_layout->m_size.Width;
    const Scene* scene = Scene::Active();
    return scene ? scene->GetScreen().Width : ScreenSize{}.Width;
}
int Screen::Height() {
    if (s_layout) return s_layout->m_size.Height;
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
