#pragma once
// The plain screen shown when the last level is won. It stands in place of the success screen, which
// has its own restart flow; this one only says the game is won.

#include "ui/CanvasController.h"

namespace heave {

class GameWonScreen : public CanvasController {};

}  // namespace heave
