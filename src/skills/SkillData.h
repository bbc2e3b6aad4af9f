#pragma once
// The skill kinds, how the offer screen offers them, and the remote documents behind both: each kind's
// levels of effect, duration and cooldown (SKILL_DATA_LIST) and the rotation of offered pairs
// (SKILL_OFFER_LIST).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace heave {

enum class SkillType { Vehicle = 0, Cheerleader = 1, NewWorker = 2, Income = 3, Discount = 4 };
inline constexpr int SKILL_TYPE_COUNT = 5;
inline constexpr std::array<SkillType, SKILL_TYPE_COUNT> ALL_SKILL_TYPES = {
    SkillType::Vehicle, SkillType::Cheerleader, SkillType::NewWorker, SkillType::Income, SkillType::Discount};

/// "Vehicle", "Cheerleader", "NewWorker", "Income", "Discount": preference keys and analytics use them.
std::string_view SkillTypeName(SkillType type);
/// The kind named `name` (case-insensitive), if any.
std::optional<SkillType> ParseSkillType(std::string_view name);

enum class SkillOfferSystemType { Default = 0, RewardedOffer = 1, TrialThenOffer = 2 };
std::string_view SkillOfferSystemTypeName(SkillOfferSystemType type);

struct SkillEffect {
    float Effect = 0;
    int Duration = 0;
    int Cooldown = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillEffect, Effect, Duration, Cooldown)

struct SkillRemoteSerializable {
    SkillType Type = SkillType::Vehicle;
    bool IsActive = true;
    std::vector<SkillEffect> Effects;
    std::vector<int> GradeUpLevels;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillRemoteSerializable, Type, IsActive, Effects,
                                                GradeUpLevels)

struct SkillRemoteList {
    SkillOfferSystemType SkillOfferType = SkillOfferSystemType::Default;
    std::vector<SkillRemoteSerializable> RemoteList;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillRemoteList, SkillOfferType, RemoteList)

struct SkillOfferData {
    std::vector<SkillType> SkillTypes;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillOfferData, SkillTypes)

struct SkillOfferList {
    std::vector<SkillOfferData> SkillOfferDataList;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillOfferList, SkillOfferDataList)

/// Loads SKILL_DATA_LIST (remote, else the default document).
class SkillDatastore {
public:
    void Init();
    const SkillRemoteList& Remote() const { return _remote; }
    const std::vector<SkillRemoteSerializable>& RemoteList() const { return _remote.RemoteList; }
    /// The first entry of `type`, or null.
    const SkillRemoteSerializable* GetRemote(SkillType type) const;

private:
    SkillRemoteList _remote;
};

/// The rotation of offered pairs; the position of the next offer survives restarts.
class SkillOfferController {
public:
    static constexpr const char* ORDER_PREF = "CurrentSkillOrderPref";

    /// Loads SKILL_OFFER_LIST; pairs that do not name exactly two valid kinds are dropped with a warning,
    /// and an empty rotation falls back to the default document.
    SkillOfferController();
    /// The pair at the stored position; the position moves on at once (and wraps).
    SkillOfferData GetCurrentOffers();
    int GetOrderPref() const;
    void SetPref(int order);
    const SkillOfferList& Remote() const { return _remote; }

private:
    SkillOfferList _remote;
};

}  // namespace heave
