#pragma once
// Base of a cell of a recyclable list view (ListView.h): a scene object made from a template, shown for
// one data index at a time and handed back to the list's pool when it scrolls out.

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

namespace heave {

class GameObject;
class Scene;

class ListViewCell : public Component {
public:
    /// Cells are pooled by identifier: a list hands out a pooled cell only for the same identifier. Cells
    /// made from a template start with the template's name.
    const std::string& CellIdentifier() const { return m_cellIdentifier; }
    void SetCellIdentifier(std::string identifier) { m_cellIdentifier = std::move(identifier); }
    /// The template this cell was made from ("templates/…"); empty for a hand-made cell, which a list can
    /// use as it is but not copy.
    const std::string& TemplateName() const { return m_templateName; }

    /// The data index it shows, and its place in the list (they differ only in a looping list, whose
    /// places run on past the last index). -1 while pooled.
    int DataIndex() const { return m_dataIndex; }
    int CellIndex() const { return m_cellIndex; }
    /// In the list and shown; false while it waits in the pool.
    bool IsShowing() const { return m_showing; }

    /// The cell of template `templateName`, made under `parent`: inactive when `active` is false (a
    /// prototype a list copies, which never wakes). Null, with one error line, when the template cannot
    /// be read or its root object has no ListViewCell.
    static ListViewCell* Instantiate(Scene& scene, const std::string& templateName, GameObject* parent,
                                     bool active);

private:
    friend class ListView;

    std::string m_cellIdentifier;
    std::string m_templateName;
    int m_dataIndex = -1;
    int m_cellIndex = -1;
    bool m_showing = false;
    std::uint64_t m_placedIn = 0;  // the list update that last placed it
};

}  // namespace heave
