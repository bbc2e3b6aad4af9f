#pragma once
// One piece of the endless road: its sets of scenery, whose style follows how many rivals the player has
// met in total (one style per ENV_CHANGE_COUNT rivals, cycling through three), and its two signs.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "levels/OfferSignSerializable.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"

namespace heave {

class EnvironmentController;
class RoadSignController;

class Road : public Component {
public:
    /// Number of scenery styles the pieces cycle through.
    static constexpr int STYLE_COUNT = 3;
    /// ENV_CHANGE_COUNT when the remote configuration gives no usable value.
    static constexpr float DEFAULT_ENEMY_PASS_COUNT = 900;
    /// How far ahead of the squad the offer sign is put up.
    static constexpr float OFFER_SIGN_AHEAD = 5;

    /// LevelTableSkillOfferChecker.GetSkillOfferDistance(): levels to the next skill offer. Waiting: no
    /// distance is known, and the offer sign is never put up.
    Hook<int()> GetSkillOfferDistance{this, "GetSkillOfferDistance"};

    /// The style of the rivals met so far ("TOTAL_RIVAL_PREF"); `creativeChange` first moves the style
    /// number on by the rivals-per-style count.
    void ChangeEnvironment(bool creativeChange);
    /// Shows style `order` on every scenery set and hides both signs, unless it is the style shown.
    void SetEnvironment(int order);
    void ResetSigns();
    /// Puts the offer sign up ahead of the squad when the distance to the next skill offer is one the
    /// sign data lists.
    void ShouldInitOfferSign();
    /// Whether the sign data's showRange holds `order`.
    bool Contain(int order) const;
    /// The offer sign shown `OFFER_SIGN_AHEAD` ahead of the squad, saying `order`.
    void InitOfferSign(int order);
    void SetEnvironmentEnable(bool enable);
    void SetRoadEnable(bool enable);

    /// The style `ChangeEnvironment` would show for `totalRivals` rivals met.
    int StyleFor(double totalRivals) const;

    int CurrentEnv() const { return _currentEnv; }
    float EnemyPassCount() const { return _enemyPassCount; }
    const OfferSignSerializable& SignSerializable() const { return _signSerializable; }
    std::vector<EnvironmentController*> EnvControllers();
    RoadSignController* OfferSign();
    RoadSignController* NextVehicleSign();

    /// "envControllers": names of the objects holding this piece's scenery sets (default: every
    /// EnvironmentController under the piece); "offerSign", "nextVehicle": names of the sign objects
    /// (default: the first RoadOfferSignController / RoadNextVehicleController under the piece).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void ReadTuning();
    void ResolveReferences();

    std::vector<std::string> m_envControllerNames;
    std::string m_offerSignName;
    std::string m_nextVehicleName;
    std::vector<Ref<EnvironmentController>> m_envControllers;
    Ref<RoadSignController> m_offerSign;
    Ref<RoadSignController> m_nextVehicle;
    bool _resolved = false;
    bool _tuningRead = false;

    float _enemyPassCount = DEFAULT_ENEMY_PASS_COUNT;
    OfferSignSerializable _signSerializable;
    int _currentEnv = -1;
    float _creativeIncremental = 0;
};

}  // namespace heave
