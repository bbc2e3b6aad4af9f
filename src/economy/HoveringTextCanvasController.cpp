/*
 * Shows a single text notice with its shadow by switching a canvas on for the length of one
 * coroutine. PlayAnimation stops a running coroutine, sets both texts and starts Animate, which
 * moves the element frame by frame, lowers the alphas after a delay and finally switches the
 * canvas off. The handle m_animation doubles as the playing flag, so it is reset wherever the
 * notice ends, and OnDisable uses it to decide whether there is anything to clean up.
 */
#include "economy/HoveringTextCanvasController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

// Starts at the parent, because the caller has already tried the object itself.
GameObject* Ancestor(GameObject& self, const std::string& name) {
    for (GameObject* up = self.Parent(); up; up = up->Parent())
        if (up->Name() == name) return up;
    return nullptr;
}

}  // namespace

void HoveringTextCanvasController::Configure(const nlohmann::json& data) {
    if (auto v = TemplateJson::ReadVector3(data, "targetPosition", *this)) TargetPosition = *v;
    TemplateJson::Read(data, "hoveringText", m_hoveringTextName, *this);
    TemplateJson::Read(data, "hoveringTextShadow", m_hoveringTextShadowName, *this);
    TemplateJson::Read(data, "parentCanvas", m_parentCanvasName, *this);
}

void HoveringTextCanvasController::Awake() {
    GameObject& self = GetGameObject();
    if (GameObject* holder = self.FindSelfOrChild(m_hoveringTextName))
        m_hoveringText = holder->GetComponent<Text>();
    if (GameObject* holder = self.FindSelfOrChild(m_hoveringTextShadowName))
        m_hoveringTextShadow = holder->GetComponent<Text>();
    if (!m_hoveringText)
        Log::Warning("Hovering notice on '{}': no text '{}'", self.Name(), m_hoveringTextName);

    if (m_parentCanvasName.empty()) {
        m_parentCanvas = Canvas::Of(self);
    } else {
        // The search widens step by step: this object and those beneath it, then its ancestors,
        // then the whole scene. A canvas close by therefore wins over one of the same name
        // elsewhere.
        GameObject* holder = self.FindSelfOrChild(m_parentCanvasName);
        if (!holder) holder = Ancestor(self, m_parentCanvasName);
        if (!holder) holder = GetScene().Find(m_parentCanvasName);
        m_parentCanvas = holder ? holder->GetComponent<heave::Canvas>() : nullptr;
    }
    if (!m_parentCanvas) Log::Warning("Hovering notice on '{}': no canvas to show it on", self.Name());

    // Has to be read before the first SetAlphas, which overwrites the shadow's alpha. The value is
    // both the shadow's starting alpha and its upper limit during the fade.
    if (const Text* shadow = m_hoveringTextShadow.Get()) _shadowStartAlpha = shadow->Alpha();
}

void HoveringTextCanvasController::OnDisable() {
    // The drift is dropped with its host: do not leave a frozen notice on the screen.
    if (!m_animation) return;
    m_animation = {};
    if (heave::Canvas* canvas = m_parentCanvas.Get()) canvas->SetEnabled(false);
    SetAlphas(0, 0);
}

HoveringTextCanvasController* HoveringTextCanvasController::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->FindObjectOfType<HoveringTextCanvasController>(true) : nullptr;
}

void HoveringTextCanvasController::PlayAnimation(const std::string& text) {
    if (IsIdleTesterRunning()) return;
    // Two coroutines at once would both move the element, and the older one would switch the
    // canvas off under the newer notice.
    StopCoroutine(m_animation);
    m_animation = {};
    if (Text* field = m_hoveringText.Get()) field->SetText(text);
    if (Text* shadow = m_hoveringTextShadow.Get()) shadow->SetText(text);
    m_animation = StartCoroutine(Animate());
}

Vector3 HoveringTextCanvasController::CurrentPosition() const {
    if (const auto* rect = GetComponent<RectTransform>()) {
        const Vector2 p = rect->AnchoredPosition();
        // An anchored position has only two axes, so z comes from the transform.
        return {p.x, p.y, GetTransform().LocalPosition().z};
    }
    return GetTransform().LocalPosition();
}

void HoveringTextCanvasController::SetPosition(Vector3 position) {
    if (auto* rect = GetComponent<RectTransform>())
        rect->SetAnchoredPosition({position.x, position.y});
    else
        GetTransform().SetLocalPosition(position);
}

void HoveringTextCanvasController::SetAlphas(float text, float shadow) {
    if (Text* field = m_hoveringText.Get()) field->SetAlpha(text);
    if (Text* field = m_hoveringTextShadow.Get()) field->SetAlpha(shadow);
}

// One straight walk through the notice's life reads better than split into pieces.
Routine HoveringTextCanvasController::Animate() {
    SetPosition(Vector3::Zero());
    SetAlphas(1, _shadowStartAlpha);
    if (heave::Canvas* canvas = m_parentCanvas.Get()) canvas->SetEnabled(true);
    float elapsed = 0;
    float fadeTime = 0;
    for (;;) {
        // With the default target, 1.25 s of the 2.5 s gives a factor of 0.5 and a height of 150.
        SetPosition(
            Vector3::Lerp(Vector3::Zero(), TargetPosition, std::clamp(elapsed / Duration, 0.0f, 1.0f)));
        elapsed += Time::DeltaTime();
        co_await NextFrame();

        if (elapsed > Duration) {
            if (heave::Canvas* canvas = m_parentCanvas.Get()) canvas->SetEnabled(false);
            SetAlphas(0, 0);
            m_animation = {};
            co_return;
        }
        // The fade has its own clock, which starts at 0 once FadeDelay has passed; 1.0 s of delay
        // and 1.5 s of fading fill the 2.5 s. At a fadeTime of 0.75 the text's alpha is 0.5 and
        // the shadow's is about 0.17, or its starting alpha if that is lower.
        if (elapsed >= FadeDelay && fadeTime <= TransparencyDuration) {
            const float a = 1 - std::clamp(fadeTime / TransparencyDuration, 0.0f, 1.0f);
            SetAlphas(a, std::clamp(a / 3, 0.0f, _shadowStartAlpha));
            fadeTime += Time::DeltaTime();
        }
    }
}

}  // namespace heave
