#pragma once
// What the workers read from the level table: the current car segment and the power of each worker
// level in a segment. The level table manager implements it; the workers find it in the scene, so the
// dependency runs from the level table to the workers and not back.

#include <optional>
#include <vector>

#include "platform/scene/Scene.h"
#include "workers/PlayerLineSerializable.h"

namespace heave {

class IPlayerPowerTable {
public:
    virtual ~IPlayerPowerTable() = default;

    /// The current car segment, 1-based.
    virtual int GetCarSegmentLevel() const = 0;
    /// The power of `playerLevel` in `carSegment`'s player line; `exist` false (and 0) when the segment
    /// has no row or the line no such level.
    virtual float GetPlayerPower(int carSegment, int playerLevel, bool& exist) const = 0;
    /// The same in the current segment, except that a level missing from the line gives the power of the
    /// line's boundary entry (the first when `playerLevel` is below the last entry's level, else the last),
    /// with `exist` false.
    virtual float GetPlayerPower(int playerLevel, bool& exist) const = 0;
    /// The current segment's player line, ascending; empty when the segment has no row.
    virtual std::vector<PlayerLineSerializable> GetCurrentPlayerLine() const = 0;
    /// The first entry of the current line (the league's entry level); nullopt without a row.
    virtual std::optional<PlayerLineSerializable> GetCurrentPlayer() const = 0;

    /// The table of `scene`, or null when it has none.
    static IPlayerPowerTable* Find(const Scene* scene) {
        return scene ? scene->FindObjectOfType<IPlayerPowerTable>() : nullptr;
    }
};

}  // namespace heave
