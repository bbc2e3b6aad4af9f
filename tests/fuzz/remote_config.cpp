// The remote-configuration document, as --remote-config gives it, and every typed read of its values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/RemoteConfigUtility.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sdk/RemoteConfig.h"

using namespace heave;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RemoteConfig& config = RemoteConfig::GetInstance();
    const bool loaded =
        config.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!loaded && !config.GetKeys().empty()) fuzz::Broken();  // a refused document holds nothing
    for (const std::string& key : config.GetKeys()) {
        static_cast<void>(config.GetInt(key, 0));
        static_cast<void>(config.GetFloat(key, 0));
        static_cast<void>(config.GetBool(key, false));
        static_cast<void>(config.Get(key, ""));
    }
    // The versioned lookups the game makes, over whatever keys the document holds.
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    for (std::size_t k = 0; k < REMOTE_KEY_NAMES.size(); ++k) {
        const auto key = static_cast<RemoteKey>(k);
        static_cast<void>(remote.GetRemoteWithKey(key, std::string(), true));
        static_cast<void>(remote.GetRemoteWithKey(key, 1.0f, true));
        static_cast<void>(remote.GetRemoteWithKey(key, true, false));
    }
    config.Clear();
    return 0;
}
