#pragma once
// The scene's managers: one component of a kind per scene, found through the scene's type index.

#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Scene.h"

namespace heave {

/// Base of the scene's managers. `Instance()` is the one T of the active scene, looked up in that scene's
/// index every time: nothing is cached across scenes, so a second scene never sees the first one's
/// manager. It never creates one; a missing instance logs an error and yields null.
template <class T>
class SceneSingleton : public Component {
public:
    static T* Instance() {
        Scene* scene = Scene::Active();
        if (!scene) {
            Log::Error(MissingInstanceMessage(TypeName<T>()));
            return nullptr;
        }
        return scene->Get<T>();
    }
    /// The instance if there is one, without the error line (for callers that may run without it).
    static T* TryInstance() {
        Scene* scene = Scene::Active();
        return scene ? scene->TryGet<T>() : nullptr;
    }
};

}  // namespace heave
