/*
 * Answers requests for ad, product and SDK identifiers, some fixed here and others taken from
 * settings. The ad settings come from a text resource that is parsed on first request and kept for
 * the run. The key getters read the running platform's half of them, and a resource that cannot be
 * used leaves the keys empty instead of failing the caller.
 */
#include "core/GameConstants.h"

#include "core/SdkSettings.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

constexpr const char* AD_SETTINGS_RESOURCE = "ad_settings";

const AdNetworkKeys& PlatformKeys() {
    const AdSettings& settings = GameConstants::GetAdSettings();
    return Application::IsIPhonePlatform() ? settings.IPhone : settings.Android;
}

}  // namespace

std::vector<std::string> GameConstants::GetCredential(AdType adType) {
    switch (adType) {
        case AdType::Banner:
            return BannerAdUnits;
        case AdType::Interstitial:
            return InterstitialAdUnits;
        case AdType::Rewarded:
            return RewardedVideoAdUnits;
    }
    // Each enumerator returns above, so only a number cast to AdType gets here.
    Log::Error("GameConstants.GetCredential: adType is out of range ({})", static_cast<int>(adType));
    return {};
}

std::map<std::string, std::string> GameConstants::GetZentarKeys() {
    return {{"gameId", ""}, {"gameSecret", ""}};
}

std::string GameConstants::GetProductName() {
    return IsChineseBuild ? "" : "!";
}

std::string GameConstants::GetBundleIdentifier() {
    return "com.vornlabs.";
}

std::string GameConstants::GetOrvaneAppToken() {
    return SdkSettings::Get().AttributionAppToken;
}

bool GameConstants::IsIpad() {
    return false;
}

std::string GameConstants::GetMediationAppKey() {
    return PlatformKeys().MediationAppKey;
}

std::string GameConstants::GetNetworkAppKey(std::string_view network) {
    const auto& keys = PlatformKeys().NetworkAppKeys;
    const auto it = keys.find(std::string(network));
    // An unknown network is an ordinary result and logs nothing.
    return it != keys.end() ? it->second : std::string();
}

std::string GameConstants::GetAdPlatformName() {
    return GetAdSettings().AdPlatform;
}

const AdSettings& GameConstants::GetAdSettings() {
    // A local static is initialised once, even if several threads arrive together, so later calls
    // neither reload the resource nor repeat its warning. The object never moves, which keeps the
    // reference from PlatformKeys valid.
    static const AdSettings settings = [] {
        const std::optional<std::string> text = Resources::LoadText(AD_SETTINGS_RESOURCE);
        return AdSettingsFromText(text ? std::optional<std::string_view>(*text) : std::nullopt);
    }();
    return settings;
}

AdSettings GameConstants::AdSettingsFromText(std::optional<std::string_view> text) {
    if (!text) {
        Log::Warning("Resource {} is missing; the ad keys are empty", AD_SETTINGS_RESOURCE);
        // Only the keys end up empty: AdPlatform keeps the default name from its member
        // initialiser.
        return {};
    }
    // The JSON mapping fills absent fields with defaults, so a document holding only "Android"
    // leaves the iPhone keys empty.
    std::optional<AdSettings> settings = Json::FromJson<AdSettings>(*text);
    if (!settings) {
        // No parser reason here: it may quote a piece of a key.
        Log::Warning("Resource {} is not a valid ad settings document; the ad keys are empty",
                     AD_SETTINGS_RESOURCE);
        return {};
    }
    return std::move(*settings);
}

}  // namespace heave
