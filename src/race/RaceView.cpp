#include "race/RaceView.h"

#include <algorithm>
#include <array>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "race/SquadController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/VehicleModel.h"
#include "workers/PlayerController.h"

namespace heave::RaceView {

namespace {

constexpr Color RUSH_TINT{1.0f, 0.25f, 0.1f, 1};
constexpr Color PLAYER_LABEL{1.0f, 0.84f, 0.2f, 1};
constexpr Color RIVAL_LABEL{1, 1, 1, 1};
constexpr Color VEHICLE{0.85f, 0.2f, 0.2f, 1};
constexpr Color PLAYER_VEHICLE{0.2f, 0.45f, 0.9f, 1};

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
    const int index = std::max(level - 1, 0);
    return RAMP[static_cast<std::size_t>(index % static_cast<int>(RAMP.size()))];
}

void Collect(const Scene& scene, std::vector<SceneMark>& marks) {
    for (const PlayerController* worker : scene.FindObjectsOfType<PlayerController>()) {
        if (!worker->Initted()) continue;  // pooled workers stand nowhere
        const int level = std::max(worker->GetLevel(), 1);
        const float grow = static_cast<float>(std::min(level, 30)) * 0.04f;
        SceneMark mark;
        mark.position = worker->GetTransform().Position();
        mark.size = {0.8f + grow, 1.8f + grow * 1.5f, 0.8f + grow};
        mark.color = WorkerColor(level);
        if (Rushing(SquadOf(worker->GetGameObject()))) mark.color = Color::Lerp(mark.color, RUSH_TINT, 0.45f);
        marks.push_back(mark);
    }

    for (const VehicleModel* vehicle : scene.FindObjectsOfType<VehicleModel>()) {
        const int type = std::clamp(static_cast<int>(vehicle->Model()), 0, 24);
        const float grow = static_cast<float>(type) * 0.06f;
        SceneMark mark;
        mark.position = vehicle->GetTransform().Position();
        mark.size = {1.8f + grow, 1.3f + grow * 0.5f, 3.2f + grow * 2};
        const auto* squad = SquadOf(vehicle->GetGameObject());
        mark.color = dynamic_cast<const SquadUserController*>(squad) ? PLAYER_VEHICLE : VEHICLE;
        marks.push_back(mark);
    }

    for (const SquadController* squad : scene.FindObjectsOfType<SquadController>()) {
        const Text* levelText = squad->LevelText();
        SceneMark mark;
        mark.position = squad->GetTransform().Position();
        mark.size = {0.1f, 2.6f, 0.1f};
        mark.color = Color::Clear();
        mark.label = levelText && !levelText->GetText().empty() ? levelText->GetText()
                                                                : SquadController::RankText(squad->CurrentOrder());
        const bool player = dynamic_cast<const SquadUserController*>(squad) != nullptr;
        mark.labelColor = player ? PLAYER_LABEL : RIVAL_LABEL;
        if (Rushing(squad)) mark.label += " !";
        marks.push_back(mark);
    }
}

}  // namespace heave::RaceView
