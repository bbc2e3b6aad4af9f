#pragma once
// The common base of the offer screens; it adds nothing to a screen yet.

#include "ui/CanvasController.h"

namespace heave {

class OfferCanvasController : public CanvasController {};

}  // namespace heave
