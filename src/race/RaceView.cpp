/*
 * Turns the state of a race into a flat list of coloured marks. Collect makes three passes over
 * the scene, first workers, then vehicles, then squads, and appends to `marks` without clearing
 * it. Workers and vehicles find their squad by climbing the parents with SquadOf, which decides
 * the rush effects and the player's paint. Bobbing, leaning and swelling exist only in the marks;
 * the scene's own transforms stay as they are.
 */
#include "race/RaceView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "race/SquadController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/TapManager.h"
#include "race/VehicleModel.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "core/Rotator.h"

namespace heave::RaceView {

namespace {

constexpr Color PLAYER_LABEL{1.0f, 0.84f, 0.2f, 1};
constexpr Color RIVAL_LABEL{1, 1, 1, 1};
constexpr Color VEHICLE{0.85f, 0.2f, 0.2f, 1};
constexpr Color PLAYER_VEHICLE{0.2f, 0.45f, 0.9f, 1};
constexpr Color RUSH_BADGE{1.0f, 0.45f, 0.15f, 1};
constexpr Color TRAIL{1.0f, 0.6f, 0.2f, 0.45f};
constexpr Color SKIN{0.96f, 0.78f, 0.62f, 1};
constexpr Color TYRE{0.16f, 0.16f, 0.18f, 1};

// The nearest squad on the object or above it.
const SquadController* SquadOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (const auto* squad = o->GetComponent<SquadController>()) return squad;
    return nullptr;
}

bool Rushing(const SquadController* squad) {
    const SquadMovement* movement = squad ? squad->GetSquadMovement() : nullptr;
    return movement && movement->IsRushEnabled();
}

}  // namespace

Color WorkerColor(int level) {
    static constexpr std::array<Color, 12> RAMP{{
        {0.40f, 0.85f, 1.00f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.30f, 0.55f, 0.95f, 1}, {0.35f, 0.85f, 0.55f, 1},
        {0.20f, 0.70f, 0.35f, 1}, {0.85f, 0.90f, 0.30f, 1}, {0.98f, 0.80f, 0.20f, 1}, {0.98f, 0.60f, 0.15f, 1},
        {0.95f, 0.40f, 0.20f, 1}, {0.90f, 0.25f, 0.45f, 1}, {0.70f, 0.30f, 0.85f, 1}, {0.45f, 0.25f, 0.80f, 1},
    }};
    // Level 1 is index 0, and lower levels are treated as 1; level 13 gives 12 % 12 = 0 and starts
    // the ramp again.
    const int index = std::max(level - 1, 0);
    return RAMP[static_cast<std::size_t>(index % static_cast<int>(RAMP.size()))];
}

void Collect(const Scene& scene, std::vector<SceneMark>& marks) {
    for (const PlayerController* worker : scene.FindObjectsOfType<PlayerController>()) {
        if (!worker->Initted()) continue;  // pooled workers stand nowhere
        const int level = std::max(worker->GetLevel(), 1);
        // Growth stops at level 30: level 1 gives 1.035, level 30 and above 2.05.
        const float grow = 1.0f + static_cast<float>(std::min(level, 30)) * 0.035f;
        const Transform& t = worker->GetTransform();
        const bool rushing = Rushing(SquadOf(worker->GetGameObject()));
        // Pulling hard: lean into the rope and bob with the steps, each worker a little out of step.
        Quaternion pose = t.Rotation();
        Vector3 bob;
        if (rushing) {
            // The position terms put workers on different spots at different points of the step.
            // Taking the absolute sine keeps the bob between 0 and 0.08, so a body never sinks
            // below its standing height.
            const double phase = Time::GameTime() * 11.0 + static_cast<double>(t.Position().x * 1.7f + t.Position().z);
            bob = Vector3{0, 0.08f * static_cast<float>(std::fabs(std::sin(phase))), 0};
            // The lean is multiplied on the right, so it tips about the worker's own x axis
            // whichever way the worker faces.
            pose = t.Rotation() * Quaternion::Euler(14, 0, 0);
        }
        const PlayerMuscleController* muscle = worker->GetGameObject().GetComponent<PlayerMuscleController>();
        // A blend weight of 0 to 100 widens and deepens the body by up to 35 percent; 50 gives
        // 1.175. Height is left out, and a worker without the muscle component keeps 1.
        const float swell = 1.0f + (muscle ? Mathf::Clamp01(muscle->BlendWeight() / 100.0f) : 0.0f) * 0.35f;
        SceneMark body;
        body.position = t.Position() + bob;
        body.rotation = pose;
        body.size = Vector3{0.8f * swell, 1.35f, 0.55f * swell} * grow;
        body.color = WorkerColor(level);
        SceneMark head = body;
        // The offset is turned by the pose, so the head stays on top of a leaning body instead of
        // straight above its feet.
        head.position = body.position + pose * Vector3{0, body.size.y, 0};
        head.size = Vector3{0.45f, 0.45f, 0.45f} * grow;
        head.color = SKIN;
        if (rushing) {
            // A speed streak on the road behind the worker.
            SceneMark trail;
            trail.size = {body.size.x * 0.7f, 0.02f, 1.6f};
            // Half the body's depth plus half the streak's length puts the streak's front edge at
            // the worker's back. It starts from the worker's own position, not the bobbing body's,
            // so it stays on the road.
            trail.position = t.Position() - t.Forward() * (body.size.z * 0.5f + trail.size.z * 0.5f);
            trail.rotation = t.Rotation();
            trail.color = TRAIL;
            marks.push_back(trail);
        }
        marks.push_back(body);
        marks.push_back(head);
    }

    for (const VehicleModel* vehicle : scene.FindObjectsOfType<VehicleModel>()) {
        if (!vehicle->GetGameObject().ActiveInHierarchy()) continue;
        const GameObject* bodyObject = vehicle->Body();
        const Transform& t = bodyObject ? bodyObject->GetTransform() : vehicle->GetTransform();
        const float scale = std::max(t.LossyScale().y, 0.1f);
        const auto* squad = SquadOf(vehicle->GetGameObject());
        // The cast of a null squad is null, so a vehicle outside any squad gets the rival paint.
        const Color paint = dynamic_cast<const SquadUserController*>(squad) ? PLAYER_VEHICLE : VEHICLE;
        // The body's point is its middle: a chassis around it and a cabin on its back half.
        SceneMark chassis;
        chassis.rotation = t.Rotation();
        chassis.size = Vector3{1.8f, 0.6f, 3.4f} * scale;
        chassis.position = t.Position() - t.Rotation() * Vector3{0, chassis.size.y * 0.5f, 0};
        chassis.color = paint;
        SceneMark cabin = chassis;
        cabin.size = Vector3{1.5f, 0.75f, 1.5f} * scale;
        // At scale 1 the cabin is 1.5 long and centred 0.75 back, so it runs from the middle of
        // the chassis to 0.2 short of its rear end at 1.7.
        cabin.position = chassis.position + t.Rotation() * Vector3{0, chassis.size.y, -0.75f * scale};
        cabin.color = Color::Lerp(paint, Color::White(), 0.3f);
        marks.push_back(chassis);
        marks.push_back(cabin);
        for (const Ref<Rotator>& wheelRef : vehicle->Rotators) {
            const Rotator* wheel = wheelRef.Get();
            if (!wheel || !wheel->GetGameObject().ActiveInHierarchy()) continue;
            const Transform& w = wheel->GetTransform();
            SceneMark mark;
            mark.shape = SceneMark::Shape::Wheel;
            mark.position = w.Position();
            mark.rotation = w.Rotation();
            // Wheels stand on the road: their height is their radius.
            const float radius = std::max(w.Position().y - vehicle->GetTransform().Position().y, 0.2f);
            // The radius is already in world units, so only the tyre's width takes the scale; a
            // hub 0.5 above the vehicle's origin gives a wheel 1.0 across.
            mark.size = {0.35f * scale, radius * 2, radius * 2};
            mark.color = TYRE;
            marks.push_back(mark);
        }
    }

    for (const SquadController* squad : scene.FindObjectsOfType<SquadController>()) {
        const Text* levelText = squad->LevelText();
        SceneMark mark;
        // Over the middle of the workers, clear of the tallest of them.
        mark.position = squad->GetTransform().Position() + squad->GetTransform().Forward() * 1.6f;
        mark.size = {0.1f, 3.4f, 0.1f};
        mark.color = Color::Clear();
        // Text on the squad's own label wins; without it the rank is spelled from the current
        // order, such as 2 as "2nd".
        mark.label = levelText && !levelText->GetText().empty() ? levelText->GetText()
                                                                : SquadController::RankText(squad->CurrentOrder());
        const bool player = dynamic_cast<const SquadUserController*>(squad) != nullptr;
        mark.labelColor = player ? PLAYER_LABEL : RIVAL_LABEL;
        if (Rushing(squad)) {
            mark.badge = "RUSH";
            mark.badgeColor = RUSH_BADGE;
        }
        // The player's tap meter, so that a tap shows at once.
        if (player)
            if (const TapManager* tap = scene.FindObjectOfType<TapManager>())
                mark.meter = tap->GetProgress() / TapManager::MAX_PROGRESS;
        marks.push_back(mark);
    }
}

}  // namespace heave::RaceView
