#pragma once
// The vehicles a squad can pull. The value is the car segment (league) number of the level table, so
// segment n pulls vehicle n.

#include <optional>

namespace heave {

enum class VehicleType {
    default_vehicle = 0,
    Borrelly = 1,
    Pluton = 2,
    Glauke = 3,
    Orion = 4,
    Mirach = 5,
    Ganymede = 6,
    Davida = 7,
    Hadar = 8,
    Aletheia = 9,
    Lyssa = 10,
    Styx = 11,
    Tethys = 12,
    Quaoar = 13,
    Dedalo = 14,
    Neptune = 15,
    Phobos = 16,
    Daphne = 17,
    Cayrel = 18,
    Palma = 19,
    Actaea = 20,
    Miranda = 21,
    Hebe = 22,
    Camilla = 23,
    Wolf = 24,
};

constexpr int VEHICLE_TYPE_COUNT = 25;

/// The member's name as written ("Orion"); "" for a value outside the enumeration.
const char* VehicleTypeName(VehicleType type);
/// The member with value `number`; nullopt outside 0 … 24.
std::optional<VehicleType> VehicleTypeFromInt(int number);

}  // namespace heave
