#pragma once
// One set of roadside scenery on a road piece: one scenery object per style, of which one shows at a
// time, and the road surface beneath it.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class GameObject;

class EnvironmentController : public Component {
public:
    /// Shows scenery number `order` (clamped to the ones there are) and hides the others; nothing
    /// happens when `order` is already the one shown.
    void EnableEnv(int order);
    /// Hides every scenery object.
    void ResetViews();
    void SetRoadEnable(bool enable);
    /// The creative switch: off hides every scenery object, on shows the current style again.
    void SetEnvironmentEnable(bool enable);

    /// The style last asked for by EnableEnv; −1 before the first.
    int Previous() const { return _previous; }
    std::vector<GameObject*> Environments();
    GameObject* RoadSurface();

    /// "environments": names of the scenery objects, one per style in style order; "road": name of the
    /// road surface object. Both are looked up on or under this object first.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void ResolveReferences();

    std::vector<std::string> m_environmentNames;
    std::string m_roadName;
    std::vector<Ref<GameObject>> m_environments;
    Ref<GameObject> m_road;
    bool _resolved = false;
    int _previous = -1;
};

}  // namespace heave
