// The documents the game ships among its resources: each default document of a JSON remote key, and each
// data asset, is there and reads as its record without a line of error.

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "economy/IncrementalData.h"
#include "levels/LevelTableSerializable.h"
#include "levels/OfferSignSerializable.h"
#include "offers/OfferData.h"
#include "platform/store/Resources.h"
#include "race/RushBonusSerializable.h"
#include "race/SpeedCap.h"
#include "race/VehicleSO.h"
#include "race/VehicleSerializable.h"
#include "rivals/RivalRemoteSerializable.h"
#include "skills/AwayEarnings.h"
#include "support/GameTestSupport.h"
#include "workers/SerialList.h"

namespace heave {
namespace {

// The reader is a std::function, so documents of different record types share one parameter type
// and can stand in one list.
struct ShippedDocument {
    std::string name;
    std::function<void()> read;  // reads the document as its record
};

// GoogleTest finds this by argument-dependent lookup when it names a parameter. Without it the
// output would show the raw bytes of the struct.
void PrintTo(const ShippedDocument& document, std::ostream* out) {
    *out << document.name;
}

template <class T>
ShippedDocument Document(std::string name) {
    // The lambda keeps its own copy of the name and reads nothing yet. The list is built before
    // any SetUp has run, so the reading has to wait for the test body.
    return {name, [name] { DataManager::InitSerializable<T>(name); }};
}

class ShippedDocumentsTest : public ::testing::TestWithParam<ShippedDocument> {
protected:
    // Runs before each parameter's body, so both the presence check and the reader look under this
    // root.
    void SetUp() override { Resources::SetRoot(HEAVE_SOURCE_RESOURCES); }
};

TEST_P(ShippedDocumentsTest, IsThereAndReadsAsItsRecord) {
    const ShippedDocument& document = GetParam();
    // Stops here when the document is absent, so a missing file is reported as missing and not as
    // a failed read.
    ASSERT_TRUE(Resources::LoadText(document.name)) << document.name << " is missing";
    // Must exist before the read to catch what it logs. The result of the read is dropped, so the
    // log alone decides, and comparing with an empty list prints the offending lines on failure.
    support::LogCapture log;
    document.read();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Resources, ShippedDocumentsTest,
                         ::testing::Values(Document<IncrementalDataList>("INCREMENTAL_DATAS"),
                                           Document<SerialList>("PLAYER_DATAS"),
                                           Document<RushBonusSerializable>("RUSH_BONUS"),
                                           Document<SpeedCap>("SPEED_CAP"),
                                           Document<LevelTableSerializable>("DEFAULT_LEVEL"),
                                           Document<OfferSignSerializable>("OFFER_SIGN_DATA"),
                                           Document<DynamicWeightSerializable>("DYNAMIC_WEIGHT_DATAS"),
                                           Document<RivalRemoteSerializable>("RIVAL_AI_DATA"),
                                           Document<AwayEarningsSettings>("AWAY_EARNINGS"),
                                           Document<RemoteOfferConfig>("OFFER_DATA_JSON"),
                                           Document<VehicleSO>(VehicleSO::RESOURCE)),
                         [](const ::testing::TestParamInfo<ShippedDocument>& info) {
                             // A parameter's test name may hold only letters, digits and
                             // underscores, so "a.json" would become "a_json". Two names that map
                             // to the same text would clash.
                             std::string name;
                             // The cast matters because isalnum is undefined for a negative char.
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace heave
