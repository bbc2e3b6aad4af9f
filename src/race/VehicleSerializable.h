#pragma once
// The vehicle records: the vehicle of a level (its type and the weight the squad's speed divides by), the
// hitch position per vehicle type, and the dynamic-weight tuning record of the remote configuration.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Json.h"
#include "platform/base/Math.h"
#include "race/VehicleType.h"

namespace heave {

/// One level's vehicle: Type = the car segment, Weight = the segment's car weight.
struct VehicleSerializable {
    VehicleType Type = VehicleType::default_vehicle;
    float Weight = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(VehicleSerializable, Type, Weight)

/// Local position of the squad's hitch (where the ropes meet the vehicle) for one vehicle type.
struct ConnectionSerializable {
    VehicleType Type = VehicleType::default_vehicle;
    Vector3 Pos;
};
// Pos is stored as {"x", "y", "z"}; [x, y, z] is read too, as scene data writes it.
void to_json(nlohmann::json& j, const ConnectionSerializable& c);
void from_json(const nlohmann::json& j, ConnectionSerializable& c);

/// The DYNAMIC_WEIGHT_DATAS record, with its default document among the resources. Carried for the remote
/// configuration; nothing reads it.
struct DynamicWeightSerializable {
    bool IsEnabled = false;
    float BaseSpeedThreshold = 0;
    float LowestSpeedThreshold = 0;
    float LowSpeedMultiplier = 0;
    float HighSpeedMultiplier = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DynamicWeightSerializable, IsEnabled, BaseSpeedThreshold,
                                                LowestSpeedThreshold, LowSpeedMultiplier, HighSpeedMultiplier)

}  // namespace heave
