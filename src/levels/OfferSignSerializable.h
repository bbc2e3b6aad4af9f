#pragma once
// What the roadside offer sign says, and at which distances to the next skill offer it is put up.

#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace heave {

struct OfferSignSerializable {
    /// The sign's bonus line.
    std::string bonusText;
    /// The sign's main line; every "$1" in it becomes the number of levels to the next skill offer.
    std::string bottomText;
    /// The numbers of levels-to-offer at which the sign is put up.
    std::vector<int> showRange;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OfferSignSerializable, bonusText, bottomText, showRange)

}  // namespace heave
