/*
 * Converts vehicle types to names and integers to vehicle types, checking both directions against
 * VEHICLE_TYPE_COUNT.
 */
#include "race/VehicleType.h"

#include <array>

namespace heave {
namespace {

// Indexed by enum value, so the order must follow the enumeration: entry 4 is "Orion". One name
// too few would still compile and leave a null pointer at the end.
constexpr std::array<const char*, VEHICLE_TYPE_COUNT> NAMES = {
    "default_vehicle", "Borrelly", "Pluton", "Glauke",  "Orion",  "Mirach",  "Ganymede", "Davida", "Hadar",
    "Aletheia",        "Lyssa",    "Styx",   "Tethys",  "Quaoar", "Dedalo",  "Neptune",  "Phobos", "Daphne",
    "Cayrel",          "Palma",    "Actaea", "Miranda", "Hebe",   "Camilla", "Wolf",
};

}  // namespace

const char* VehicleTypeName(VehicleType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < VEHICLE_TYPE_COUNT ? NAMES[static_cast<std::size_t>(index)] : "";
}

std::optional<VehicleType> VehicleTypeFromInt(int number) {
    if (number < 0 || number >= VEHICLE_TYPE_COUNT) return std::nullopt;
    return static_cast<VehicleType>(number);
}

}  // namespace heave
