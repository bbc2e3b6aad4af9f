/*
 * Answers key lookups with a linear scan of the entries, and appends new entries at the end.
 */
#include "core/SpriteStoreSO.h"

#include <algorithm>

namespace heave {

const std::string& SpriteStoreSO::GetSprite(const std::string& key) const {
    const auto it =
        std::find_if(Sprites.begin(), Sprites.end(), [&](const SpriteData& d) { return d.Key == key; });
    // A reference into an entry holds only until Sprites is next changed.
    return it != Sprites.end() ? it->Sprite : DefaultSprite;
}

void SpriteStoreSO::Editor_AddSprite(const std::vector<std::string>& sprites) {
    for (const std::string& sprite : sprites) Sprites.push_back(SpriteData{std::string(), sprite});
}

}  // namespace heave
