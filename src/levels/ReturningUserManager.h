#pragma once
// Recognises a player who already had a squad before leagues existed and moves that squad into the
// league that fits it, once per install: the check is spent on the very first start, squad or not.

#include <optional>
#include <vector>

#include "platform/scene/Singleton.h"

namespace heave {

class ReturningUserManager : public SceneSingleton<ReturningUserManager> {
public:
    static constexpr const char* FIRST_TIME_PREF = "IsFirstTimeOfReturningUserChecker";

    /// True on the install's first creation of the manager when the saved squad has a worker.
    bool IsFirstTimeAndIsReturningUser(int characterCount) const;
    /// The level table's search: the fitting league is stored and the raised squad returned; nothing
    /// (and no change) when no league fits.
    std::optional<std::vector<int>> FindCorrectCarSegment(const std::vector<int>& squad) const;
    bool IsFirstTime() const { return _isFirstTime; }

protected:
    void Awake() override;

private:
    bool _isFirstTime = false;
};

}  // namespace heave
