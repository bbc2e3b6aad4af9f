#pragma once
// The player squad's merge: as the rival's, and it also reports the first merge into each level to
// analytics and, when a merge produces a level never reached before, stores it as "MaxLevel" and offers
// the player one more worker of that level.

#include "platform/scene/Hook.h"
#include "workers/MergeController.h"

namespace heave {

class UserMergeController : public MergeController {
public:
    /// OfferManager.ShowCharacterOffer with a character offer (not empty) for `characterLevel`, the new
    /// highest worker level. Waiting: no offer is shown (one info line).
    Hook<void(int characterLevel)> ShowCharacterOffer{this, "ShowCharacterOffer"};

    /// Sends VornEvent::Upgraded(level + 1) for a merge that starts, then merges as the base does.
    void MergeCharacters(const std::vector<PlayerController*>& workers) override;

    /// Level of the last character offer asked for; −1 before the first.
    int GetOfferLevel() const { return _offerLevel; }

protected:
    void OnMergeSpawned(int newLevel, bool interrupted) override;

private:
    int _offerLevel = -1;
};

}  // namespace heave
