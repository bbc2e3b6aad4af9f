/*
 * Sends bursts of icons from a screen point to a target and makes something bounce as they land.
 * Play starts a coroutine that spawns the icons one at a time, and each icon gets its own tween
 * sequence: a random scatter, the flight to the target, a Tap halfway through that flight and
 * Arrive at its end. The icon template is read on first use and cached until Configure names
 * another. A scene keeps one controller; a further one removes itself in Awake and ignores Play.
 */
#include "economy/ResourceAnimationController.h"

#include <algorithm>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/Resources.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace heave {
namespace {

/// The anchored position that puts `rect`'s pivot on `screenPoint`, leaving the rect where it was.
Vector2 AnchoredPositionAt(RectTransform& rect, Vector2 screenPoint) {
    const Vector2 current = rect.AnchoredPosition();
    // The rect itself does the conversion: it is moved to the point, read, and then put back.
    rect.SetScreenPosition(screenPoint);
    const Vector2 at = rect.AnchoredPosition();
    rect.SetAnchoredPosition(current);
    return at;
}

}  // namespace

void ResourceAnimationController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "target", m_targetName, *this);
    TemplateJson::Read(data, "transformToAnim", m_transformToAnimName, *this);
    if (auto it = data.find("resourceIcon"); it != data.end()) {
        if (it->is_string() || it->is_object()) {
            // A new source drops the cached template and the read flag, so the next icon spawned
            // loads it. A value of the wrong type keeps the earlier source.
            m_iconSource = *it;
            m_iconTemplate.reset();
            m_iconTemplateRead = false;
        } else {
            TemplateJson::WarnBadValue("resourceIcon", *this, "a template name or object");
        }
    }
}

// Searches the active scene on every call and caches nothing, so a change of scene leaves no stale
// pointer. Null without a scene or a controller.
ResourceAnimationController* ResourceAnimationController::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->FindObjectOfType<ResourceAnimationController>(true) : nullptr;
}

void ResourceAnimationController::Awake() {
    if (ResourceAnimationController* first = GetScene().FindObjectOfType<ResourceAnimationController>(true);
        first && first != this) {
        Log::Warning("ResourceAnimationController on '{}': there is one already; this one removes itself",
                     GetGameObject().Name());
        // The flag makes Play do nothing if this component is still called after its removal was
        // requested. Only the component is destroyed, not its object.
        m_removed = true;
        GetScene().Destroy(this);
        return;
    }
    if (!m_targetName.empty()) {
        m_target = FindNamed(m_targetName);
        if (!m_target) Log::Warning("ResourceAnimationController: no target '{}'", m_targetName);
    }
    if (!m_transformToAnimName.empty()) m_transformToAnim = FindNamed(m_transformToAnimName);
}

void ResourceAnimationController::OnDisable() {
    // The wait that clears the flag is dropped with the host.
    _tapping = false;
}

void ResourceAnimationController::OnDestroy() {
    // The bounce may be scaling an object outside this one, so it is ended explicitly.
    m_bounce.Kill();
}

// The nearest match wins when names repeat: this object, then those beneath it, then the whole
// scene.
GameObject* ResourceAnimationController::FindNamed(const std::string& name) const {
    GameObject& self = GetGameObject();
    if (self.Name() == name) return &self;
    if (GameObject* below = self.FindChild(name)) return below;
    return GetScene().Find(name);
}

// Counts above Max are cut to Max, and zero or less starts nothing. Each call runs its own
// coroutine, so bursts may overlap.
void ResourceAnimationController::Play(Vector2 startPosition, int count, bool spreadingActive) {
    if (m_removed) return;
    const int icons = std::min(count, Max);
    if (icons <= 0) return;
    if (!m_target)
        Log::Warning("ResourceAnimationController: no target; the icons fly back to where they began");
    StartCoroutine(Burst(startPosition, icons, spreadingActive));
}

void ResourceAnimationController::Show() {
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
}

// Only the opacity changes. The object stays active, so running coroutines go on and OnDisable is
// not triggered.
void ResourceAnimationController::Hide() {
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) group->SetAlpha(0);
}

// Landed icons stay in the list until the next spawn prunes them, so they are filtered out here.
std::size_t ResourceAnimationController::IconCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_icons.begin(), m_icons.end(),
                      [](const Ref<GameObject>& icon) { return icon.Get() && !icon->IsDestroyed(); }));
}

// The wait comes before each icon, the first included: three icons appear after one, two and three
// intervals. Parameters are taken by value because the coroutine outlives the call that started
// it.
Routine ResourceAnimationController::Burst(Vector2 startPosition, int count, bool spreadingActive) {
    for (int i = 0; i < count; ++i) {
        co_await WaitForSeconds(IconInterval);
        SpawnIcon(startPosition, spreadingActive);
    }
}

void ResourceAnimationController::SpawnIcon(Vector2 startPosition, bool spreadingActive) {
    const nlohmann::json* iconTemplate = IconTemplate();
    if (!iconTemplate) return;
    GameObject* icon = GetScene().Instantiate(*iconTemplate, &GetGameObject());
    if (!icon) return;
    // Pruning at each spawn keeps the list from growing with every icon ever made.
    std::erase_if(m_icons, [](const Ref<GameObject>& old) { return !old.Get() || old->IsDestroyed(); });
    m_icons.emplace_back(icon);

    RectTransform* rect = icon->GetComponent<RectTransform>();
    if (!rect) rect = icon->AddComponent<RectTransform>();
    // Placed before it is activated, so a template that starts inactive first shows at the start
    // point.
    rect->SetScreenPosition(startPosition);
    icon->SetActive(true);

    // Without spreading, both random ranges start at 0 instead of at their minimum constants.
    const float low = spreadingActive ? MinRandomX : 0;
    const float dx = Random::Range(low, MaxRandomX);
    const float dy = Random::Range(spreadingActive ? MinRandomY : 0, MaxRandomY);
    const GameObject* target = m_target.Get();
    // Measured once per icon at its spawn: a target that moves later is not followed by icons
    // already flying.
    const Vector2 targetScreen = target ? RectTransform::ScreenRectOf(*target).Center() : startPosition;

    // The callbacks hold references rather than raw pointers, since the controller or the icon may
    // be gone by the time they run.
    Ref<ResourceAnimationController> self(this);
    Ref<GameObject> iconRef(icon);
    Sequence flight = Tweens::CreateSequence();
    // The scatter is relative to the start point, while the second leg ends at an absolute
    // position, so every scatter still leads to the target.
    flight
        .Append(UiTweens::AnchoredPosition(*rect, {dx, dy}, RandomMovementDuration)
                    .SetRelative()
                    .SetEase(Ease::OutCubic))
        .Append(UiTweens::AnchoredPosition(*rect, AnchoredPositionAt(*rect, targetScreen),
                                           ResourceAnimationDuration)
                    .SetEase(Ease::OutCubic))
        .InsertCallback(RandomMovementDuration + ResourceAnimationDuration * 0.5f,
                        [self] {
                            if (ResourceAnimationController* owner = self.Get()) owner->Tap();
                        })
        .AppendCallback([self, iconRef] {
            GameObject* arrived = iconRef.Get();
            if (ResourceAnimationController* owner = self.Get(); owner && arrived) owner->Arrive(arrived);
        });
    flight.SetTarget(icon);
}

// While one wait is running, further taps neither restart nor lengthen it.
void ResourceAnimationController::Tap() {
    if (!GetGameObject().ActiveInHierarchy() || _tapping) return;
    _tapping = true;
    StartCoroutine([this]() -> Routine {
        co_await WaitForSeconds(TapWait);
        _tapping = false;
    });
}

void ResourceAnimationController::Arrive(GameObject* icon) {
    // The bounce falls back to the target when no separate object was named or found. With
    // neither, the icon is still destroyed.
    GameObject* bouncing = m_transformToAnim.Get() ? m_transformToAnim.Get() : m_target.Get();
    if (bouncing) {
        Transform& t = bouncing->GetTransform();
        // Icons can land faster than a bounce lasts; killing the old one keeps two sequences from
        // scaling the same object. Each bounce ends at scale 1, so one cut short still returns
        // there.
        m_bounce.Kill();
        m_bounce = Tweens::CreateSequence();
        m_bounce.Append(Tweens::Scale(t, BounceScale, ResourceBounceDuration))
            .Append(Tweens::Scale(t, 1.0f, ResourceBounceDuration));
    }
    GetScene().Destroy(icon);
}

const nlohmann::json* ResourceAnimationController::IconTemplate() {
    if (!m_iconTemplateRead) {
        // Set before the attempt, so a failure is logged once and not retried for every icon;
        // Configure clears it.
        m_iconTemplateRead = true;
        if (m_iconSource.is_object()) {
            m_iconTemplate = m_iconSource;
        } else if (m_iconSource.is_string()) {
            const std::string name = m_iconSource.get<std::string>();
            // This reason stands when nothing could be loaded; the parser is given the string to
            // report its own.
            std::string reason = "no such resource";
            if (const std::optional<std::string> text = Resources::LoadText(name))
                m_iconTemplate = Json::ParseObject(*text, &reason);
            if (!m_iconTemplate)
                Log::Error("ResourceAnimationController: the icon template {} cannot be used ({})", name,
                           reason);
        } else {
            Log::Error("ResourceAnimationController on '{}': no icon template; no icons fly",
                       GetGameObject().Name());
        }
    }
    // Points into the cached member, so it is good only until Configure resets the template.
    return m_iconTemplate ? &*m_iconTemplate : nullptr;
}

}  // namespace heave
