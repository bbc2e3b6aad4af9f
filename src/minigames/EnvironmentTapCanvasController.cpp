/*
 * Drives the score bars and the pulsing prompt of a tap game. Bars are looked up once and kept as
 * Refs; Show empties them and starts the pulse, UpdateBar passes each new ratio on, and Hide ends
 * the pulse. A new list of bar names makes the next Show or Awake look them up again.
 */
#include "minigames/EnvironmentTapCanvasController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "skills/FillImageWText.h"

namespace heave {

void EnvironmentTapCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    // Drops the earlier lookup, which was made with the old names.
    if (TemplateJson::Read(data, "bars", m_barNames, *this)) m_collected = false;
    TemplateJson::Read(data, "tapFasterImage", m_tapFasterImageName, *this);
}

void EnvironmentTapCanvasController::Awake() {
    CanvasController::Awake();
    CollectBars();
    if (!m_tapFasterImageName.empty()) {
        GameObject* holder = GetGameObject().FindSelfOrChild(m_tapFasterImageName);
        m_tapFasterImage = holder ? holder->GetComponent<Image>() : nullptr;
        if (!m_tapFasterImage)
            Log::Warning("EnvironmentTapCanvasController: no prompt image '{}'", m_tapFasterImageName);
    }
}

void EnvironmentTapCanvasController::OnDestroy() {
    // The pulse loops without end and works on the prompt's transform, so it has to be killed
    // before the object goes.
    _imageScaleTween.Kill();
    CanvasController::OnDestroy();
}

void EnvironmentTapCanvasController::CollectBars() {
    if (m_collected) return;
    // Set before the search, so missing bars are warned about once and not on every Show.
    m_collected = true;
    _fillImageWTexts.clear();
    GameObject& self = GetGameObject();
    if (m_barNames.empty()) {
        for (FillImageWText* bar : self.GetComponentsInChildren<FillImageWText>(true))
            _fillImageWTexts.emplace_back(bar);
    } else {
        for (const std::string& name : m_barNames) {
            GameObject* holder = self.FindChild(name);
            FillImageWText* bar = holder ? holder->GetComponent<FillImageWText>() : nullptr;
            if (bar)
                _fillImageWTexts.emplace_back(bar);
            else
                Log::Warning("EnvironmentTapCanvasController: no bar '{}'", name);
        }
    }
    if (_fillImageWTexts.empty()) Log::Warning("EnvironmentTapCanvasController: no bar to fill");
}

void EnvironmentTapCanvasController::Show(std::function<void()> onComplete) {
    // Covers a Show that comes before Awake or after a new Configure.
    CollectBars();
    // Instant, so the last play's fill is not seen draining.
    UpdateInstant(0);
    if (Image* prompt = m_tapFasterImage.Get()) {
        _imageScaleTween.Kill();
        Transform& t = prompt->GetTransform();
        // A killed pulse can leave the prompt part-way, say at 1.1, and the new one would then
        // swing between 1.1 and 1.25.
        t.SetLocalScale(Vector3::One());
        _imageScaleTween = Tweens::Scale(t, PromptScale, PromptPulseDuration)
                               .SetEase(Ease::Linear)
                               .SetLoops(-1, LoopType::Yoyo);
    }
    CanvasController::Show(std::move(onComplete));
}

void EnvironmentTapCanvasController::UpdateBar(float ratio, bool isInstant) {
    for (const Ref<FillImageWText>& ref : _fillImageWTexts) {
        FillImageWText* bar = ref.Get();
        if (!bar) continue;
        if (isInstant)
            bar->ForceFillAmount(ratio);
        else
            bar->UpdateFillAmount(ratio);
    }
}

void EnvironmentTapCanvasController::UpdateInstant(float ratio) {
    UpdateBar(ratio, true);
}

void EnvironmentTapCanvasController::Hide() {
    _imageScaleTween.Kill();
    CanvasController::Hide();
}

// Skips bars that are gone or have no image; 0 when none is left.
float EnvironmentTapCanvasController::BarProgress() const {
    for (const Ref<FillImageWText>& ref : _fillImageWTexts)
        if (const FillImageWText* bar = ref.Get())
            if (const Image* image = bar->FillImage()) return image->FillAmount();
    return 0;
}

}  // namespace heave
