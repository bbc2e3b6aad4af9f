/*
 * Holds the model's look as plain data: Configure loads the mesh and material keys, and the
 * weights live in a list that grows on demand. Values of the wrong type are logged or skipped, not
 * thrown.
 */
#include "workers/WorkerRenderer.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace heave {

float WorkerRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(m_blendShapeWeights.size())) return 0;
    return m_blendShapeWeights[static_cast<std::size_t>(index)];
}

void WorkerRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    // Setting index 3 on an empty list makes four weights, the first three 0.
    if (index >= static_cast<int>(m_blendShapeWeights.size()))
        m_blendShapeWeights.resize(static_cast<std::size_t>(index) + 1, 0.0f);
    m_blendShapeWeights[static_cast<std::size_t>(index)] = weight;
}

void WorkerRenderer::Configure(const nlohmann::json& data) {
    m_blendShapeWeights.reserve(BLEND_SHAPES_RESERVED);  // the muscles set theirs at every spawn
    if (const auto it = data.find("mesh"); it != data.end()) {
        if (it->is_string())
            m_sharedMesh = it->get<std::string>();
        else
            Log::Warning("WorkerRenderer on '{}': \"mesh\" is not an asset key", GetGameObject().Name());
    }
    if (const auto it = data.find("materials"); it != data.end()) {
        if (!it->is_array()) {
            Log::Warning("WorkerRenderer on '{}': \"materials\" is not a list", GetGameObject().Name());
            // Returning before the clear keeps the materials set earlier.
            return;
        }
        m_sharedMaterials.clear();
        // Entries that are not strings are skipped, so the list can end up shorter than the
        // JSON's.
        for (const nlohmann::json& m : *it)
            if (m.is_string()) m_sharedMaterials.push_back(m.get<std::string>());
    }
}

}  // namespace heave
