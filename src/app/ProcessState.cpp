/*
 * Returns process-wide singletons and static state to a starting point through one straight run of
 * calls, with no branch or early exit; the caller supplies just the seed and the resources root.
 */
#include "app/ProcessState.h"

#include <optional>

#include "core/RemoteConfigUtility.h"
#include "core/SpriteStoreSO.h"
#include "leaderboard/NameGenerator.h"
#include "platform/audio/Audio.h"
#include "platform/base/Application.h"
#include "platform/base/QualitySettings.h"
#include "platform/base/Random.h"
#include "platform/base/SystemInfo.h"
#include "platform/draw/Texture.h"
#include "platform/scene/Templates.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Push.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Review.h"
#include "platform/sdk/Social.h"
#include "platform/store/Resources.h"
#include "workers/PlayerDataListSo.h"

namespace heave {

void ProcessState::Reset(std::uint64_t seed, const std::filesystem::path& resources) {
    RemoteConfig::GetInstance().Clear();
    // An empty optional removes the override altogether, so a platform or version forced by an
    // earlier run cannot carry over.
    RemoteConfigUtility::SetPlatformOverride(std::nullopt);
    RemoteConfigUtility::SetVersionOverride(std::nullopt);
    RemoteConfigUtility::GetInstance().ClearReads();
    Zentar::CloseFile();
    Zentar::ClearRecorded();
    ZentarCore::Shutdown();
    Attribution::Reset();
    CrashReporting::Reset();
    Push::Reset();
    ReviewManager::Reset();
    Social::Reset();
    // The ads take the same seed as Random below: Reset(7) passes 7 to both, and a call without
    // arguments passes 0.
    KelsoAds::Reset(seed);
    Application::Reset();
    Random::InitState(seed);
    Resources::SetRoot(resources);
    // What was loaded under the previous root is dropped here and in the next two calls; otherwise
    // a run with a different root could still be served the old content.
    Templates::ClearCache();
    SpriteStoreSO::ResetInstance();
    PlayerDataListSo::ResetShared();
    // The active target is a process-wide pointer, so it is nulled rather than left on a texture
    // from an earlier run.
    RenderTexture::SetActive(nullptr);
    NameGenerator::Reset();
    QualitySettings::Reset();
    SystemInfo::Reset();
    Haptics::Reset();
    DebugConsole::Reset();
    Audio::Reset();
}

}  // namespace heave
