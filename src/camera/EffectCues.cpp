/*
 * Answers game events with particles, sounds, confetti and haptics. Awake finds the particle
 * players by key, and OnEnable subscribes to the game-wide events. The event for passing a rival
 * belongs to a single squad's race controller, so OnCharacterSpawn moves that subscription to each
 * new squad and UnhookSquad ends it. Handlers check each particle player and manager before use,
 * so a missing one costs only its own effect.
 */
#include "camera/EffectCues.h"

#include <nlohmann/json.hpp>

#include "camera/ParticlePlayer.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "race/SquadUserController.h"
#include "race/SquadUserRaceController.h"
#include "ui/ConfettiUiController.h"
#include "ui/HapticManager.h"
#include "workers/CharacterManager.h"
#include "workers/MergeController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {

void EffectCues::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "coinKey", m_coinKey, *this);
    TemplateJson::Read(data, "mergeKey", m_mergeKey, *this);
    TemplateJson::Read(data, "rushKey", m_rushKey, *this);
}

// The first player under this object with that key wins; null when none has it.
ParticlePlayer* EffectCues::PlayerFor(const std::string& key) {
    for (ParticlePlayer* player : GetGameObject().GetComponentsInChildren<ParticlePlayer>(true))
        if (player->Key == key) return player;
    return nullptr;
}

// The keys are read only here, so Configure has to run before this; a later change of key would
// not swap the player.
void EffectCues::Awake() {
    m_coins = PlayerFor(m_coinKey);
    m_merge = PlayerFor(m_mergeKey);
    m_rush = PlayerFor(m_rushKey);
}

void EffectCues::OnEnable() {
    PlayerController::OnIncomePaid.Add(this, &EffectCues::OnIncomePaid);
    MergeController::OnMergeFinished.Add(this, &EffectCues::OnMergeFinished);
    TapManager::OnRushMode.Add(this, &EffectCues::OnRushMode);
    TapManager::OnTap.Add(this, &EffectCues::OnTap);
    IncrementalManager::OnUpgrade.Add(this, &EffectCues::OnUpgrade);
    CharacterManager::OnCharacterSpawn.Add(this, &EffectCues::OnCharacterSpawn);
    // A squad spawned before this woke is followed too.
    if (const CharacterManager* characters = CharacterManager::TryInstance())
        if (IUserSquad* squad = characters->CurrentCharacter()) OnCharacterSpawn(squad);
}

// Mirrors OnEnable: an event added there must be removed here. The squad's own event is not in
// that list, so UnhookSquad handles it.
void EffectCues::OnDisable() {
    PlayerController::OnIncomePaid.Remove(this, &EffectCues::OnIncomePaid);
    MergeController::OnMergeFinished.Remove(this, &EffectCues::OnMergeFinished);
    TapManager::OnRushMode.Remove(this, &EffectCues::OnRushMode);
    TapManager::OnTap.Remove(this, &EffectCues::OnTap);
    IncrementalManager::OnUpgrade.Remove(this, &EffectCues::OnUpgrade);
    CharacterManager::OnCharacterSpawn.Remove(this, &EffectCues::OnCharacterSpawn);
    UnhookSquad();
}

void EffectCues::OnIncomePaid(const PlayerController& worker, double /*money*/) {
    if (ParticlePlayer* coins = m_coins.Get()) coins->Play(worker.GetTransform().Position() + COIN_OFFSET);
    const double now = Time::GameTime();
    // Many workers can be paid at nearly the same time. Each payment shows its coins, but one that
    // comes less than COIN_SOUND_GAP after the last sound stays silent.
    if (now - m_lastCoinSound < COIN_SOUND_GAP) return;
    // Set only when a sound plays. If silent payments moved it too, a steady stream of them could
    // keep the sound from ever coming back.
    m_lastCoinSound = now;
    Audio::PlayEffect(SoundEffect::Coin);
}

void EffectCues::OnMergeFinished(const MergeController& merge, Vector3 where, int /*level*/) {
    // The puff appears for any squad's merge, raised 0.8 above the merge point.
    if (ParticlePlayer* puff = m_merge.Get()) puff->Play(where + Vector3{0, 0.8f, 0});
    const CharacterManager* characters = CharacterManager::TryInstance();
    const PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    // The sound is kept for the player: it plays only when the merge belongs to the current
    // roster's own controller.
    if (roster && roster->GetMergeController() == &merge) Audio::PlayEffect(SoundEffect::Merge);
}

void EffectCues::OnRushMode() {
    Audio::PlayEffect(SoundEffect::RushStart);
    const CharacterManager* characters = CharacterManager::TryInstance();
    const GameObject* squad = characters ? characters->CurrentCharacterObject() : nullptr;
    // The streaks get the squad's position at this moment; without a squad the rush still has its
    // sound.
    if (ParticlePlayer* streaks = m_rush.Get(); streaks && squad)
        streaks->Play(squad->GetTransform().Position() + STREAK_OFFSET);
}

void EffectCues::OnTap() {
    Audio::PlayEffect(SoundEffect::Tap);
}

void EffectCues::OnUpgrade(DataType /*type*/) {
    Audio::PlayEffect(SoundEffect::Purchase);
    if (HapticManager* haptics = HapticManager::TryInstance()) haptics->HapticUpgrade();
}

// Can be called at any time, also twice in a row: the second call finds no squad and does nothing
// more. If the squad or its race controller is already gone, only the stored handle is cleared.
void EffectCues::UnhookSquad() {
    if (SquadUserController* squad = m_squad.Get())
        if (SquadUserRaceController* race = squad->RaceController()) race->EnemyPassed.Remove(m_passed);
    m_squad = nullptr;
    m_passed = {};
}

void EffectCues::OnCharacterSpawn(IUserSquad* spawned) {
    // Must come first, or a squad hooked earlier would keep its subscription and m_passed would
    // lose the handle needed to remove it. It also means that a spawn without a race controller
    // leaves nothing hooked.
    UnhookSquad();
    auto* squad = dynamic_cast<SquadUserController*>(spawned);
    SquadUserRaceController* race = squad ? squad->RaceController() : nullptr;
    if (!race) return;
    m_squad = squad;
    // The callback holds a Ref instead of a bare `this`, so it can check that this object still
    // exists before calling it.
    Ref<EffectCues> self(this);
    m_passed = race->EnemyPassed.Add([self](bool isBehind) {
        if (EffectCues* cues = self.Get()) cues->OnEnemyPassed(isBehind);
    });
}

void EffectCues::OnEnemyPassed(bool isBehind) {
    if (isBehind) return;  // the rival went ahead: nothing to cheer
    Audio::PlayEffect(SoundEffect::Pass);
    if (ConfettiUiController* confetti = ConfettiUiController::Instance()) confetti->Play();
    if (HapticManager* haptics = HapticManager::TryInstance()) haptics->HapticMedium();
}

}  // namespace heave
