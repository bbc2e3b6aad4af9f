#pragma once
// A cheerleader beside the player's squad: scene content under the squad, standing hidden until the
// cheerleader skill shows the first grade + 1 of them. The view draws each one shown, cheering.

#include "platform/scene/Component.h"

namespace heave {

class CheerleaderController final : public Component {};

}  // namespace heave
