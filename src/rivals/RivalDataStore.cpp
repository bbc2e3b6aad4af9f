#include "rivals/RivalDataStore.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/DataManager.h"
#include "core/RemoteKey.h"
#include "platform/base/Log.h"

namespace heave {
namespace {

bool HasAction(const RivalAISerializable& record, RivalAIAction action) {
    return std::any_of(record.MoveList.begin(), record.MoveList.end(),
                       [action](const RivalMoveSerializable& move) { return move.action == action; });
}

// The remote document, else the default one; a remote document without AI records cannot drive any rival,
// so the default document's records are used instead.
// A negative multiplier gives a rival negative power: the AI level whose record holds one, or 0.
std::optional<int> NegativeNormalizer(const RivalRemoteSerializable& document) {
    for (const RivalAISerializable& record : document.rivalAISerializableList.RivalAISerializables)
        if (record.squadNormalizer < 0) return record.aILevel;
    return std::nullopt;
}

RivalRemoteSerializable LoadDocument() {
    RivalRemoteSerializable remote =
        DataManager::InitSerializable<RivalRemoteSerializable>(RemoteKey::RIVAL_AI_DATA, "");
    const std::string name = DataManager::KeyToFileName(RemoteKey::RIVAL_AI_DATA);
    const std::optional<int> negative = NegativeNormalizer(remote);
    if (!remote.rivalAISerializableList.RivalAISerializables.empty() && !negative) return remote;
    if (negative)
        Log::Error(
            "RivalDataStore: AI level {} has a negative squadNormalizer; using the default document {}",
            *negative, name);
    else
        Log::Warning("RivalDataStore: the AI document has no AI records; using the default document {}",
                     name);
    RivalRemoteSerializable fallback = DataManager::InitSerializable<RivalRemoteSerializable>(name);
    if (const std::optional<int> again = NegativeNormalizer(fallback)) {
        Log::Error(
            "RivalDataStore: AI level {} of the default document has a negative squadNormalizer; it "
            "reads as 0",
            *again);
        for (RivalAISerializable& record : fallback.rivalAISerializableList.RivalAISerializables)
            if (record.squadNormalizer < 0) record.squadNormalizer = 0;
    }
    return fallback;
}

}  // namespace

RivalDataStore::RivalDataStore() : RivalDataStore(LoadDocument()) {}

RivalDataStore::RivalDataStore(RivalRemoteSerializable remote) : Remote(std::move(remote)) {
    BuildDefaultMoves();
}

void RivalDataStore::BuildDefaultMoves() {
    // A move distance of 0 never fires, not even by time: a document without these values would leave
    // every race without an end once the rival's decisions run.
    float lose = Remote.defaultLose;
    if (lose == 0) {
        Log::Warning("RivalDataStore: defaultLose is 0, so the lose move could never fire; using {}",
                     FALLBACK_LOSE);
        lose = FALLBACK_LOSE;
    }
    float win = Remote.defaultWin;
    if (win == 0) {
        Log::Warning("RivalDataStore: defaultWin is 0, so the win move could never fire; using {}",
                     FALLBACK_WIN);
        win = FALLBACK_WIN;
    }
    _loseMove = RivalMoveSerializable{lose, RivalAIAction::Lose, Remote.defaultTime};
    _winMove = RivalMoveSerializable{win, RivalAIAction::Win, 0};
}

RivalAISerializable& RivalDataStore::GetAiSerializableAsLevel(int level) {
    std::vector<RivalAISerializable>& records = Remote.rivalAISerializableList.RivalAISerializables;
    RivalAISerializable* record = nullptr;
    const auto found = std::find_if(records.begin(), records.end(),
                                    [level](const RivalAISerializable& r) { return r.aILevel == level; });
    if (found != records.end()) {
        record = &*found;
    } else if (!records.empty()) {
        Log::Warning("RivalDataStore: no AI record for level {}; using the first record (level {})", level,
                     records.front().aILevel);
        record = &records.front();
    } else {
        Log::Warning("RivalDataStore: the AI document has no records; using a built-in record for level {}",
                     level);
        _fallbackRecord.aILevel = level;
        record = &_fallbackRecord;
    }
    Complete(*record);
    return *record;
}

// Appending only when missing makes this idempotent, so repeated calls never grow a list.
void RivalDataStore::Complete(RivalAISerializable& record) const {
    if (!HasAction(record, RivalAIAction::Win)) record.MoveList.push_back(_winMove);
    if (!HasAction(record, RivalAIAction::Lose)) record.MoveList.push_back(_loseMove);
}

}  // namespace heave
