/*
 * Runs one endless scale tween and plays or pauses it as the object's visibility changes. Start
 * builds the tween, subscribes to the canvases above and settles the first state; from then on
 * enable, disable and canvas events all lead to FollowSight, which asks Seen.
 */
#include "ui/Blink.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"

namespace heave {

void Blink::Start() {
    GetTransform().SetLocalScale(Vector3::One());
    m_pulse = Tweens::Scale(GetTransform(), PULSE_SCALE, PULSE_SECONDS)
                  .SetEase(Ease::InOutSine)
                  .SetLoops(-1, LoopType::Yoyo);
    WatchCanvases();
    FollowSight();
}

void Blink::OnDestroy() {
    // The canvas handlers capture this component and a canvas can outlive it, so they must be
    // disconnected here.
    UnwatchCanvases();
    m_pulse.Kill();
}

// Every canvas above, nested ones too: any of them switched off hides the pulse.
void Blink::WatchCanvases() {
    UnwatchCanvases();
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
        for (Canvas* canvas : o->GetComponents<Canvas>())
            m_watches.push_back({Ref<Canvas>(canvas), canvas->EnabledChanged.Add([this] { FollowSight(); })});
}

void Blink::UnwatchCanvases() {
    for (const Watch& watch : m_watches)
        if (Canvas* canvas = watch.canvas.Get()) canvas->EnabledChanged.Remove(watch.connection);
    m_watches.clear();
}

bool Blink::Seen() const {
    if (!IsActiveAndEnabled()) return false;
    const Canvas* canvas = Canvas::Of(GetGameObject());
    // An object under no canvas counts as seen.
    return !canvas || canvas->IsDrawn();
}

void Blink::FollowSight() {
    if (!m_pulse.IsActive()) return;  // not started yet: Start follows it
    if (Seen())
        m_pulse.Play();
    else
        m_pulse.Pause();
}

}  // namespace heave
