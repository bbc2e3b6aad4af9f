/*
 * Shows and hides a screen by switching its canvas and fading its canvas group, with a completion
 * callback doing the last step. Show enables the canvas before the fade and raycast blocking after
 * it; Hide waits for the fade before undoing both. Each call takes a new request number, which its
 * callback compares with the current one before touching the screen. Configure only stores the
 * shine's name, and Awake looks it up.
 */
#include "ui/CanvasController.h"

#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "ui/UiManager.h"

namespace heave {
// Takes the text after the last "::" at depth 0, where < and ( open a level and > and ) close one.
// In "heave::Box<a::b>" the start moves to 7, the inner "::" is passed over at depth 1, and
// "Box<a::b>" comes back.
std::string SimpleTypeName(const std::string& fullName) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i) {
        const char c = fullName[i];
        if (c == '<' || c == '(')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':')
            start = i + 2;
    }
    return fullName.substr(start);
}

heave::Canvas* CanvasController::Canvas() const {
    return _canvas.Get();
}

CanvasGroup* CanvasController::GetCanvasGroup() const {
    return _canvasGroup.Get();
}

void CanvasController::SetShine(Image* shine) {
    m_shine = shine;
}

std::string CanvasController::ScreenName() const {
    // typeid on a dereferenced polymorphic object gives the most derived class, so a subclass
    // needs no override to report its own name.
    return SimpleTypeName(TypeName(typeid(*this)));
}

void CanvasController::Configure(const nlohmann::json& data) {
    if (!data.contains("shine")) return;
    if (data["shine"].is_string())
        m_shineName = data["shine"].get<std::string>();
    else
        Log::Warning("CanvasController on '{}': \"shine\" is not an object name; no shine",
                     GetGameObject().Name());
}

void CanvasController::Awake() {
    FetchParts();
    if (!_canvasGroup)
        Log::Warning("Screen '{}' has no CanvasGroup; it shows and hides without fading",
                     GetGameObject().Name());
    // A shine set through SetShine before waking wins over the configured name.
    if (!m_shine && !m_shineName.empty()) {
        GameObject* holder = GetGameObject().FindSelfOrChild(m_shineName);
        m_shine = holder ? holder->GetComponent<Image>() : nullptr;
        if (!m_shine)
            Log::Warning("Screen '{}': no image '{}' for its shine", GetGameObject().Name(), m_shineName);
    }
}

void CanvasController::OnDestroy() {
    // The shine may live outside the screen's own tree; its endless turn must not outlast the screen.
    _rotationShineTween.Kill();
}

// A screen can be shown before it has woken (its object was inactive at creation), so the parts are
// fetched again when still missing.
void CanvasController::FetchParts() {
    if (!_canvas) _canvas = GetComponent<heave::Canvas>();
    if (!_canvasGroup) _canvasGroup = GetComponent<CanvasGroup>();
}

Tween CanvasController::FadeTo(float alpha) {
    if (CanvasGroup* group = _canvasGroup.Get()) return UiTweens::Fade(*group, alpha, FadeAnimationDuration);
    return Tweens::DelayedCall(FadeAnimationDuration, [] {}).SetTarget(this);
}

void CanvasController::Show(std::function<void()> onComplete) {
    FetchParts();
    UiManager* manager = UiManager::Instance();
    const bool visible = manager ? manager->OnUiShow(*this) : true;
    RotateShine();
    if (CanvasGroup* group = _canvasGroup.Get()) group->SetInteractable(visible);
    if (heave::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(visible);

    const std::uint64_t request = ++m_fadeRequest;
    Ref<CanvasController> self(this);
    FadeTo(1).OnComplete([self, request, onComplete = std::move(onComplete)] {
        // The caller's callback comes ahead of the request check, so a newer request does not skip
        // it here. It may itself destroy or hide the screen, hence the Ref is read only
        // afterwards: if Show took 1 and a Hide inside the callback took 2, the numbers differ and
        // raycasts are left alone.
        if (onComplete) onComplete();
        CanvasController* screen = self.Get();
        if (!screen || screen->m_fadeRequest != request) return;
        if (CanvasGroup* group = screen->_canvasGroup.Get()) group->SetBlocksRaycasts(true);
    });
}

void CanvasController::Hide() {
    FetchParts();
    if (UiManager* manager = UiManager::Instance()) manager->OnUiHide(*this);

    const std::uint64_t request = ++m_fadeRequest;
    Ref<CanvasController> self(this);
    FadeTo(0).OnComplete([self, request] {
        CanvasController* screen = self.Get();
        if (!screen || screen->m_fadeRequest != request) return;
        // The canvas stays enabled until now because disabling it earlier would cut the fade-out
        // from view.
        if (heave::Canvas* canvas = screen->_canvas.Get()) canvas->SetEnabled(false);
        if (CanvasGroup* group = screen->_canvasGroup.Get()) group->SetBlocksRaycasts(false);
    });
}

void CanvasController::RotateShine() {
    Image* shine = m_shine.Get();
    if (!shine || !shine->GetGameObject().ActiveInHierarchy()) return;
    // Killing the running turn first keeps repeated Shows from leaving several endless turns on
    // one image.
    _rotationShineTween.Kill();
    _rotationShineTween =
        Tweens::RotateBy(shine->GetTransform(), Vector3::Forward(), 360, ShineTurnDuration, true)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
}

}  // namespace heave
