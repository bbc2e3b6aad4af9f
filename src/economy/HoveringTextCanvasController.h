#pragma once
// The one short notice of the game ("Not Enough Money", a rewarded video that is not ready): a text and
// its shadow that drift from the centre toward `TargetPosition` for 2.5 s, fading out over the last
// part. A new notice restarts the drift; there is never more than one.
//
// The controller sits on the element that drifts (its RectTransform's anchored position is the "local
// position" moved), under the canvas it switches on and off.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"

namespace heave {

class Canvas;
class Text;

class HoveringTextCanvasController : public Component {
public:
    static constexpr float Duration = 2.5f;
    static constexpr float FadeDelay = 1.0f;
    static constexpr float TransparencyDuration = 1.5f;

    /// The first controller created in the active scene that is still alive, or null.
    static HoveringTextCanvasController* Instance();

    /// IdleTester: whether the automatic idle tester is playing, which keeps notices off the screen.
    /// Waiting (no tester): it is not running.
    Hook<bool()> IsIdleTesterRunning{this, "IsIdleTesterRunning"};

    /// Where the text drifts to, in canvas units from the centre.
    Vector3 TargetPosition{0, 300, 0};

    /// Shows `text` and (re)starts the drift and fade.
    void PlayAnimation(const std::string& text);
    bool IsPlaying() const { return static_cast<bool>(m_animation); }

    Text* HoveringText() const { return m_hoveringText.Get(); }
    Text* HoveringTextShadow() const { return m_hoveringTextShadow.Get(); }
    heave::Canvas* ParentCanvas() const { return m_parentCanvas.Get(); }
    /// The element's current offset from the centre.
    Vector3 CurrentPosition() const;

    /// Keys: "targetPosition" [x, y, z], "hoveringText" and "hoveringTextShadow" (names of objects, this
    /// one or beneath it, with a Text), "parentCanvas" (name of an object with a Canvas: this one, one
    /// above or beneath it; default the nearest canvas on this object or above).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Routine Animate();
    void SetPosition(Vector3 position);
    void SetAlphas(float text, float shadow);

    Ref<Text> m_hoveringText;
    Ref<Text> m_hoveringTextShadow;
    Ref<heave::Canvas> m_parentCanvas;
    std::string m_hoveringTextName = "HoveringText";
    std::string m_hoveringTextShadowName = "HoveringTextShadow";
    std::string m_parentCanvasName;
    float _shadowStartAlpha = 1;
    CoroutineHandle m_animation;
};

}  // namespace heave
