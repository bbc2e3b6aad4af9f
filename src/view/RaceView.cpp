#include "view/RaceView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Rotator.h"
#include "input/TapManager.h"
#include "levels/RoadSignController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/ui/Text.h"
#include "race/SquadController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/VehicleModel.h"
#include "rivals/RivalDebugCanvasController.h"
#include "skills/CheerleaderController.h"
#include "view/ObstacleView.h"
#include "workers/CharacterAnimation.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/Ragdoll.h"

namespace heave::RaceView {

namespace {

constexpr Color DEBUG_PANEL_TEXT{0.55f, 1.0f, 0.55f, 1.0f};

constexpr Color PLAYER_LABEL{1.0f, 0.84f, 0.2f, 1};
constexpr Color RIVAL_LABEL{1, 1, 1, 1};
constexpr Color TANK{0.85f, 0.85f, 0.88f, 1};
constexpr Color RUSH_BADGE{1.0f, 0.45f, 0.15f, 1};
constexpr Color TRAIL{1.0f, 0.6f, 0.2f, 0.45f};
constexpr Color SKIN{0.96f, 0.78f, 0.62f, 1};
constexpr Color TYRE{0.16f, 0.16f, 0.18f, 1};
constexpr Color VEST{1.0f, 0.5f, 0.08f, 1};
constexpr Color TROUSERS{0.18f, 0.22f, 0.34f, 1};
// A white hard hat: gold on the road stays the coins' own.
constexpr Color HELMET{0.96f, 0.96f, 0.93f, 1};
// A figure without a body of its own to follow stands this tall on its place.
constexpr Vector3 FIGURE_SIZE{0.7f, 1.75f, 0.45f};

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

// A figure in a hi-vis vest and a helmet, drawn on its ragdoll's body (standing, then falling and lying
// where it came to rest), else standing on its own place.
void CollectFigure(const CharacterAnimation& figure, std::vector<SceneMark>& marks) {
    const Transform* frame = &figure.GetTransform();
    Vector3 size = FIGURE_SIZE;
    Vector3 bottom;  // the feet, in the frame's space
    const Ragdoll* ragdoll = figure.GetRagdoll();
    const std::vector<Rigidbody*> bodies = ragdoll ? ragdoll->Bodies() : std::vector<Rigidbody*>{};
    if (!bodies.empty()) {
        frame = &bodies.front()->GetTransform();
        if (const auto* box = bodies.front()->GetGameObject().GetComponent<BoxCollider>()) {
            size = Vector3::Scale(box->Size, frame->LossyScale());
            bottom = Vector3::Scale(box->Center, frame->LossyScale()) - Vector3{0, size.y * 0.5f, 0};
        } else {
            bottom = {0, -size.y * 0.5f, 0};
        }
    }
    const Quaternion pose = frame->Rotation();
    float height = 0;
    const auto part = [&](float share, Vector3 widths, Color color) {
        SceneMark mark;
        mark.position = frame->Position() + pose * (bottom + Vector3{0, height, 0});
        mark.rotation = pose;
        mark.size = {size.x * widths.x, size.y * share, size.z * widths.z};
        mark.color = color;
        marks.push_back(mark);
        height += size.y * share;
    };
    part(0.42f, {0.8f, 0, 0.9f}, TROUSERS);
    part(0.34f, {1.0f, 0, 1.0f}, VEST);
    part(0.17f, {0.55f, 0, 0.9f}, SKIN);
    part(0.07f, {0.65f, 0, 1.1f}, HELMET);
}

// Cheerleaders in pink and white with gold pompoms, waving in turn.
constexpr Color CHEER_SKIRT{0.95f, 0.35f, 0.65f, 1};
constexpr Color CHEER_TOP{0.98f, 0.96f, 0.98f, 1};
constexpr Color CHEER_HAIR{0.98f, 0.82f, 0.3f, 1};
constexpr Color POMPOM{1.0f, 0.85f, 0.15f, 1};
constexpr Color SIGN_TEXT{0.08f, 0.2f, 0.45f, 1};

void CollectCheerleader(const CheerleaderController& cheerleader, int index, std::vector<SceneMark>& marks) {
    const Transform& t = cheerleader.GetTransform();
    const Quaternion pose = t.Rotation();
    const double phase = Time::GameTime() * 7.0 + index * 2.1;
    const float hop = 0.12f * static_cast<float>(std::fabs(std::sin(phase)));
    float height = hop;
    const auto part = [&](float tall, Vector3 size, Color color) {
        SceneMark mark;
        mark.position = t.Position() + pose * Vector3{0, height, 0};
        mark.rotation = pose;
        mark.size = {size.x, tall, size.z};
        mark.color = color;
        marks.push_back(mark);
        height += tall;
    };
    part(0.55f, {0.35f, 0, 0.25f}, SKIN);        // legs
    part(0.35f, {0.85f, 0, 0.6f}, CHEER_SKIRT);  // a wide skirt
    part(0.45f, {0.55f, 0, 0.35f}, CHEER_TOP);   // the top
    part(0.3f, {0.32f, 0, 0.32f}, SKIN);         // the head
    part(0.12f, {0.4f, 0, 0.4f}, CHEER_HAIR);    // the hair
    // Pompoms: one up over the head, one down by the hip, swapping with the beat.
    const bool leftUp = std::sin(phase) > 0;
    for (int side = -1; side <= 1; side += 2) {
        const bool up = (side < 0) == leftUp;
        SceneMark pompom;
        pompom.position =
            t.Position() + pose * Vector3{0.55f * static_cast<float>(side), hop + (up ? 1.85f : 0.8f), 0};
        pompom.rotation = pose;
        pompom.size = {0.32f, 0.32f, 0.32f};
        pompom.color = POMPOM;
        marks.push_back(pompom);
    }
}

// The skill vehicle a worker rides, by grade: a scooter, a vespa, a motorbike.
void CollectRide(const Transform& t, int grade, std::vector<SceneMark>& marks) {
    const Quaternion pose = t.Rotation();
    const auto box = [&](Vector3 at, Vector3 size, Color color) {
        SceneMark mark;
        mark.position = t.Position() + pose * at;
        mark.rotation = pose;
        mark.size = size;
        mark.color = color;
        marks.push_back(mark);
    };
    const auto wheel = [&](float z, float radius) {
        SceneMark mark;
        mark.shape = SceneMark::Shape::Wheel;
        mark.position = t.Position() + pose * Vector3{0, radius, z};
        mark.rotation = pose;
        mark.size = {0.14f, radius * 2, radius * 2};
        mark.color = TYRE;
        marks.push_back(mark);
    };
    switch (std::clamp(grade, 0, 2)) {
        case 0:  // a kick scooter: a low deck and a tall stem with its bar
            box({0, 0.14f, 0}, {0.35f, 0.08f, 1.2f}, {0.2f, 0.75f, 0.85f, 1});
            box({0, 0.2f, 0.55f}, {0.08f, 1.0f, 0.08f}, {0.75f, 0.75f, 0.8f, 1});
            box({0, 1.2f, 0.55f}, {0.7f, 0.07f, 0.07f}, {0.75f, 0.75f, 0.8f, 1});
            wheel(-0.5f, 0.14f);
            wheel(0.55f, 0.14f);
            break;
        case 1:  // a vespa: a round red body and a cream leg shield
            box({0, 0.2f, -0.2f}, {0.7f, 0.55f, 1.1f}, {0.9f, 0.25f, 0.22f, 1});
            box({0, 0.2f, 0.5f}, {0.65f, 0.95f, 0.16f}, {0.96f, 0.92f, 0.8f, 1});
            wheel(-0.6f, 0.22f);
            wheel(0.6f, 0.22f);
            break;
        default:  // a motorbike: long and dark, an orange tank, big wheels
            box({0, 0.35f, 0}, {0.45f, 0.4f, 1.7f}, {0.18f, 0.18f, 0.22f, 1});
            box({0, 0.75f, 0.35f}, {0.55f, 0.3f, 0.6f}, {1.0f, 0.5f, 0.1f, 1});
            wheel(-0.8f, 0.36f);
            wheel(0.8f, 0.36f);
            break;
    }
}

// A sign's lines on its board: each text object of the sign stands where its line goes.
void CollectSignTexts(const RoadSignController& sign, std::vector<SceneMark>& marks) {
    if (!sign.GetGameObject().ActiveInHierarchy()) return;
    for (const Text* text : sign.GetGameObject().GetComponentsInChildren<Text>()) {
        if (text->GetText().empty()) continue;
        marks.push_back(SceneMark{.shape = SceneMark::Shape::Label,
                                  .position = text->GetTransform().Position(),
                                  .label = text->GetText(),
                                  .labelColor = SIGN_TEXT,
                                  .roadside = true});
    }
}

}  // namespace

int VehicleKind(int type) {
    return (std::max(type, 1) - 1) % 4;
}

Color VehiclePaint(int type, bool player) {
    // Each league's vehicle its own shade: the player's in blues, the rivals' in reds.
    static constexpr std::array<Color, 6> PLAYER{{{0.20f, 0.45f, 0.90f, 1},
                                                  {0.15f, 0.60f, 0.85f, 1},
                                                  {0.30f, 0.35f, 0.85f, 1},
                                                  {0.10f, 0.55f, 0.65f, 1},
                                                  {0.35f, 0.50f, 0.95f, 1},
                                                  {0.20f, 0.30f, 0.70f, 1}}};
    static constexpr std::array<Color, 6> RIVAL{{{0.85f, 0.20f, 0.20f, 1},
                                                 {0.90f, 0.35f, 0.15f, 1},
                                                 {0.75f, 0.15f, 0.30f, 1},
                                                 {0.85f, 0.25f, 0.10f, 1},
                                                 {0.95f, 0.30f, 0.30f, 1},
                                                 {0.70f, 0.20f, 0.15f, 1}}};
    const auto& palette = player ? PLAYER : RIVAL;
    return palette[static_cast<std::size_t>((std::max(type, 1) - 1) / 4 % static_cast<int>(palette.size()))];
}

Color WorkerColor(int level) {
    static constexpr std::array<Color, 12> RAMP{{
        {0.40f, 0.85f, 1.00f, 1},
        {0.95f, 0.95f, 0.95f, 1},
        {0.30f, 0.55f, 0.95f, 1},
        {0.35f, 0.85f, 0.55f, 1},
        {0.20f, 0.70f, 0.35f, 1},
        {0.85f, 0.90f, 0.30f, 1},
        {0.98f, 0.80f, 0.20f, 1},
        {0.98f, 0.60f, 0.15f, 1},
        {0.95f, 0.40f, 0.20f, 1},
        {0.90f, 0.25f, 0.45f, 1},
        {0.70f, 0.30f, 0.85f, 1},
        {0.45f, 0.25f, 0.80f, 1},
    }};
    const int index = std::max(level - 1, 0);
    return RAMP[static_cast<std::size_t>(index % static_cast<int>(RAMP.size()))];
}

void Collect(const Scene& scene, std::vector<SceneMark>& marks) {
    ObstacleView::Collect(scene, marks);
    // The squads' debug panels, while the debugger shows them: their lines over the squad.
    std::vector<std::string> lines;
    scene.ForEachOfType<RivalDebugCanvasController>([&](const RivalDebugCanvasController& panel) {
        if (!panel.IsShown()) return;
        panel.Lines(lines);
        SceneMark mark{.shape = SceneMark::Shape::Label,
                       .position = panel.GetTransform().Position(),
                       .labelColor = DEBUG_PANEL_TEXT};
        for (const std::string& line : lines) mark.label += line + "\n";
        marks.push_back(std::move(mark));
    });
    for (const PlayerController* worker : scene.FindObjectsOfType<PlayerController>()) {
        if (!worker->Initted()) continue;  // pooled workers stand nowhere
        const int level = std::max(worker->GetLevel(), 1);
        const float grow = 1.0f + static_cast<float>(std::min(level, 30)) * 0.035f;
        const Transform& t = worker->GetTransform();
        const bool rushing = Rushing(SquadOf(worker->GetGameObject()));
        // Pulling hard: lean into the rope and bob with the steps, each worker a little out of step.
        Quaternion pose = t.Rotation();
        Vector3 bob;
        if (rushing) {
            const double phase =
                Time::GameTime() * 11.0 + static_cast<double>(t.Position().x * 1.7f + t.Position().z);
            bob = Vector3{0, 0.08f * static_cast<float>(std::fabs(std::sin(phase))), 0};
            pose = t.Rotation() * Quaternion::Euler(14, 0, 0);
        }
        const PlayerMuscleController* muscle = worker->GetGameObject().GetComponent<PlayerMuscleController>();
        const float swell = 1.0f + (muscle ? Mathf::Clamp01(muscle->BlendWeight() / 100.0f) : 0.0f) * 0.35f;
        SceneMark body;
        body.position = t.Position() + bob;
        body.rotation = pose;
        body.size = Vector3{0.8f * swell, 1.35f, 0.55f * swell} * grow;
        body.color = WorkerColor(level);
        SceneMark head = body;
        head.position = body.position + pose * Vector3{0, body.size.y, 0};
        head.size = Vector3{0.45f, 0.45f, 0.45f} * grow;
        head.color = SKIN;
        if (rushing) {
            // A speed streak on the road behind the worker.
            SceneMark trail;
            trail.size = {body.size.x * 0.7f, 0.02f, 1.6f};
            trail.position = t.Position() - t.Forward() * (body.size.z * 0.5f + trail.size.z * 0.5f);
            trail.rotation = t.Rotation();
            trail.color = TRAIL;
            marks.push_back(trail);
        }
        marks.push_back(body);
        marks.push_back(head);
        if (const int ride = worker->ShownVehicle(); ride >= 0) CollectRide(t, ride, marks);
    }

    int cheerleader = 0;
    scene.ForEachOfType<CheerleaderController>([&](const CheerleaderController& figure) {
        if (figure.GetGameObject().ActiveInHierarchy()) CollectCheerleader(figure, cheerleader++, marks);
    });
    scene.ForEachOfType<RoadOfferSignController>(
        [&](const RoadOfferSignController& sign) { CollectSignTexts(sign, marks); });

    for (const VehicleModel* vehicle : scene.FindObjectsOfType<VehicleModel>()) {
        if (!vehicle->GetGameObject().ActiveInHierarchy()) continue;
        const GameObject* bodyObject = vehicle->Body();
        const Transform& t = bodyObject ? bodyObject->GetTransform() : vehicle->GetTransform();
        const float scale = std::max(t.LossyScale().y, 0.1f);
        const auto* squad = SquadOf(vehicle->GetGameObject());
        const int type = std::clamp(static_cast<int>(vehicle->Model()), 1, 24);
        const bool player = dynamic_cast<const SquadUserController*>(squad) != nullptr;
        const Color paint = VehiclePaint(type, player);
        // The body's point is its middle: a chassis around it, then what the kind of vehicle carries.
        SceneMark chassis;
        chassis.rotation = t.Rotation();
        chassis.size = Vector3{1.8f, 0.6f, 3.4f} * scale;
        chassis.position = t.Position() - t.Rotation() * Vector3{0, chassis.size.y * 0.5f, 0};
        chassis.color = paint;
        marks.push_back(chassis);
        const auto onTop = [&](Vector3 size, float z, Color color) {
            SceneMark part = chassis;
            part.size = size * scale;
            part.position = chassis.position + t.Rotation() * Vector3{0, chassis.size.y, z * scale};
            part.color = color;
            marks.push_back(part);
        };
        const Color light = Color::Lerp(paint, Color::White(), 0.3f);
        const Color dark = Color::Lerp(paint, Color::Black(), 0.35f);
        switch (VehicleKind(type)) {
            case 0:
                onTop({1.5f, 0.75f, 1.5f}, -0.75f, light);
                break;  // a pickup: cabin at the back
            case 1:
                onTop({1.7f, 0.9f, 3.0f}, 0, light);
                break;  // a van: one long box
            case 2:     // a truck: cab ahead, cargo behind
                onTop({1.6f, 0.8f, 1.0f}, 1.1f, light);
                onTop({1.8f, 1.0f, 2.2f}, -0.55f, dark);
                break;
            default:  // a tanker: cab ahead, a long low tank behind
                onTop({1.6f, 0.8f, 1.0f}, 1.1f, light);
                onTop({1.5f, 0.9f, 2.3f}, -0.5f, Color::Lerp(paint, TANK, 0.6f));
                break;
        }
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
            mark.size = {0.35f * scale, radius * 2, radius * 2};
            mark.color = TYRE;
            marks.push_back(mark);
        }
    }

    for (const CharacterAnimation* figure : scene.FindObjectsOfType<CharacterAnimation>())
        CollectFigure(*figure, marks);

    for (const SquadController* squad : scene.FindObjectsOfType<SquadController>()) {
        const Text* levelText = squad->LevelText();
        SceneMark mark;
        // Over the middle of the workers, clear of the tallest of them.
        mark.position = squad->GetTransform().Position() + squad->GetTransform().Forward() * 1.6f;
        mark.size = {0.1f, 3.4f, 0.1f};
        mark.color = Color::Clear();
        mark.label = levelText && !levelText->GetText().empty()
                         ? levelText->GetText()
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
