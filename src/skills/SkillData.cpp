/*
 * Loads the remote skill list and the rotation of offer pairs, and drops entries whose type number
 * is out of range before other code can look them up. The name functions turn enum values into
 * text and back. SkillOfferController walks its pairs in order, with the position kept in the
 * player's preferences so that it carries on after a restart.
 */
#include "skills/SkillData.h"

#include <algorithm>
#include <cctype>

#include "core/DataManager.h"
#include "core/RemoteKey.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

std::string_view SkillTypeName(SkillType type) {
    switch (type) {
        case SkillType::Vehicle:
            return "Vehicle";
        case SkillType::Cheerleader:
            return "Cheerleader";
        case SkillType::NewWorker:
            return "NewWorker";
        case SkillType::Income:
            return "Income";
        case SkillType::Discount:
            return "Discount";
    }
    // Reached by a number outside the enum, which a cast from remote data can produce.
    return "Unknown";
}

std::optional<SkillType> ParseSkillType(std::string_view name) {
    for (SkillType type : ALL_SKILL_TYPES) {
        const std::string_view known = SkillTypeName(type);
        // The sizes are compared first because std::equal reads as many characters of the name as
        // the known one has. Case is ignored, so "vehicle" and "VEHICLE" both give Vehicle.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                // The cast matters: tolower is undefined for a negative char.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return type;
    }
    return std::nullopt;
}

std::string_view SkillOfferSystemTypeName(SkillOfferSystemType type) {
    switch (type) {
        case SkillOfferSystemType::Default:
            return "Default";
        case SkillOfferSystemType::RewardedOffer:
            return "RewardedOffer";
        case SkillOfferSystemType::TrialThenOffer:
            return "TrialThenOffer";
    }
    return "Default";
}

namespace {

// Relies on the types being numbered from 0 without gaps. A new type needs SKILL_TYPE_COUNT
// raised, or its entries are dropped.
bool ValidType(SkillType type) {
    const int value = static_cast<int>(type);
    return value >= 0 && value < SKILL_TYPE_COUNT;
}

}  // namespace

void SkillDatastore::Init() {
    _remote = DataManager::InitSerializable<SkillRemoteList>(RemoteKey::SKILL_DATA_LIST, "SKILL_DATA_LIST");
    const int offerType = static_cast<int>(_remote.SkillOfferType);
    if (offerType < 0 || offerType > 2) {
        Log::Warning("SkillDatastore: unknown SkillOfferType {}; offering freely", offerType);
        _remote.SkillOfferType = SkillOfferSystemType::Default;
    }
    std::erase_if(_remote.RemoteList, [](const SkillRemoteSerializable& entry) {
        if (ValidType(entry.Type)) return false;
        Log::Warning("SkillDatastore: an entry of unknown skill type {} is ignored",
                     static_cast<int>(entry.Type));
        return true;
    });
}

// The first entry wins if a type is listed twice. The pointer leads into the stored list, so it
// must not be kept across another Init.
const SkillRemoteSerializable* SkillDatastore::GetRemote(SkillType type) const {
    for (const SkillRemoteSerializable& entry : _remote.RemoteList)
        if (entry.Type == type) return &entry;
    return nullptr;
}

namespace {

void DropBadPairs(SkillOfferList& list) {
    std::erase_if(list.SkillOfferDataList, [](const SkillOfferData& pair) {
        // The size test has to stand first, as it guards both index reads. Types after the second
        // are neither checked nor removed.
        const bool usable =
            pair.SkillTypes.size() >= 2 && ValidType(pair.SkillTypes[0]) && ValidType(pair.SkillTypes[1]);
        if (!usable) Log::Warning("SkillOfferController: an offer pair without two known skills is ignored");
        return !usable;
    });
}

}  // namespace

SkillOfferController::SkillOfferController() {
    _remote = DataManager::InitSerializable<SkillOfferList>(RemoteKey::SKILL_OFFER_LIST, "SKILL_OFFER_LIST");
    DropBadPairs(_remote);
    if (_remote.SkillOfferDataList.empty()) {
        // An empty rotation would leave every offer unresolved.
        Log::Error("SkillOfferController: the offer rotation has no usable pair; using the default document");
        _remote = DataManager::InitSerializable<SkillOfferList>("SKILL_OFFER_LIST");
        DropBadPairs(_remote);
    }
}

SkillOfferData SkillOfferController::GetCurrentOffers() {
    const int order = GetOrderPref();
    // The position moves on with each call, even when there is no pair to return.
    SetPref(order + 1);
    if (_remote.SkillOfferDataList.empty()) return {};
    const int count = static_cast<int>(_remote.SkillOfferDataList.size());
    // Wraps the growing counter into the list: with 3 pairs, order 4 gives index 1. Adding count
    // covers a negative stored value, where −1 % 3 is −1 and the result becomes 2.
    const int index = ((order % count) + count) % count;
    return _remote.SkillOfferDataList[static_cast<std::size_t>(index)];
}

int SkillOfferController::GetOrderPref() const {
    return PlayerPrefs::GetInt(ORDER_PREF, 0);
}

void SkillOfferController::SetPref(int order) {
    PlayerPrefs::SetInt(ORDER_PREF, std::max(0, order));
}

}  // namespace heave
