#pragma once
// Keeps the main camera behind the player's squad at a fixed offset, so the race stays in view. It
// stands in for the camera manager's follow camera until that manager exists.

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class SquadCameraFollow : public Component {
public:
    /// Camera position relative to the squad.
    Vector3 Offset{0, 9, -14};

    void Configure(const nlohmann::json& data) override;

protected:
    void LateUpdate() override;
};

}  // namespace heave
