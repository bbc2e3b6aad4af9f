// Every JSON record loader: the first byte picks the record, the rest is its text, as the remote
// configuration, a resource or a stored preference would give it. What a loader accepts it must write
// again as text it accepts (a save written is a save that reads).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/GameConstants.h"
#include "core/LevelData.h"
#include "core/VornProjectConfig.h"
#include "economy/IncrementalData.h"
#include "fuzz/FuzzSupport.h"
#include "levels/LevelTableSerializable.h"
#include "levels/OfferSignSerializable.h"
#include "platform/base/Json.h"
#include "race/GroupSerializable.h"
#include "race/RushBonusSerializable.h"
#include "race/SpeedCap.h"
#include "race/VehicleSerializable.h"
#include "rivals/RivalDataStore.h"
#include "rivals/RivalRemoteSerializable.h"
#include "workers/SerialList.h"
#include "workers/SquadSerializable.h"

using namespace heave;

namespace {

// Hands back a pointer to the caller's storage, or null when the text is refused, so a caller can
// test and use the record in one step. The pointer lives only as long as that storage, and after a
// refusal the storage keeps its default value.
template <class T>
const T* Load(std::string_view text, T& storage) {
    std::optional<T> record = Json::FromJson<T>(text);
    if (!record) return nullptr;
    // Written again and read back: the text a record writes must always read.
    const std::string written = Json::ToJson(*record);
    // Only acceptance is checked on the second read, not that the values match. Empty output
    // counts as a failure too.
    if (written.empty() || !Json::FromJson<T>(written)) fuzz::Broken();
    // The move comes last because the record is still needed whole for writing.
    storage = std::move(*record);
    return &storage;
}

// For records with no further calls to try: the read and write round trip in Load is the whole
// check, so its result is dropped.
template <class T>
void Plain(std::string_view text) {
    T storage;
    Load(text, storage);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The text starts after the selector byte. An input of one byte gives an empty text, which
    // still goes to the loader. The view carries its own length, as the input has no terminating
    // zero.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder maps each byte value to a loader, so no input is wasted: byte 49 gives 49 % 16
    // = 1, the incremental data.
    switch (data[0] % 16) {
        case 0: {
            LevelTableSerializable table;
            if (const LevelTableSerializable* read = Load(text, table)) {
                // The results here are dropped on purpose: these calls only have to survive
                // whatever values an accepted table holds.
                static_cast<void>(read->Problem());
                for (const LevelTableRowSerializable& row : read->rows) {
                    static_cast<void>(ParseSegmentRewards(row.newSegmentRewards));
                    static_cast<void>(row.GetNextCarThreshold());
                    // Looks up levels taken from the row itself, so the search runs on values that
                    // are present in its list.
                    for (const PlayerLineSerializable& player : row.playerLine)
                        static_cast<void>(row.FindPlayer(player.playerLevel));
                }
            }
            break;
        }
        case 1: {
            IncrementalDataList list;
            if (const IncrementalDataList* read = Load(text, list))
                for (const IncrementalData& record : read->incrementalDataList) {
                    static_cast<void>(record.GetDataType());
                    static_cast<void>(record.GetSlope());
                    // Asks five steps past what SafeTimes reports, to run the calculation beyond
                    // that count as well.
                    static_cast<void>(record.GetLimitlessValue(record.SafeTimes() + 5));
                }
            break;
        }
        case 2: {
            RivalRemoteSerializable rivals;
            if (const RivalRemoteSerializable* read = Load(text, rivals)) {
                RivalDataStore store(*read);
                // Levels -1 to 3 are asked for whatever the document holds, so the lookup meets a
                // negative level and also levels that a short or empty list has no entry for.
                for (int level = -1; level < 4; ++level)
                    static_cast<void>(store.GetAiSerializableAsLevel(level));
            }
            break;
        }
        case 3:
            Plain<SerialList>(text);
            break;
        case 4:
            Plain<RushBonusSerializable>(text);
            break;
        case 5:
            Plain<SpeedCap>(text);
            break;
        case 6:
            Plain<OfferSignSerializable>(text);
            break;
        case 7:
            Plain<SquadSerializable>(text);
            break;
        case 8:
            Plain<LevelDataList>(text);
            break;
        case 9:
            Plain<VehicleSerializable>(text);
            break;
        case 10:
            Plain<DynamicWeightSerializable>(text);
            break;
        case 11:
            Plain<GroupSerializable>(text);
            break;
        case 12:
            Plain<SegmentChangeData>(text);
            break;
        case 13:
            Plain<AdSettings>(text);
            break;
        case 14:
            Plain<VornProjectConfig>(text);
            break;
        // Reached by remainder 15 alone, since 0 to 14 have cases of their own. A new loader needs
        // a larger divisor as well as a case.
        default:
            Plain<ConnectionSerializable>(text);
            break;
    }
    return 0;
}
