#pragma once
// One data asset of type T, loaded from the resources on first use.
//
// The assets live in the resource folder "singletons/". An asset of T is a JSON file whose name is the
// asset name, alone or followed by a non-alphanumeric character ("SpriteStoreSO.json",
// "SpriteStoreSO_old.json"), parsed as the record T. The asset name is T::AssetName() when T declares
// one, else T's class name without its namespace.

#include <algorithm>
#include <cctype>
#include <concepts>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/store/Resources.h"

namespace heave {

namespace SingletonAssetDetail {

inline constexpr const char* FOLDER = "singletons";

/// File names in the singletons folder that belong to the asset `name`, in sorted order.
inline std::vector<std::string> AssetFiles(const std::string& name) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    const fs::path root = Resources::Root();
    if (root.empty()) return files;
    std::error_code ec;
    for (fs::directory_iterator it(root / FOLDER, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string stem = path.stem().string();
        if (path.extension() != ".json" || !stem.starts_with(name)) continue;
        if (stem.size() > name.size() && std::isalnum(static_cast<unsigned char>(stem[name.size()])))
            continue;
        files.push_back(path.filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

template <class T>
concept HasAssetName = requires {
    { T::AssetName() } -> std::convertible_to<std::string>;
};

template <class T>
std::string AssetName() {
    if constexpr (HasAssetName<T>) {
        return std::string(T::AssetName());
    } else {
        const std::string full = TypeName<T>();
        const std::size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }
}

}  // namespace SingletonAssetDetail

/// Base of the game's singleton data assets: `Instance()` loads and caches the one asset of T. With no
/// asset of T among the resources it throws std::runtime_error; with several it logs an error and uses the
/// first in sorted file order. A file that does not parse as T is logged and passed over.
template <class T>
class SingletonAsset {
public:
    static T& Instance() {
        if (!s_instance) s_instance = Load();
        return *s_instance;
    }
    /// Forgets the cached asset, so the next Instance() loads again (tests, resource reloads).
    static void ResetInstance() { s_instance.reset(); }

private:
    static std::unique_ptr<T> Load() {
        const std::string name = SingletonAssetDetail::AssetName<T>();
        std::vector<std::unique_ptr<T>> found;
        for (const std::string& file : SingletonAssetDetail::AssetFiles(name)) {
            const std::string resource = std::string(SingletonAssetDetail::FOLDER) + "/" + file;
            std::optional<std::string> text = Resources::LoadText(resource);
            if (!text) continue;
            std::string reason;
            std::optional<T> asset = Json::FromJson<T>(*text, &reason);
            if (!asset) {
                Log::Error("Singleton data asset {} is not a valid {}: {}", resource, name, reason);
                continue;
            }
            found.push_back(std::make_unique<T>(std::move(*asset)));
        }
        if (found.empty())
            throw std::runtime_error("No instance of the singleton data asset " + name +
                                     " was found among the resources.");
        if (found.size() > 1)
            Log::Error(
                "Several instances of the singleton data asset {} were found among the resources; "
                "using the first.",
                name);
        return std::move(found.front());
    }

    static inline std::unique_ptr<T> s_instance;
};

}  // namespace heave
