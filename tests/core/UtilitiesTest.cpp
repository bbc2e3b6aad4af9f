/*
 * Checks the shared helpers: rounding and range arithmetic, random picks, CSV parsing, sprite
 * lookup, singleton data assets, ad settings, level timing and the rotator. Arithmetic is compared
 * against tables, while the time-based tests build a Scene and advance it by hand. The resource
 * root and the loaded singletons are process-wide, so tests that use them reset them. LogCapture
 * listens to the log for its lifetime and lets a test demand a line, count lines or rule a text
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "core/CSVReader.h"
#include "core/Extensions.h"
#include "core/GameConstants.h"
#include "core/LevelData.h"
#include "core/MathExtensions.h"
#include "core/Rotator.h"
#include "core/SingletonAsset.h"
#include "core/SpriteStoreSO.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        // The callback captures this, so the object must not be copied or moved, and the
        // destructor has to unsubscribe it.
        m_connection = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType t) {
            Lines.push_back({m, t});
        });
    }
    ~LogCapture() { Log::MessageReceived.Remove(m_connection); }
    bool Has(LogType type, const std::string& part) const {
        for (const auto& [text, t] : Lines)
            if (t == type && text.find(part) != std::string::npos) return true;
        return false;
    }
    // Looks at lines of any type, which suits checks that a text was not logged at all.
    bool Mentions(const std::string& part) const {
        for (const auto& line : Lines)
            if (line.first.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<std::string, LogType>> Lines;

private:
    Connection m_connection;
};

// ---- math helpers ----

TEST(MathExtensionsTest, RoundGoesToTheNearestMultipleWithTiesToEven) {
    struct Case {
        double value;
        float interval;
        double expected;
    };
    // Ties are decided on the quotient, not the value: 12.5 / 5 = 2.5 goes to the even 2 and gives
    // 10, while 17.5 / 5 = 3.5 goes to 4 and gives 20. Likewise 0.75 / 0.5 = 1.5 gives 2 × 0.5 =
    // 1.
    const Case cases[] = {
        {0.5, 1, 0}, {1.5, 1, 2},   {2.5, 1, 2},   {-2.5, 1, -2},   {7, 5, 5},
        {8, 5, 10},  {12.5, 5, 10}, {17.5, 5, 20}, {0.25, 0.5f, 0}, {0.75, 0.5f, 1},
        {2.4, 1, 2}, {-2.6, 1, -3}, {3.0, 0, 3.0},  // no interval: nothing to round to
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MathExtensions::Round(c.value, c.interval), c.expected)
            << c.value << " by " << c.interval;
        EXPECT_FLOAT_EQ(MathExtensions::Round(static_cast<float>(c.value), c.interval),
                        static_cast<float>(c.expected))
            << c.value << " by " << c.interval << " (float)";
    }
}

TEST(MathExtensionsTest, ApproximatelyIsRelativeToTheLargerMagnitude) {
    EXPECT_TRUE(MathExtensions::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(MathExtensions::Approximately(1.0f, 1.00001f));
    // The tolerance grows with the values: a gap of 0.5 passes at one million, where near 1 a gap
    // of 0.00001 is already too much.
    EXPECT_TRUE(MathExtensions::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(MathExtensions::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(MathExtensions::Approximately(0.0f, 0.0f));
    // A purely relative test would refuse any nonzero value against zero, so a tiny absolute
    // tolerance must remain: the smallest denormal passes, 1e-30 does not.
    EXPECT_TRUE(MathExtensions::Approximately(0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(MathExtensions::Approximately(0.0f, 1e-30f));
}

TEST(MathExtensionsTest, ClampsKeepTheirDirection) {
    EXPECT_EQ(MathExtensions::ClampMax(7, 5), 5);
    EXPECT_EQ(MathExtensions::ClampMax(3, 5), 3);
    EXPECT_EQ(MathExtensions::ClampMin(3, 5), 5);
    EXPECT_FLOAT_EQ(MathExtensions::ClampMin(7.5f, 5.0f), 7.5f);
    EXPECT_FLOAT_EQ(MathExtensions::Clamp01(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(MathExtensions::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(MathExtensions::Clamp(11, 0, 10), 10);
    EXPECT_FLOAT_EQ(MathExtensions::Clamp(-1.0f, 0.0f, 10.0f), 0.0f);
}

TEST(MathExtensionsTest, IntegerMapMovesOnlyByWholeSpans) {
    struct Case {
        int v, a, b, c, d, expected;
    };
    // The division is cut to a whole number before multiplying: 25 over a span of 10 gives 2, then
    // 2 × 100 = 200, not 250. In the last row both differences exceed an int, 4294967295 and
    // 2147483648, so they need a wider type; their quotient is cut to 1.
    const Case cases[] = {
        {5, 0, 10, 0, 100, 0},     // 5 / 10 is 0 in integer division
        {10, 0, 10, 0, 100, 100},  //
        {25, 0, 10, 0, 100, 200},  // not clamped
        {5, 3, 3, 7, 100, 7},      // an empty span maps everything onto c
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 0, 1, 1},  // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathExtensions::Map(c.v, c.a, c.b, c.c, c.d), c.expected)
            << c.v << " in [" << c.a << ", " << c.b << "]";
    EXPECT_FLOAT_EQ(MathExtensions::Map(5.0f, 0.0f, 10.0f, 0.0f, 100.0f), 50.0f);
    // A reversed output range works without clamping: 20 / 10 = 2, and 100 + 2 × (0 - 100) = -100.
    EXPECT_FLOAT_EQ(MathExtensions::Map(20.0f, 0.0f, 10.0f, 100.0f, 0.0f), -100.0f);
}

TEST(MathExtensionsTest, StepIsStrictlyGreater) {
    EXPECT_EQ(MathExtensions::Step(1.0f, 1.0f), 0.0f);
    EXPECT_EQ(MathExtensions::Step(1.01f, 1.0f), 1.0f);
}

// ---- random element ----

TEST(ExtensionsTest, GetRandomDrawsEveryElementAndNothingElse) {
    // A fixed seed makes the 200 draws repeatable, and comparing whole sets catches both an
    // unreachable element and a foreign one.
    Random::InitState(7);
    const std::vector<int> list = {4, 8, 15};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(Extensions::GetRandom(list));
    EXPECT_EQ(seen, (std::set<int>{4, 8, 15}));

    LogCapture log;
    EXPECT_EQ(Extensions::GetRandom(std::vector<std::string>{}), "");
    EXPECT_TRUE(log.Has(LogType::Error, "empty"));
}

// ---- CSV ----

TEST(CSVReaderTest, ReadsTypedCellsUnderTheirColumns) {
    // The text mixes four line endings, \r\n, \n\r, \n and \r, and none of the pairs may yield an
    // extra row. Four data lines go in and three rows come out.
    const auto rows = CSVReader::Read(
        "\"name\",count,ratio,note\r\n"
        "\"Rope, long\",3,1.5,\"say \\\"hi\\\"\"\n\r"
        "Car,+7,2e1,12abc\n"
        ",9,9,skipped because the first cell is empty\r"
        "Wheel,99999999999,nan, 4 \n");
    ASSERT_EQ(rows.size(), 3u);
    // std::get throws when the cell holds another type, so these lines check the chosen type as
    // well as the value.
    EXPECT_EQ(std::get<std::string>(rows[0].at("name")), "Rope, long") << "a quoted comma does not split";
    EXPECT_EQ(std::get<int>(rows[0].at("count")), 3);
    EXPECT_FLOAT_EQ(std::get<float>(rows[0].at("ratio")), 1.5f);
    // The cell ends in an escaped quote followed by the closing one. Both are trimmed from the
    // end, then the backslashes are removed, which is why the quote after hi is gone.
    EXPECT_EQ(std::get<std::string>(rows[0].at("note")), "say \"hi") << "outer quotes and backslashes go";
    EXPECT_EQ(std::get<int>(rows[1].at("count")), 7);
    EXPECT_FLOAT_EQ(std::get<float>(rows[1].at("ratio")), 20.0f);
    EXPECT_EQ(std::get<std::string>(rows[1].at("note")), "12abc") << "a number must fill the cell";
    EXPECT_FLOAT_EQ(std::get<float>(rows[2].at("count")), 99999999999.0f) << "too big for an int";
    // The C library's number parsing accepts "nan", but here it must stay text.
    EXPECT_EQ(std::get<std::string>(rows[2].at("ratio")), "nan");
    EXPECT_EQ(std::get<int>(rows[2].at("note")), 4);
}

TEST(CSVReaderTest, ShortTablesAndRowsGiveWhatTheyHave) {
    EXPECT_TRUE(CSVReader::Read("").empty());
    EXPECT_TRUE(CSVReader::Read("a,b,c").empty()) << "a header alone has no rows";
    const auto rows = CSVReader::Read("a,b,c\n1\n1,2,3,4");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 1u) << "only the columns the line has";
    EXPECT_EQ(rows[1].size(), 3u) << "cells beyond the header are dropped";
}

// ---- sprite store and singleton assets ----

TEST(SpriteStoreTest, FindsExactKeysAndFallsBackToTheDefault) {
    // An earlier test may have loaded the store already, so it is dropped to force a fresh load.
    SpriteStoreSO::ResetInstance();
    const SpriteStoreSO& store = SpriteStoreSO::Instance();
    EXPECT_EQ(store.GetSprite("Car_3"), "car_03");
    EXPECT_EQ(store.GetSprite("Car_24"), "car_24");
    EXPECT_EQ(store.GetSprite("Character_30"), "character_30");
    EXPECT_EQ(store.GetSprite("Car_25"), "missing");
    EXPECT_EQ(store.GetSprite("car_3"), "missing") << "keys match exactly";
    EXPECT_EQ(&SpriteStoreSO::Instance(), &store) << "loaded once";

    SpriteStoreSO local;
    local.DefaultSprite = "none";
    // The repeated key shows that the first entry wins and a later one does not replace it.
    local.Sprites = {{"Skill_1", "first"}, {"Skill_1", "second"}};
    local.Editor_AddSprite({"extra"});
    EXPECT_EQ(local.GetSprite("Skill_1"), "first");
    EXPECT_EQ(local.GetSprite(""), "extra") << "design-tool entries have no key";
    SpriteStoreSO::ResetInstance();
}

struct ProbeAsset : SingletonAsset<ProbeAsset> {
    int Value = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ProbeAsset, Value)

// A resources folder of its own for each test, put back to the automatic lookup afterwards.
class SingletonAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep simultaneous runs from sharing a folder.
        m_root = std::filesystem::temp_directory_path() /
                 ("heave_singleton_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "singletons");
        Resources::SetRoot(m_root);
        ProbeAsset::ResetInstance();
    }
    void TearDown() override {
        ProbeAsset::ResetInstance();
        Resources::SetRoot({});
        std::filesystem::remove_all(m_root);
    }
    void Write(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller goes on. Writing to an existing name replaces its content.
        std::ofstream(m_root / "singletons" / file) << text;
    }
    std::filesystem::path m_root;
};

TEST_F(SingletonAssetTest, NoAssetIsAThrownError) {
    // Starting with the type's name is not enough. ProbeAsset_b.json counts as an asset in the
    // next test, but a name running on without the underscore does not, nor does another
    // extension.
    Write("ProbeAssetExtra.json", R"({"Value": 1})");  // another asset's name
    Write("ProbeAsset.txt", R"({"Value": 1})");
    try {
        ProbeAsset::Instance();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No instance of the singleton data asset ProbeAsset"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SingletonAssetTest, SeveralAssetsLogAnErrorAndTheFirstInFileOrderWins) {
    // The files are written in reverse, so creation order cannot explain the result.
    // ProbeAsset.json comes first because '.' sorts before '_'.
    Write("ProbeAsset_b.json", R"({"Value": 2})");
    Write("ProbeAsset.json", R"({"Value": 1})");
    LogCapture log;
    EXPECT_EQ(ProbeAsset::Instance().Value, 1);
    EXPECT_TRUE(log.Has(LogType::Error, "Several instances of the singleton data asset ProbeAsset"));
    Write("ProbeAsset.json", R"({"Value": 5})");
    EXPECT_EQ(ProbeAsset::Instance().Value, 1) << "cached until reset";
}

TEST_F(SingletonAssetTest, AnAssetThatDoesNotParseIsPassedOver) {
    // The file is valid JSON with a member of the wrong type. It is reported by path and not
    // counted, so the remaining file is no duplicate.
    Write("ProbeAsset.json", R"({"Value": "one"})");
    Write("ProbeAsset_2.json", R"({"Value": 2})");
    LogCapture log;
    EXPECT_EQ(ProbeAsset::Instance().Value, 2);
    EXPECT_TRUE(log.Has(LogType::Error, "singletons/ProbeAsset.json"));
    EXPECT_FALSE(log.Has(LogType::Error, "Several instances"));
}

// ---- constants ----

TEST(GameConstantsTest, CredentialsForKnownFormatsAndAnErrorForOthers) {
    EXPECT_EQ(GameConstants::GetCredential(GameConstants::AdType::Rewarded), std::vector<std::string>{""});
    LogCapture log;
    EXPECT_TRUE(GameConstants::GetCredential(static_cast<GameConstants::AdType>(7)).empty());
    EXPECT_TRUE(log.Has(LogType::Error, "adType"));
}

TEST(GameConstantsTest, AdSettingsComeFromTheResourceAndNeverReachTheLog) {
    const AdSettings read = GameConstants::AdSettingsFromText(
        R"({"Android": {"MediationAppKey": "droidkey", "NetworkAppKeys": {"net": "n1"}}, "IPhone": {}})");
    EXPECT_EQ(read.Android.MediationAppKey, "droidkey");
    EXPECT_EQ(read.Android.NetworkAppKeys.at("net"), "n1");
    EXPECT_EQ(read.IPhone.MediationAppKey, "");

    LogCapture log;
    EXPECT_EQ(GameConstants::AdSettingsFromText(std::nullopt).Android.MediationAppKey, "");
    EXPECT_EQ(GameConstants::AdSettingsFromText(R"({"Android": {"MediationAppKey": "s3cr3tk3y)")
                  .Android.MediationAppKey,
              "");
    EXPECT_EQ(GameConstants::AdSettingsFromText(R"({"Android": {"MediationAppKey": ["s3cr3tk3y"]}})")
                  .Android.MediationAppKey,
              "");
    // An absent text, a truncated one and a key of the wrong type each log one line, and the two
    // successful checks above wrote none of them.
    EXPECT_EQ(log.Lines.size(), 3u);
    EXPECT_FALSE(log.Mentions("s3cr3tk3y"));
    const std::string shipped = GameConstants::GetMediationAppKey();
    // Comparing only the length keeps the key itself out of a failure message.
    EXPECT_EQ(shipped.size(), 9u) << "the shipped settings hold the house network's nine-character key";
    EXPECT_FALSE(GameConstants::GetAdPlatformName().empty());
}

// ---- level timing records ----

TEST(LevelDataTest, CompletedRecordsTheScaledTimeSinceTheStart) {
    Scene scene;
    scene.GetClock().EpochAtStart = 86400.0 * 20000 - 1.0;  // one second before midnight
    // The start time is taken when the record is constructed, so the clock must be set first and
    // the time to be measured run afterwards.
    LevelData started;
    started.level = 12;
    scene.RunSeconds(3.0);
    LevelData done = LevelData::Completed(started);
    EXPECT_EQ(done.level, 12);
    EXPECT_NEAR(done.levelCompleteTime, 3.0, 0.02) << "a level across midnight still takes its time";

    scene.GetClock().TimeScale = 2.0f;
    const LevelData next;
    // Sixty frames make one real second, which counts as two at a time scale of 2. The tolerance
    // allows for about one frame.
    scene.RunFrames(60);
    EXPECT_NEAR(LevelData::Completed(next).levelCompleteTime, 2.0, 0.02);
}

TEST(LevelDataTest, ListKeepsItsFieldNames) {
    Scene scene;
    LevelDataList list;
    list.LevelDatas.emplace_back();
    list.LevelDatas[0].level = 3;
    list.LevelDatas[0].levelCompleteTime = 41.5;
    list.SegmentChanges.push_back({2, 3});
    // Reading the text as plain JSON pins the stored field names; a round trip alone would still
    // pass after a rename on both sides.
    const nlohmann::json stored = nlohmann::json::parse(Json::ToJson(list));
    EXPECT_EQ(stored["LevelDatas"][0]["level"], 3);
    EXPECT_EQ(stored["LevelDatas"][0]["levelCompleteTime"], 41.5);
    EXPECT_EQ(stored["SegmentChanges"][0]["segment"], 2);
    const auto back = Json::FromJson<LevelDataList>(stored.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SegmentChanges[0].level, 3);
}

// ---- rotator ----

TEST(RotatorTest, TurnsByItsSpeedEveryPhysicsStepAboutItsAxis) {
    Scene scene;
    scene.GetClock().FixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
    GameObject* wheel = scene.CreateObject("Wheel");
    auto* rotator = wheel->AddComponent<Rotator>();
    rotator->Configure(nlohmann::json{{"rotateSpeed", 10}, {"rotateWay", {0, 1, 0}}});
    scene.Step();
    const Quaternion before = wheel->GetTransform().LocalRotation();
    scene.Step();
    // The speed is in degrees per physics step and is not multiplied by the step's length: 10
    // turns the wheel by 10 degrees.
    EXPECT_NEAR(Quaternion::Angle(before, wheel->GetTransform().LocalRotation()), 10.0f, 0.01f);
    const Vector3 up = wheel->GetTransform().Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "turning about the up axis keeps it";

    rotator->SetSPeed(-4);
    const Quaternion again = wheel->GetTransform().LocalRotation();
    scene.Step();
    // The angle between two rotations has no sign, so a speed of -4 measures as 4.
    EXPECT_NEAR(Quaternion::Angle(again, wheel->GetTransform().LocalRotation()), 4.0f, 0.01f);
}

TEST(RotatorTest, BadSettingsKeepTheDefaults) {
    Scene scene;
    auto* rotator = scene.CreateObject("Wheel")->AddComponent<Rotator>();
    LogCapture log;
    // The speed is text and the axis has two components instead of three. Each is rejected
    // separately with its own log line.
    rotator->Configure(nlohmann::json{{"rotateSpeed", "fast"}, {"rotateWay", {0, 1}}});
    EXPECT_EQ(rotator->GetSpeed(), 5.0f);
    EXPECT_EQ(rotator->GetRotateWay(), Vector3::Right());
    EXPECT_EQ(log.Lines.size(), 2u);
}

}  // namespace
}  // namespace heave
