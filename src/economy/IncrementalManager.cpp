/*
 * Stores upgrade levels in PlayerPrefs and derives prices and values from tuning records. Awake
 * calls LoadData, which fills gaps from the default document and builds the index that GetData
 * answers from, so it must run before prices mean anything. IncreaseLevel and
 * IncreaseLevelWithRewarded write the new level first and then raise OnUpgrade, so listeners read
 * the new state; neither takes any money. Prices are whole 64-bit numbers that stop at MAX_PRICE,
 * which is also the current price of a type without a record.
 */
#include "economy/IncrementalManager.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "core/RemoteKey.h"
#include "core/VornEvent.h"
#include "economy/IncrementalCanvasController.h"
#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Singleton.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/UiManager.h"

namespace heave {

namespace {

constexpr const char* DATA_DOCUMENT = "INCREMENTAL_DATAS";

/// Whole part of a price: NaN and anything below 0 are 0, anything from 2^63 up is MAX_PRICE, so no
/// out-of-range float-to-int conversion ever runs.
std::int64_t SaturatedPrice(float price) {
    // Written as a negation because comparisons with NaN are false: testing for price <= 0 would
    // let NaN through to the cast.
    if (!(price > 0.0f)) return 0;
    if (price >= 9223372036854775808.0f) return IncrementalManager::MAX_PRICE;
    return static_cast<std::int64_t>(price);
}

// Takes 64 bits so that callers can add first and clamp afterwards.
int ClampToLevel(std::int64_t level) {
    if (level < 0) return 0;
    return level > INT_MAX ? INT_MAX : static_cast<int>(level);
}

/// (level)^power the way the tuning was authored: in double, then rounded to single precision.
float PowerOf(std::int64_t level, float power) {
    // The level passes through float first, so above 2^24 neighbouring levels can share a price:
    // 16777217 counts as 16777216.
    return static_cast<float>(
        std::pow(static_cast<double>(static_cast<float>(level)), static_cast<double>(power)));
}

// The first tuning value of `data` below 0 (values, prices and their growth only ever count up), or null.
const char* NegativeValue(const IncrementalData& data) {
    const std::pair<const char*, float> values[] = {
        {"startValue", data.startValue},
        {"endValue", data.endValue},
        {"power", data.power},
        {"multiplierValue", data.multiplierValue},
        {"multiplyPercentage", data.approachData.multiplyPercentage}};
    for (const auto& [name, value] : values)
        if (value < 0) return name;
    return nullptr;
}

// Takes out the records holding a negative value, with one error each; the caller fills the gaps.
void DropNegativeRecords(IncrementalDataList& list, const char* source) {
    // The whole record goes, not just the bad value, so LoadData sees the type as missing and
    // looks for a replacement.
    std::erase_if(list.incrementalDataList, [source](const IncrementalData& data) {
        const char* negative = NegativeValue(data);
        if (negative)
            Log::Error("IncrementalManager: the {} record of {} holds a negative {}; it is not used",
                       data.type, source, negative);
        return negative != nullptr;
    });
}

}  // namespace

void IncrementalManager::Awake() {
    // One per scene: a second one removes itself.
    if (IncrementalManager* first = GetScene().FindObjectOfType<IncrementalManager>(true);
        first && first != this) {
        GetScene().Destroy(this);
        // Leaving here keeps the duplicate from loading the tuning or reporting levels a second
        // time.
        return;
    }
    LoadData();
    for (DataType type : ALL_DATA_TYPES) {
        const int stored = PlayerPrefs::GetInt(GetPrefString(type), 0);
        // Only reported: the stored number is left as it is, and GetLevel turns it into 0 at each
        // read.
        if (stored < 0)
            Log::Error("IncrementalManager: the stored level {} is {}; it reads as 0", GetPrefString(type),
                       stored);
    }
}

// Every type needs one usable record: a document that lacks one takes the default document's, and a
// record with no levels (`times` < 1, which the value formulas divide by) gets one level.
void IncrementalManager::LoadData() {
    // Cleared first so that the GetData calls below search the new list instead of using an index
    // that is unset or belongs to the previous load.
    m_recordsIndexed = false;
    _incrementalDataList =
        DataManager::InitSerializable<IncrementalDataList>(RemoteKey::INCREMENTAL_DATAS, DATA_DOCUMENT);
    DropNegativeRecords(_incrementalDataList, "the tuning");

    std::optional<IncrementalDataList> fallback;
    for (DataType type : ALL_DATA_TYPES) {
        if (GetData(type)) continue;
        // The default document is read only when a type is missing, and at most once however many
        // are.
        if (!fallback) {
            fallback = DataManager::InitSerializable<IncrementalDataList>(DATA_DOCUMENT);
            DropNegativeRecords(*fallback, "the default document");
        }
        const IncrementalData* found = nullptr;
        for (const IncrementalData& data : fallback->incrementalDataList)
            if (data.GetDataType() == type) {
                found = &data;
                break;
            }
        if (found) {
            Log::Error("IncrementalManager: the tuning has no {} record; using the default document's",
                       DataTypeName(type));
            // Copies the record into a different list, so `found`, which points into the fallback,
            // is not disturbed by the growth.
            _incrementalDataList.incrementalDataList.push_back(*found);
        } else {
            Log::Error("IncrementalManager: no {} record in any tuning; that upgrade cannot be bought",
                       DataTypeName(type));
        }
    }

    // Runs after the gaps are filled, so borrowed records get the same correction. Records of
    // unknown type stay in the list, but the index below never points at them.
    for (IncrementalData& data : _incrementalDataList.incrementalDataList) {
        if (!data.GetDataType()) {
            Log::Error("IncrementalManager: the record type \"{}\" names no upgrade; it is ignored",
                       data.type);
        } else if (data.times < 1) {
            Log::Error("IncrementalManager: the {} record has times {}; using 1", data.type, data.times);
            data.times = 1;
        }
    }

    // Each type's first record, as the search below finds it: asked at every refresh of the panel.
    for (DataType type : ALL_DATA_TYPES) {
        // -1 marks a type without a record, which GetData reports as null.
        m_recordOf[static_cast<std::size_t>(type)] = -1;
        const auto& records = _incrementalDataList.incrementalDataList;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].GetDataType() == type) {
                m_recordOf[static_cast<std::size_t>(type)] = static_cast<int>(i);
                break;
            }
    }
    // From here GetData trusts the stored positions, so records must not be added, removed or
    // reordered without running LoadData again.
    m_recordsIndexed = true;
}

// Uses the index once it is built and otherwise searches; both give the first record of the type.
// The pointer leads into the list and must not be kept across a LoadData.
const IncrementalData* IncrementalManager::GetData(DataType type) const {
    if (const auto index = static_cast<std::size_t>(type); m_recordsIndexed && index < m_recordOf.size()) {
        const int record = m_recordOf[index];
        return record < 0 ? nullptr
                          : &_incrementalDataList.incrementalDataList[static_cast<std::size_t>(record)];
    }
    for (const IncrementalData& data : _incrementalDataList.incrementalDataList)
        if (data.GetDataType() == type) return &data;
    return nullptr;
}

std::string IncrementalManager::GetPrefString(DataType type) {
    // This text is the key levels are saved under, so renaming a type or changing the suffix would
    // leave players' stored levels unread.
    return std::string(DataTypeName(type)) + PREF_SUFFIX;
}

namespace {

// The level keys, made once: levels are read at every refresh of the upgrade panel.
std::string_view LevelKey(DataType type) {
    // Built on the first call and kept until the program ends, so the returned views stay valid.
    static const std::array<std::string, ALL_DATA_TYPES.size()> KEYS = [] {
        std::array<std::string, ALL_DATA_TYPES.size()> keys;
        for (DataType t : ALL_DATA_TYPES)
            keys[static_cast<std::size_t>(t)] = IncrementalManager::GetPrefString(t);
        return keys;
    }();
    const auto index = static_cast<std::size_t>(type);
    return index < KEYS.size() ? std::string_view(KEYS[index]) : std::string_view();
}

}  // namespace

int IncrementalManager::GetLevel(DataType type) const {
    const int stored = PlayerPrefs::GetInt(LevelKey(type), 0);
    return stored < 0 ? 0 : stored;
}

// Writes without clamping and without raising OnUpgrade; both are up to the caller.
void IncrementalManager::SetLevel(int newLevel, DataType type) {
    PlayerPrefs::SetInt(LevelKey(type), newLevel);
}

void IncrementalManager::IncreaseLevel(DataType type) {
    // Widened before adding, so a level at INT_MAX stays there instead of overflowing.
    SetLevel(ClampToLevel(static_cast<std::int64_t>(GetLevel(type)) + 1), type);
    OnUpgrade(type);
}

void IncrementalManager::IncreaseLevelWithRewarded(DataType type) {
    const int level = GetLevel(type);
    const int step = GetRewardedIncreaseCount(type);
    // Sent before the level changes, so the event carries the old level and the price that applied
    // to it.
    VornEvent::IncrementalButtonClicked(DataTypeName(type), level, GetCurrentCost(type));
    SetLevel(ClampToLevel(static_cast<std::int64_t>(level) + step), type);
    // Raised once, however many levels were added.
    OnUpgrade(type);
}

std::int64_t IncrementalManager::PriceOf(const IncrementalData& data, long long level, float discount) const {
    // The fraction is cut off last, after the discount: level 3 with power 2, multiplier 2.5 and
    // discount 0.5 is 9 × 2.5 × 0.5 = 11.25, so 11.
    return SaturatedPrice(PowerOf(level, data.power) * data.multiplierValue * discount);
}

std::int64_t IncrementalManager::GetCurrentCost(DataType type) const {
    const IncrementalData* data = GetData(type);
    if (!data) return MAX_PRICE;
    // The price is that of the next level, hence the + 1, done in 64 bits because the stored level
    // may be INT_MAX.
    return PriceOf(*data, static_cast<long long>(GetLevel(type)) + 1, _discount);
}

std::int64_t IncrementalManager::GetCurrentBaseCost(DataType type) const {
    const IncrementalData* data = GetData(type);
    if (!data) return MAX_PRICE;
    return PriceOf(*data, static_cast<long long>(GetLevel(type)) + 1, 1.0f);
}

std::int64_t IncrementalManager::GetTotalCost(DataType type, int n) const {
    const IncrementalData* data = GetData(type);
    // A missing record gives 0 here, unlike the MAX_PRICE of the single-price methods, so 0 does
    // not prove that the levels are free.
    if (n <= 0 || !data) return 0;
    const std::int64_t level = GetLevel(type);
    // Terms never fall below 0, so once the sum is full it stays full; and with a curve that does not
    // rise, a term of 0 means every later one is 0 as well.
    const bool neverRises = data->power <= 0.0f || data->multiplierValue <= 0.0f;
    std::int64_t sum = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        // Each term is cut to a whole number before it is added, as when buying one level at a
        // time without discount. From level 2 with n 3, power 1 and multiplier 10: 30 + 40 + 50 =
        // 120.
        const std::int64_t term = PriceOf(*data, level + k, 1.0f);
        // Compared by subtraction before the addition, so the sum itself can never overflow.
        if (term >= MAX_PRICE - sum) return MAX_PRICE;
        sum += term;
        // A zero term alone is not enough to stop: with power 1 and multiplier 0.3, levels 1 to 3
        // cost 0 but level 4 costs 1.
        if (term == 0 && neverRises) break;
    }
    return sum;
}

float IncrementalManager::GetValue(DataType type, int level) const {
    if (type == DataType::Power) return GetOptimizedPowerValue(level);
    const IncrementalData* data = GetData(type);
    if (!data) return 1.0f;
    // With startValue 1, endValue 11 and times 10 the slope is 1, so level 4 gives 5 and level 10
    // gives 11.
    if (level <= data->times) return data->startValue + data->GetSlope() * static_cast<float>(level);
    const float value = data->GetLimitlessValue(level);
    m_logger.LogDetail("Limitless Value{0}", value);
    return value;
}

// Power counts its levels from the one stored by SetOptimizedPowerLevel and stays linear past
// `times`. At level 12 with 10 stored, the value is startValue plus two slopes; a level below the
// stored one gives less than startValue.
float IncrementalManager::GetOptimizedPowerValue(int level) const {
    const IncrementalData* data = GetData(DataType::Power);
    if (!data) return 1.0f;
    const std::int64_t optimizedLevel =
        static_cast<std::int64_t>(level) - PlayerPrefs::GetInt(LAST_POWER_LEVEL_PREF, 0);
    const float value = data->startValue + data->GetSlope() * static_cast<float>(optimizedLevel);
    m_logger.LogDetail("OptimizedLevel: {0} | Value: {1}", optimizedLevel, value);
    return value;
}

void IncrementalManager::SetOptimizedPowerLevel() {
    // Makes the current level the new zero point: the Power value falls back to startValue while
    // level and price stay.
    PlayerPrefs::SetInt(LAST_POWER_LEVEL_PREF, GetLevel(DataType::Power));
}

float IncrementalManager::GetMaxValue(DataType type) const {
    const IncrementalData* data = GetData(type);
    // Not a hard limit: GetValue can pass it once the level exceeds `times`.
    return data ? data->endValue : 1.0f;
}

int IncrementalManager::GetMaxLevel(DataType type) const {
    const IncrementalData* data = GetData(type);
    return data ? data->times : 0;
}

int IncrementalManager::GetRewardedIncreaseCount(DataType type) const {
    const IncrementalData* data = GetData(type);
    return data ? data->rewardedIncreaseLevelCount : 1;
}

void IncrementalManager::AddBonusDiscount(float val) {
    // `val` is in percent and calls add up rather than multiply: two calls with 10 lower the
    // factor by 0.2.
    _discount += val / -100.0f;
    // No level changes here, so OnUpgrade stays silent and the panel has to be told directly.
    // Without a UI or panel the discount still counts.
    if (UiManager* ui = UiManager::TryInstance())
        if (IncrementalCanvasController* panel = ui->GetUi<IncrementalCanvasController>())
            panel->SetButton(false);
}

void IncrementalManager::Probe_SetMaxLevel() {
    for (DataType type : {DataType::Power, DataType::Income})
        if (GetData(type)) SetLevel(GetMaxLevel(type), type);
}

UpgradeState IncrementalManager::GetUpgradeState(DataType type) const {
    return UpgradeState{type, GetLevel(type), GetCurrentCost(type), GetCurrentValue(type)};
}

nlohmann::json IncrementalManager::GetUpgradeStatesJson() const {
    nlohmann::json states = nlohmann::json::object();
    for (DataType type : ALL_DATA_TYPES) {
        const UpgradeState state = GetUpgradeState(type);
        // The JSON library turns a braced list of pairs that each begin with a string into an
        // object, so each type gets named fields.
        states[std::string(DataTypeName(type))] = {
            {"level", state.Level}, {"price", state.Price}, {"value", state.Value}};
    }
    return states;
}

}  // namespace heave
