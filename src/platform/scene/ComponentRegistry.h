#pragma once
// Component types by name, so that scene templates under resources/ can say which components an object has.

#include <functional>
#include <map>
#include <string>

namespace heave {

class Component;
class GameObject;

class ComponentRegistry {
public:
    using Factory = std::function<Component*(GameObject&)>;

    template <class T>
    static void Register(const std::string& typeName);
    static bool Has(const std::string& typeName);
    /// Adds a component of the named type to `owner`; null (and a logged error) for an unknown name.
    static Component* Create(const std::string& typeName, GameObject& owner);

private:
    static std::map<std::string, Factory>& Factories();
};

}  // namespace heave

#include "platform/scene/GameObject.h"

namespace heave {
template <class T>
void ComponentRegistry::Register(const std::string& typeName) {
    Factories()[typeName] = [](GameObject& owner) -> Component* { return owner.AddComponent<T>(); };
}
}  // namespace heave
