#pragma once
// A data asset listing vehicle looks: the templates of scene objects that carry a VehicleModel. Scene
// set-up may hand one to whoever builds vehicles; the game itself reads none today (each squad's looks
// are children of its vehicle template). The shipped asset is resources/assets/VehicleSO.json.

#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace heave {

struct VehicleSO {
    /// Resource names of the look templates, e.g. "templates/squad/vehicle"; empty by default.
    std::vector<std::string> ModelList;

    /// Where the shipped asset lives among the resources.
    static constexpr const char* RESOURCE = "assets/VehicleSO";
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(VehicleSO, ModelList)

}  // namespace heave
