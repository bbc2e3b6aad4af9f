#pragma once
// One data item behind a paged scroller's cells (VornScroller.h). An item may be selected; it tells the
// scroller through the listener it is given when its selection changes.

#include <functional>

namespace heave {

class VornScrollerCellView;

/// Which cell views can show an item: true for a view of its type or a type derived from it.
using CellViewType = bool (*)(const VornScrollerCellView& view);

/// The CellViewType of cell views of type T (and of types derived from T).
template <class T>
CellViewType CellViewTypeOf() {
    return [](const VornScrollerCellView& view) { return dynamic_cast<const T*>(&view) != nullptr; };
}

class IVornScrollerData {
public:
    virtual ~IVornScrollerData() = default;

    /// Marks the item selected or not.
    virtual void SelectScroller(bool state) = 0;
    /// The cell views that show this item.
    virtual CellViewType GetCellViewType() const = 0;
    virtual bool IsSelectedScroller() const = 0;
    /// The item must call `listener` with itself whenever its selection changes.
    virtual void SetSelectionListener(std::function<void(IVornScrollerData& item)> listener) = 0;
};

}  // namespace heave
