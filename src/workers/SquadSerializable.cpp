/*
 * Fills a rival squad by repeated weighted draws: each round counts the entries that still fit the
 * power left, picks one among them and adds its level. The draw reads the stored copy of the line,
 * so the copy must be made before the loop.
 */
#include "workers/SquadSerializable.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace heave {

void SquadSerializable::SetCharactersByTotalPower(const std::vector<PlayerLineSerializable>& line,
                                                  float power) {
    Characters.clear();
    // A level table row always has a line; a malformed one must not take the game down.
    if (line.empty()) {
        Log::Error("[SquadSerializable] Empty player line; the squad stays empty");
        return;
    }
    const float minPower = line[0].playerPower;
    const float target = std::max(power, minPower);
    _squadData = line;
    float total = 0;
    // With powers 1, 2, 4 and target 5, all three fit; drawing 4 leaves 1, so only the first fits
    // next and the total reaches 5.
    for (int i = 0; i < _limitCount; ++i) {
        const float remaining = target - total;
        const int maxOrder = static_cast<int>(std::count_if(
            line.begin(), line.end(),
            [remaining](const PlayerLineSerializable& p) { return p.playerPower <= remaining; }));
        if (maxOrder == 0) {
            Log::Error("[SquadSerializable] Not found player with power {}", remaining);
        } else {
            const PlayerLineSerializable& picked = _squadData[GetRandomWeight(maxOrder)];
            Characters.push_back(picked.playerLevel);
            total += picked.playerPower;
        }
        // A gap smaller than the weakest entry can't be filled by anyone.
        if (std::fabs(total - target) < minPower) break;
    }
    Log::Info("[SquadSerializable] Rival power{}", total);
}

int SquadSerializable::GetRandomWeight(int maxOrder) const {
    maxOrder = std::min(maxOrder, static_cast<int>(_squadData.size()));
    if (maxOrder <= 0) return 0;
    float sum = 0;
    for (int i = 0; i < maxOrder; ++i) sum += _squadData[i].playerPower;
    float r = Random::Range(0.0f, sum);
    // With powers 1, 2, 4 and r = 5, subtracting 1 and 2 leaves 2, which is below 4: index 2.
    for (int i = 0; i < maxOrder; ++i) {
        if (r < _squadData[i].playerPower) return i;
        r -= _squadData[i].playerPower;
    }
    return 0;
}

}  // namespace heave
