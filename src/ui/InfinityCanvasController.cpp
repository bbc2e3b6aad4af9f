/*
 * Moves a hand round a list of named waypoints with one endlessly looping sequence. Awake turns
 * the names into Refs and makes the group transparent; Activate shows the canvas and builds the
 * path, and Deactivate and OnDestroy kill it. The sequence never ends by itself, so m_path has to
 * be killed before it is replaced or dropped.
 */
#include "ui/InfinityCanvasController.h"

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiParts.h"

namespace heave {

void InfinityCanvasController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "waypoints", m_waypointNames, *this);
    TemplateJson::Read(data, "hand", m_handName, *this);
}

void InfinityCanvasController::Awake() {
    constexpr const char* OWNER = "InfinityCanvasController";
    m_canvas = GetComponent<heave::Canvas>();
    TutorialCanvas = GetComponent<CanvasGroup>();
    Hand = FindPart<RectTransform>(GetGameObject(), m_handName, OWNER);
    // A name that finds no object is left out, and the others keep their order.
    for (const std::string& name : m_waypointNames)
        if (RectTransform* waypoint = FindPart<RectTransform>(GetGameObject(), name, OWNER))
            m_waypoints.emplace_back(waypoint);
    if (CanvasGroup* group = TutorialCanvas.Get()) group->SetAlpha(0);
}

void InfinityCanvasController::OnDestroy() {
    m_path.Kill();
}

void InfinityCanvasController::Activate() {
    if (heave::Canvas* canvas = m_canvas.Get()) canvas->SetEnabled(true);
    if (CanvasGroup* group = TutorialCanvas.Get()) UiTweens::Fade(*group, 1, FADE_SECONDS);
    PlayTutorial();
}

void InfinityCanvasController::Deactivate() {
    if (heave::Canvas* canvas = m_canvas.Get()) canvas->SetEnabled(false);
    if (CanvasGroup* group = TutorialCanvas.Get()) UiTweens::Fade(*group, 0, FADE_SECONDS);
    m_path.Kill();
}

void InfinityCanvasController::PlayTutorial() {
    m_path.Kill();
    RectTransform* hand = Hand.Get();
    // Without a hand or waypoints the old path stays killed and IsPlaying is false, even with the
    // canvas up.
    if (!hand || m_waypoints.empty()) return;
    m_path = Tweens::CreateSequence();
    // Waypoint positions are read as the path is built. Each leg takes the same time whatever its
    // length, so eight waypoints make a round of 0.8 seconds.
    for (const Ref<RectTransform>& point : m_waypoints)
        if (const RectTransform* waypoint = point.Get())
            m_path.Append(
                UiTweens::AnchoredPosition(*hand, waypoint->AnchoredPosition(), SECONDS_PER_WAYPOINT)
                    .SetEase(Ease::Linear));
    m_path.SetLoops(-1, LoopType::Restart);
}

bool InfinityCanvasController::IsPlaying() const {
    return m_path.IsActive();
}

}  // namespace heave
