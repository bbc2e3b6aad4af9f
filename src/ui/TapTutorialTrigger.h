#pragma once
// When the hand tutorial shows: a player who has closed the intro but has never reached rush mode sees a
// tapping hand each time the squad falls back to calm ("keep tapping"), until the first rush of the
// install ("is_first_rush" 0 from then on). A touch hides the hand, as every hand tutorial does.

#include "platform/scene/Component.h"

namespace heave {

class TapTutorialTrigger : public Component {
public:
    static constexpr const char* IS_FIRST_RUSH_PREF = "is_first_rush";

    /// True until the player's first rush mode.
    static bool IsRushStillToLearn();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnCalm();
    void OnRush();
};

}  // namespace heave
