#pragma once
// Holds the rival AI document and hands out one AI level's record, completed with a way to win and a
// way to lose. Loaded once (remote RIVAL_AI_DATA, read versioned, else the default document) and owned
// by the rival manager.

#include "rivals/RivalRemoteSerializable.h"

namespace heave {

class RivalDataStore {
public:
    /// Used for a document whose win or lose distance is 0, which would make that move never fire.
    static constexpr float FALLBACK_WIN = 8;
    static constexpr float FALLBACK_LOSE = -10;

    /// Loads the document through the data manager.
    RivalDataStore();
    /// Uses `remote` as the document (tests and tools).
    explicit RivalDataStore(RivalRemoteSerializable remote);

    RivalRemoteSerializable Remote;

    /// The first record whose aILevel is `level`, else the first record of the list (a document without
    /// any record gets one built-in record). Completed in place on first use: a win move is appended when
    /// its list has none, then a lose move when it has none. The reference stays valid for the store's
    /// life.
    RivalAISerializable& GetAiSerializableAsLevel(int level);

    const RivalMoveSerializable& GetWinMove() const { return _winMove; }
    const RivalMoveSerializable& GetLoseMove() const { return _loseMove; }

private:
    void BuildDefaultMoves();
    void Complete(RivalAISerializable& record) const;

    RivalMoveSerializable _loseMove;
    RivalMoveSerializable _winMove;
    /// Record used when the document has none at all.
    RivalAISerializable _fallbackRecord;
};

}  // namespace heave
