#pragma once
// The worker's skinned model as the game sets it: mesh and materials by asset key, and blend-shape
// weights. A drawing backend reads it.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"

namespace heave {

class WorkerRenderer : public Component {
public:
    const std::string& SharedMesh() const { return m_sharedMesh; }
    void SetSharedMesh(const std::string& mesh) { m_sharedMesh = mesh; }
    const std::vector<std::string>& SharedMaterials() const { return m_sharedMaterials; }
    // Assigned in place: a pooled worker re-dressed at every spawn reuses its strings.
    void SetSharedMaterials(const std::vector<std::string>& materials) { m_sharedMaterials = materials; }

    /// 0 for a blend shape never set.
    float GetBlendShapeWeight(int index) const;
    /// Weights run 0–100; a negative index is ignored.
    void SetBlendShapeWeight(int index, float weight);

    /// "mesh" (asset key), "materials" (list of asset keys).
    void Configure(const nlohmann::json& data) override;

private:
    std::string m_sharedMesh;
    std::vector<std::string> m_sharedMaterials;
    static constexpr std::size_t BLEND_SHAPES_RESERVED = 4;
    std::vector<float> m_blendShapeWeights;
};

}  // namespace heave
