#include "workers/UserMergeController.h"

#include <fmt/format.h>

#include "core/VornEvent.h"
#include "platform/store/PlayerPrefs.h"
#include "workers/PlayerController.h"

namespace heave {

// Reported only once the merge is sure to start, so a refused request sends nothing.
void UserMergeController::MergeCharacters(const std::vector<PlayerController*>& workers) {
    std::vector<PlayerController*> accepted;
    AcceptWorkers(workers, accepted);
    if (accepted.empty()) return;
    VornEvent::Upgraded(accepted.front()->GetLevel() + 1);
    StartMerge(accepted);
}

void UserMergeController::OnMergeSpawned(int newLevel, bool interrupted) {
    ReadMaxLevel();
    if (newLevel <= _maxLevel) return;
    _maxLevel = newLevel;
    PlayerPrefs::SetInt(MAX_LEVEL_PREF, _maxLevel);
    // A squad going away (hidden or unloaded) mid-merge is no moment for a popup; the level still counts.
    if (interrupted) {
        m_logger.Log(
            fmt::format("The merge into level {} was cut short; no character offer is shown", newLevel));
        return;
    }
    _offerLevel = _maxLevel;
    if (!ShowCharacterOffer.Bound()) {
        m_logger.Log(
            fmt::format("No offer manager; the character offer of level {} is not shown", _maxLevel));
        return;
    }
    ShowCharacterOffer(_offerLevel);
}

}  // namespace heave
