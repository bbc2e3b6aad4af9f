#pragma once
// The sprite store: picture names by key ("Car_3", "Character_12", skill and offer keys), with a default
// picture for keys it does not know.

#include <string>
#include <vector>

#include "core/SingletonAsset.h"
#include "platform/base/Json.h"

namespace heave {

/// One entry of the store. A sprite is the name of a picture among the game's art.
struct SpriteData {
    std::string Key;
    std::string Sprite;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SpriteData, Key, Sprite)

class SpriteStoreSO : public SingletonAsset<SpriteStoreSO> {
public:
    std::vector<SpriteData> Sprites;
    std::string DefaultSprite;

    static const char* AssetName() { return "SpriteStoreSO"; }

    /// The sprite of the first entry whose key equals `key` exactly, else DefaultSprite.
    const std::string& GetSprite(const std::string& key) const;
    /// Appends one entry without a key per sprite (design tool).
    void Editor_AddSprite(const std::vector<std::string>& sprites);
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SpriteStoreSO, Sprites, DefaultSprite)

}  // namespace heave
