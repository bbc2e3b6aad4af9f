#pragma once
// The offer records: the three timed boosts and the one-more-worker offer, the remote cycle that orders
// the boosts (OFFER_DATA_JSON) and the side bar's stored buttons ("offer_data_pref").
//
// `isNull` is true in a new record: the side bar's stored state always writes every kind, and a record
// still null there means "no button of that kind".

#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace heave {

struct SpeedOfferData {
    bool isNull = true;
    float Duration = 0;
    /// Added to the squad's bonus power while the boost runs.
    float Effect = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SpeedOfferData, isNull, Duration, Effect)

struct IncomeOfferData {
    bool isNull = true;
    float Duration = 0;
    /// Added to the squad's bonus income while the boost runs.
    float Effect = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IncomeOfferData, isNull, Duration, Effect)

struct AutoTapOfferData {
    bool isNull = true;
    float Duration = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AutoTapOfferData, isNull, Duration)

struct CharacterOfferData {
    bool isNull = true;
    /// The worker level granted, 0-based.
    int CharacterLevel = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CharacterOfferData, isNull, CharacterLevel)

/// One offer of any kind.
using OfferData = std::variant<SpeedOfferData, IncomeOfferData, AutoTapOfferData, CharacterOfferData>;

/// "SpeedOfferData", "IncomeOfferData", "AutoTapOfferData", "CharacterOfferData".
std::string_view OfferTypeName(const OfferData& offer);
/// "speed", "income", "autoTap", "worker": the state JSON's names.
std::string_view OfferKindName(const OfferData& offer);
/// Duration of a timed offer; 0 for the worker offer.
float OfferDuration(const OfferData& offer);
/// Effect of a speed or income offer; 0 otherwise.
float OfferEffect(const OfferData& offer);

struct RemoteOfferConfig {
    /// Seconds between two timed offers of a cycle (and, in this game, between the last offer of a cycle
    /// and the first of the next).
    int OfferCooldownDuration = 0;
    /// Read by nothing.
    int OfferButtonCooldown = 0;
    /// −1 keeps OfferOrder; any other value shuffles each cycle.
    int RandomSeed = -1;
    /// 1 = speed, 2 = income, 3 = auto tap; other values are skipped.
    std::vector<int> OfferOrder;
    SpeedOfferData SpeedOffer;
    IncomeOfferData IncomeOffer;
    heave::AutoTapOfferData AutoTapOfferData;
    heave::CharacterOfferData CharacterOfferData;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RemoteOfferConfig, OfferCooldownDuration, OfferButtonCooldown,
                                                RandomSeed, OfferOrder, SpeedOffer, IncomeOffer,
                                                AutoTapOfferData, CharacterOfferData)

struct OfferButtonPref {
    heave::AutoTapOfferData AutoTapOfferData;
    heave::IncomeOfferData IncomeOfferData;
    heave::SpeedOfferData SpeedOfferData;
    heave::CharacterOfferData CharacterOfferData;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OfferButtonPref, AutoTapOfferData, IncomeOfferData,
                                                SpeedOfferData, CharacterOfferData)

}  // namespace heave
