#pragma once
// Looking up the parts a screen names in its template: a component on the screen's own object or on a
// descendant of that name. A name that finds nothing logs one warning naming the screen and the part.

#include <string>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace heave {

template <class T>
T* FindPart(GameObject& root, const std::string& name, const char* owner) {
    if (name.empty()) return nullptr;
    GameObject* holder = root.FindSelfOrChild(name);
    T* part = holder ? holder->GetComponent<T>() : nullptr;
    if (!part) Log::Warning("{} on '{}': no part '{}'", owner, root.Name(), name);
    return part;
}

inline GameObject* FindPartObject(GameObject& root, const std::string& name, const char* owner) {
    if (name.empty()) return nullptr;
    GameObject* holder = root.FindSelfOrChild(name);
    if (!holder) Log::Warning("{} on '{}': no part '{}'", owner, root.Name(), name);
    return holder;
}

}  // namespace heave
