#pragma once
// Singleton bases: one scene component found on demand, one plain object made on demand.

#include <string>

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Scene.h"

namespace heave {

/// The text logged when a scene singleton is asked for and the scene has none.
inline std::string MissingInstanceMessage(const std::string& typeName) {
    return "An instance of " + typeName + " is needed in the scene, but there is none.";
}

/// Base of the scene's managers: `Instance()` finds the one component of type T in the active scene and
/// caches it. It never creates one; a missing instance logs an error and yields null. The cache is a handle,
/// so it reads as empty again after the scene is reloaded.
template <class T>
class SceneSingleton : public Component {
public:
    static T* Instance() {
        if (T* cached = s_instance.Get()) return cached;
        Scene* scene = Scene::Active();
        T* found = scene ? scene->FindObjectOfType<T>() : nullptr;
        if (!found) {
            Log::Error(MissingInstanceMessage(TypeName<T>()));
            return nullptr;
        }
        s_instance = Ref<T>(found);
        return found;
    }
    /// The instance if there is one, without the error line (for callers that may run without it).
    static T* TryInstance() {
        if (T* cached = s_instance.Get()) return cached;
        Scene* scene = Scene::Active();
        T* found = scene ? scene->FindObjectOfType<T>() : nullptr;
        if (found) s_instance = Ref<T>(found);
        return found;
    }
    static void ResetInstance() { s_instance = nullptr; }

private:
    static inline Ref<T> s_instance;
};

/// A plain object made with its parameterless constructor on first use and kept for the process.
template <class T>
class Singleton {
public:
    static T* Instance() {
        if (!s_instance) {
            s_instance = new T();
            if (!s_instance) Log::Warning(MissingInstanceMessage(TypeName<T>()));
        }
        return s_instance;
    }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace heave
