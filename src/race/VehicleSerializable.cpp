#include "race/VehicleSerializable.h"

#include <nlohmann/json.hpp>

namespace heave {

void to_json(nlohmann::json& j, const ConnectionSerializable& c) {
    j = nlohmann::json{{"Type", c.Type}, {"Pos", {{"x", c.Pos.x}, {"y", c.Pos.y}, {"z", c.Pos.z}}}};
}

void from_json(const nlohmann::json& j, ConnectionSerializable& c) {
    if (const auto it = j.find("Type"); it != j.end()) it->get_to(c.Type);
    const auto pos = j.find("Pos");
    if (pos == j.end()) return;
    if (pos->is_array()) {
        if (pos->size() != 3) throw nlohmann::json::type_error::create(302, "Pos is not [x, y, z]", &*pos);
        c.Pos = {(*pos)[0].get<float>(), (*pos)[1].get<float>(), (*pos)[2].get<float>()};
    } else {
        c.Pos = {pos->value("x", 0.0f), pos->value("y", 0.0f), pos->value("z", 0.0f)};
    }
}

}  // namespace heave
