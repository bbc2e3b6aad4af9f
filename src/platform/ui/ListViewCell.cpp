/*
 * Builds a cell from its template's data and stamps it with the names a list later uses to copy
 * and pool it.
 */
#include "platform/ui/ListViewCell.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"

namespace heave {

ListViewCell* ListViewCell::Instantiate(Scene& scene, const std::string& templateName, GameObject* parent,
                                        bool active) {
    std::optional<nlohmann::json> cellTemplate = Templates::Load(templateName);
    if (!cellTemplate) return nullptr;  // logged by the loader
    (*cellTemplate)["active"] = active;
    GameObject* object = scene.Instantiate(*cellTemplate, parent);
    ListViewCell* cell = object ? object->GetComponent<ListViewCell>() : nullptr;
    if (!cell) {
        Log::Error("The cell template {} has no list cell on its root object; no cell is made", templateName);
        // The object already hangs under `parent`, so a failed call has to remove it.
        if (object) scene.Destroy(object);
        return nullptr;
    }
    cell->m_templateName = templateName;
    // An identifier the cell already carries wins over the template's name.
    if (cell->m_cellIdentifier.empty()) cell->m_cellIdentifier = templateName;
    return cell;
}

}  // namespace heave
