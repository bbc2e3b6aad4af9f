/*
 * Maps type names to functions that add the matching component to an object; registering a name
 * again replaces its earlier function.
 */
#include "platform/scene/ComponentRegistry.h"

#include "platform/base/Log.h"

namespace heave {

std::map<std::string, ComponentRegistry::Factory>& ComponentRegistry::Factories() {
    // Built on first use, so registration works even during static initialisation.
    static std::map<std::string, Factory> factories;
    return factories;
}

bool ComponentRegistry::Has(const std::string& typeName) {
    return Factories().count(typeName) > 0;
}

Component* ComponentRegistry::Create(const std::string& typeName, GameObject& owner) {
    auto it = Factories().find(typeName);
    if (it == Factories().end()) {
        Log::Error("Unknown component type '{}' in a scene template (object '{}')", typeName, owner.Name());
        return nullptr;
    }
    return it->second(owner);
}

}  // namespace heave
