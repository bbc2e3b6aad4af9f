#include "leaderboard/NameGenerator.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Extensions.h"
#include "platform/base/Random.h"

namespace heave {
namespace {

std::uint64_t s_orders = 0;

// Handles as players pick them: plain names, tags in mixed case with digits, letters spaced out, names
// decorated with dashes or x's, and a few jokes. Each fits a leaderboard cell.
const char* const NAMES[NameGenerator::NAME_COUNT] = {
    "Marta",       "Oskar",       "Lina",         "Theo",        "Priya",      "Jonas",      "Ruth",
    "Kwame",       "Yusuf",       "Ines",         "Hamza",       "xXRopeXx",   "TugLord99",  "P u l l e r",
    "-=Gr1p=-",    "StrongArm",   "N1ghtHauler",  "xX_Tow_Xx",   "B1gW1nch",   "RoPeRuNnEr", "K n o t",
    "-Brakeless-", "LugNut42",    "SirPullsALot", "NotACrane",   "GrandmaTug", "xxHaulxx",   "2Slow4U",
    "MrNoodleArm", "CouchPotato", "Big Bertha",   "TorqueQueen", "W e n d y",  "ZeroGrip",   "Dad_Strength",
    "Tug-o-Matic", "SnailMail",   "iPullTrucks",  "x_Mira_x",    "OneMoreTap",
};

}  // namespace

const std::vector<std::string>& NameGenerator::FullNameList() {
    static const std::vector<std::string> names(std::begin(NAMES), std::end(NAMES));
    return names;
}

std::string NameGenerator::GetRandomName() {
    return Extensions::GetRandom(FullNameList());
}

// Sorted by a random key per entry, ties broken by a second and a third key drawn with it, and in the
// end by the list's own order, so that the result is the same with any sort.
std::vector<std::string> NameGenerator::GetRandomNameList() {
    const std::vector<std::string>& names = FullNameList();
    Random::Stream random(Random::Seed() * 0x9E3779B97F4A7C15ull + ++s_orders);
    struct Keyed {
        std::array<std::int32_t, 3> keys;
        std::size_t index;
    };
    std::vector<Keyed> keyed(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::int32_t& key : keyed[i].keys) key = static_cast<std::int32_t>(random.Next() >> 32);
        keyed[i].index = i;
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.keys != b.keys ? a.keys < b.keys : a.index < b.index;
    });
    std::vector<std::string> shuffled;
    shuffled.reserve(names.size());
    for (const Keyed& k : keyed) shuffled.push_back(names[k.index]);
    return shuffled;
}

void NameGenerator::Reset() {
    s_orders = 0;
}

}  // namespace heave
