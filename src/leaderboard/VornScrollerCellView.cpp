/*
 * Takes the cell's pool identifier from its game object's name.
 */
#include "leaderboard/VornScrollerCellView.h"

#include "platform/scene/GameObject.h"

namespace heave {

void VornScrollerCellView::Reset() {
    SetCellIdentifier(GetGameObject().Name());
}

}  // namespace heave
