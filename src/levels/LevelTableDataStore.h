#pragma once
// Loads the level table once: the remote DEFAULT_LEVEL document when there is one, else the default
// document among the resources. Read-only afterwards.

#include "levels/LevelTableSerializable.h"

namespace heave {

class LevelTableDataStore {
public:
    /// A remote table that parses but cannot drive the game (see LevelTableSerializable::Problem) logs one
    /// error and the default document is used instead.
    LevelTableDataStore();

    LevelTableSerializable Remote;
};

}  // namespace heave
