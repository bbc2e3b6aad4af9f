#pragma once
// Game-wide constants, and the ids of the ad and analytics services as the game reads them.
//
// The ad keys are settings from the resource "ad_settings" (never built into the code, never logged):
//   {"Android": {"MediationAppKey": "...", "NetworkAppKeys": {"<network>": "...", ...}},
//    "IPhone":  {"MediationAppKey": "...", "NetworkAppKeys": {...}},
//    "AdPlatform": "<the mediation's name, sent with every impression>"}
// A missing or bad resource leaves every key empty, with one warning.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace heave {

/// App keys of the ad mediation and of the individual ad networks on one platform.
struct AdNetworkKeys {
    std::string MediationAppKey;
    std::map<std::string, std::string> NetworkAppKeys;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdNetworkKeys, MediationAppKey, NetworkAppKeys)

struct AdSettings {
    AdNetworkKeys Android;
    AdNetworkKeys IPhone;
    std::string AdPlatform = "heave_house";
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdSettings, Android, IPhone, AdPlatform)

class GameConstants {
public:
    static constexpr float ButtonAnimDuration = 0.5f;
    /// Workers of one level needed for a merge.
    static constexpr int MergeCount = 3;
    /// Most workers a squad can hold.
    static constexpr int TotalPlayerCount = 12;
    /// Highest worker level.
    static constexpr int MaxLevel = 29;
    static constexpr bool IsChineseBuild = false;

    enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };

    // The mediation serves every format from one default unit each.
    static inline const std::vector<std::string> BannerAdUnits = {""};
    static inline const std::vector<std::string> InterstitialAdUnits = {""};
    static inline const std::vector<std::string> RewardedVideoAdUnits = {""};
    static inline const std::vector<std::string> RewardedRichMediaAdUnits = {};

    /// The ad units of `adType`; an out-of-range value logs an error naming "adType" and gives no units.
    static std::vector<std::string> GetCredential(AdType adType);

    /// "gameId" and "gameSecret", both empty: the analytics SDK is configured elsewhere.
    static std::map<std::string, std::string> GetZentarKeys();
    static std::string GetProductName();
    static std::string GetBundleIdentifier();
    /// The attribution app token (an SDK setting).
    static std::string GetOrvaneAppToken();
    static bool IsIpad();

    /// The mediation app key of the running platform (the iPhone keys on the iPhone platform, else the
    /// Android keys, as the rest of the game treats a desktop).
    static std::string GetMediationAppKey();
    /// The app key of one ad network on the running platform; empty when the settings have none.
    static std::string GetNetworkAppKey(std::string_view network);

    /// The fixed name of the ad mediation, reported as "ad_platform" with every impression.
    static std::string GetAdPlatformName();

    /// The ad settings of this run, loaded from the resources on first use.
    static const AdSettings& GetAdSettings();
    /// Ad settings from a resource text (nullopt: the resource is missing); empty keys and a warning when
    /// it is missing or bad.
    static AdSettings AdSettingsFromText(std::optional<std::string_view> text);
};

}  // namespace heave
