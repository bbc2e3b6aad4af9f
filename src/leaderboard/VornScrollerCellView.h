#pragma once
// One cell of a paged scroller: a list-view cell that shows up to GetCellViewItemCount() data items.

#include <span>

#include "leaderboard/IVornScrollerData.h"
#include "platform/ui/ListViewCell.h"

namespace heave {

class VornScrollerCellView : public ListViewCell {
public:
    /// Shows `items` (at most GetCellViewItemCount() of them; fewer in the last cell).
    virtual void Init(std::span<IVornScrollerData* const> items) = 0;
    virtual int GetCellViewItemCount() const = 0;
    virtual float GetCellViewSize() const = 0;

    /// The list view pools the cell under its object's name from now on (an authoring aid).
    void Reset();
};

}  // namespace heave
