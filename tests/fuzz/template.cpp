// Scene templates: any document, its includes expanded, instantiated with every component type the game
// registers, then two frames of the objects it made.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/ComponentTypes.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Json.h"
#include "platform/base/Random.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"

using namespace heave;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    // Done once per process, before the first input, so that templates can name the game's
    // component types.
    RegisterComponentTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<nlohmann::json> document =
        Json::ParseObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) return 0;
    // The same seed and an empty preference store for each input: a finding then depends on its
    // input alone, not on the inputs run before it.
    Random::InitState(1);
    PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
    Templates::ExpandIncludes(*document);
    {
        // The inner scope destroys the scene before the store is taken away below, so objects that
        // touch preferences while being destroyed still find it.
        Scene scene;
        scene.Instantiate(*document);
        // The document is first instantiated as a single object, then each entry of its "objects"
        // array on its own. A value that is not an array is skipped.
        if (auto objects = document->find("objects"); objects != document->end() && objects->is_array())
            for (const nlohmann::json& object : *objects) scene.Instantiate(object);
        scene.RunFrames(2);
    }
    PlayerPrefs::Use(nullptr);
    return 0;
}
