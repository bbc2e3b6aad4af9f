#include "race/VehicleSerializable.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace heave {

void to_json(nlohmann::json& j, const ConnectionSerializable& c) {
    j = nlohmann::json{{"Type", c.Type}, {"Pos", {{"x", c.Pos.x}, {"y", c.Pos.y}, {"z", c.Pos.z}}}};
}

namespace {

// A coordinate the float can hold: the record's own checks do not see inside this hand-written reader,
// and a hitch at infinity would be a record that can never be written again.
float Coordinate(const nlohmann::json& value) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) ||
        std::fabs(value.get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))
        throw nlohmann::json::type_error::create(
            302, "a Pos coordinate is not a number within the float range", &value);
    return value.get<float>();
}

float Member(const nlohmann::json& pos, const char* name) {
    const auto it = pos.find(name);
    return it == pos.end() ? 0.0f : Coordinate(*it);
}

}  // namespace

void from_json(const nlohmann::json& j, ConnectionSerializable& c) {
    if (const auto it = j.find("Type"); it != j.end()) it->get_to(c.Type);
    const auto pos = j.find("Pos");
    if (pos == j.end()) return;
    if (pos->is_array()) {
        if (pos->size() != 3) throw nlohmann::json::type_error::create(302, "Pos is not [x, y, z]", &*pos);
        c.Pos = {Coordinate((*pos)[0]), Coordinate((*pos)[1]), Coordinate((*pos)[2])};
    } else if (pos->is_object()) {
        c.Pos = {Member(*pos, "x"), Member(*pos, "y"), Member(*pos, "z")};
    } else {
        throw nlohmann::json::type_error::create(302, "Pos is not [x, y, z] or {x, y, z}", &*pos);
    }
}

}  // namespace heave
