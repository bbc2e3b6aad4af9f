// The device-quality decision from faked machine facts and a faked frame-rate sample.

#include <gtest/gtest.h>

#include "core/DeviceQualityManager.h"
#include "platform/base/QualitySettings.h"
#include "platform/base/SystemInfo.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// One faked machine and the decision it must lead to. The memory and battery facts go in through
// SystemInfo and the frame time through the scene clock; the rest is what the manager must answer.
struct QualityCase {
    const char* Name;
    int MemoryMb;
    BatteryStatus Battery;
    // A fraction from 0 to 1; the case with an unknown battery passes -1 instead.
    float BatteryLevel;
    double FrameSeconds;  // what the window measures for every frame
    QualityType Expected;
    // Compared with Reason(), so it names the check that settled the quality: "memory", "battery"
    // or "fps".
    const char* Why;
};

class DeviceQualityManagerTest : public ::testing::TestWithParam<QualityCase> {
protected:
    void SetUp() override { support::UseFreshPrefsAndConfig(); }
    void TearDown() override { support::ReleasePrefsAndConfig(); }
};

TEST_P(DeviceQualityManagerTest, PicksTheQualityTheMachineCanCarry) {
    const QualityCase& c = GetParam();
    // The facts are in place before the component exists, so the manager sees them however early
    // it reads them.
    SystemInfo::SetFacts(
        {.SystemMemoryMb = c.MemoryMb, .BatteryLevel = c.BatteryLevel, .Battery = c.Battery});
    Scene scene;
    // A fixed frame time makes the sample predictable: 1.0 / 45 stands for a steady 45 frames per
    // second.
    scene.GetClock().MeasuredFrameSeconds = c.FrameSeconds;
    auto* quality = scene.CreateObject("Quality")->AddComponent<DeviceQualityManager>();
    // Long enough for the frame-rate window to close; the cases settled by "fps" have no decision
    // before that.
    scene.RunSeconds(2);
    EXPECT_TRUE(quality->Decided());
    EXPECT_EQ(quality->Quality(), c.Expected);
    // The static getter must agree with the component, because callers without a reference to it
    // read the quality there.
    EXPECT_EQ(DeviceQualityManager::GetQualityType(), c.Expected);
    EXPECT_EQ(quality->Reason(), c.Why);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(c.Expected));
    EXPECT_EQ(QualitySettings::RenderPipeline(),
              c.Expected == QualityType::Low ? "LowQuality" : "MidQuality");
    EXPECT_EQ(QualitySettings::RenderFrameInterval(), 2) << "the default interval below High";
    EXPECT_FLOAT_EQ(QualitySettings::ParticleBudget(), c.Expected == QualityType::Low ? 0.5f : 1.0f);
}

// The first case has a charging battery and 60 frames per second, yet 3000 MB alone makes it Low.
// A discharging battery does the same to a 16384 MB machine at 60 frames per second, even at level
// 0.9. Exactly 32 frames per second is still Low, while 45 gives Medium, so 32 itself does not
// pass.
INSTANTIATE_TEST_SUITE_P(Machines, DeviceQualityManagerTest,
                         ::testing::Values(QualityCase{"LittleMemoryAtOnce", 3000, BatteryStatus::Charging,
                                                       0.8f, 1.0 / 60, QualityType::Low, "memory"},
                                           QualityCase{"FastAndCharging", 4096, BatteryStatus::Charging, 0.5f,
                                                       1.0 / 45, QualityType::Medium, "fps"},
                                           QualityCase{"OnBattery", 16384, BatteryStatus::Discharging, 0.9f,
                                                       1.0 / 60, QualityType::Low, "battery"},
                                           QualityCase{"NearlyFlatNotCharging", 16384,
                                                       BatteryStatus::NotCharging, 0.05f, 1.0 / 60,
                                                       QualityType::Low, "battery"},
                                           QualityCase{"ExactlyThirtyTwo", 8192, BatteryStatus::Unknown, -1,
                                                       1.0 / 32, QualityType::Low, "fps"},
                                           QualityCase{"SlowMachine", 8192, BatteryStatus::Full, 1, 1.0 / 20,
                                                       QualityType::Low, "fps"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DeviceQualitySettingsTest, TheSameLevelChangesNothingAndHighDrawsEveryFrame) {
    support::UseFreshPrefsAndConfig();
    Scene scene;
    auto* quality = scene.CreateObject("Quality")->AddComponent<DeviceQualityManager>();
    // An interval that neither the default of 2 nor the remote value of 1 would produce, so it
    // shows whether SetQuality touched the settings.
    QualitySettings::SetRenderFrameInterval(7);
    quality->SetQuality(QualityType::High);  // the engine's level already
    EXPECT_EQ(QualitySettings::RenderFrameInterval(), 7) << "nothing changed";
    EXPECT_EQ(QualitySettings::RenderPipeline(), "");

    // Loaded after the component was created: the interval is looked up when a level is applied,
    // not kept from creation.
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values": {"render_interval_v1.0.0": 1}})"));
    quality->Dev_SetQualityLevel(QualityType::Medium);
    EXPECT_EQ(QualitySettings::RenderFrameInterval(), 1) << "RENDER_INTERVAL 1: every frame";
    // High gives 1 as well, so here the level has changed but the interval has not.
    quality->Dev_SetQualityLevel(QualityType::High);
    EXPECT_EQ(QualitySettings::RenderFrameInterval(), 1);
    EXPECT_EQ(quality->Reason(), "debug");
    support::ReleasePrefsAndConfig();
}

}  // namespace
}  // namespace heave
