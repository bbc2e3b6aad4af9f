#pragma once
// The skills of the game: the five kinds with their data, the panel of owned skills beside the race, the
// offer screen of two skills every few levels (the level table's bands decide after which levels), and
// the rewarded videos that skip a cooldown or buy a pick.
//
// Skills stay inert for the run when SKILL_ENABLE is false: no panel, no offers.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/scene/Singleton.h"
#include "skills/Skill.h"
#include "skills/SkillData.h"
#include "skills/SquadSkillController.h"

namespace heave {

/// After which completed levels the skill offer shows: bands of game levels with a frequency each.
class LevelTableSkillOfferChecker {
public:
    /// The band for `level`: the first whose index equals the last band's frequency or whose
    /// gameManagerLevel is above `level`; unchanged when none qualifies.
    void SetInterval(int level);
    /// Levels until the next offer after `level`: f − (level mod f), from f down to 1.
    int GetSkillOfferDistance(int level);
    /// Whether the offer shows after completing `level`.
    bool ShouldShowSkillOffer(int level);
    int Frequency() const;

private:
    int _interval = 0;
};

class SkillManager : public SceneSingleton<SkillManager> {
public:
    /// Raised whenever the panel or the offer screen changes (a skill joins, an offer opens or closes).
    Event<> OnChanged;

    /// Shows the owned skills on the panel and picks up casts and cooldowns that ran at the last close.
    void Initialize();
    /// The next pair of the rotation, on the offer screen.
    void ShowOffer();
    /// Exactly two kinds; one past its offer cap becomes Income.
    void ShowOffers(const std::vector<SkillType>& types);

    Skill* GetSkill(SkillType type) const;
    bool IsEnabled() const { return _remoteEnable; }
    bool RewardedButtonReady() const;
    const SkillDatastore& Datastore() const { return _datastore; }
    SkillOfferController& OfferController() { return *_skillOfferController; }
    SquadSkillController& SkillController() { return _squadSkills; }
    LevelTableSkillOfferChecker& OfferChecker() { return _checker; }
    /// Levels to the next offer from the game's level now.
    int GetSkillOfferDistance();

    // ---- the panel -----------------------------------------------------------------------------------
    /// Skills on the panel in the order added; the first two fill the right column.
    const std::vector<Skill*>& PanelSkills() const { return _panel; }
    void AddSkill(Skill* skill);
    bool Contains(const Skill* skill) const;
    /// A tap on the skill's button: refused (false) while it is not ready or not on the panel.
    bool PressSkillButton(SkillType type);
    /// The rewarded video of a cooling-down button: the cast follows a watched video.
    bool PressSkillRewarded(SkillType type);

    // ---- the offer screen ----------------------------------------------------------------------------
    bool IsOfferShown() const { return _offerShown; }
    const std::array<Skill*, 2>& OfferSkills() const { return _offer; }
    SkillOfferSystemType OfferType() const { return _offerType; }
    bool IsClaimAllShown() const { return _offerShown && _claimAllShown; }
    bool IsNoThanksShown() const { return _offerShown && _noThanksShown; }
    /// Picks card `index` (0 or 1): per video when the offer type asks for one.
    bool PickCard(int index);
    /// The claim-all video: both cards.
    bool ClaimAll();
    bool NoThanks();

    /// {"skills": {...}, "skillOffer": {...}}: see docs/state.md.
    nlohmann::json GetStateJson() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelComplete();
    void TakeCard(int index);
    void HideOffer();
    void SetOtherUisVisible(bool visible);
    /// The ring the skill's panel button shows: {"shown": "duration" | "cooldown" | null, "fill", "video"};
    /// null without a button.
    nlohmann::json RingState(const Skill* skill) const;
    /// The scene's screen of type T (null without a UI manager or such a screen).
    template <class T>
    T* UiOf() const;

    SquadSkillController _squadSkills;
    std::vector<std::unique_ptr<Skill>> _skills;
    SkillDatastore _datastore;
    std::unique_ptr<SkillOfferController> _skillOfferController;
    LevelTableSkillOfferChecker _checker;
    bool _remoteEnable = true;
    bool _isRewardedEnable = true;
    bool _initialized = false;
    std::vector<Skill*> _panel;
    std::array<Skill*, 2> _offer{};
    SkillOfferSystemType _offerType = SkillOfferSystemType::Default;
    bool _offerShown = false;
    bool _claimAllShown = false;
    bool _noThanksShown = false;
    double _noThanksAt = -1;
    Connection _levelComplete;
    Connection _levelStart;
};

}  // namespace heave
