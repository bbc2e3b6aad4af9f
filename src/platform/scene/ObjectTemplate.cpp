/*
 * Turns the object-level members of a scene template into plain values, falling back to defaults
 * instead of throwing on a wrong kind. An optional member that is absent takes its default
 * silently, while one of the wrong kind also logs a warning. The scene reads the name first,
 * because the other readers put it in their warnings, then takes each component entry through its
 * type, creation, enabled flag and settings.
 */
#include "platform/scene/ObjectTemplate.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/TemplateJson.h"

namespace heave::ObjectTemplate {
namespace {

constexpr const char* DEFAULT_NAME = "Object";

// Treats a non-object like a missing key. The pointer refers into `data` and must not outlive it.
const nlohmann::json* Find(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    const auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

// Names come from files: cut short and kept on one line in a log line.
std::string Shown(const std::string& name) {
    constexpr std::size_t MAX_SHOWN = 60;
    std::string shown;
    // Counts bytes: a 75-byte name shows its first 60 and "...". The unsigned cast keeps bytes
    // from 0x80 up, as in UTF-8 text, from being taken for control characters.
    for (std::size_t i = 0; i < name.size() && i < MAX_SHOWN; ++i)
        shown += static_cast<unsigned char>(name[i]) < 0x20 ? '?' : name[i];
    if (name.size() > MAX_SHOWN) shown += "...";
    return shown;
}

void Warn(const std::string& name, const char* key, const char* expected, const char* keeping) {
    Log::Warning("Template object '{}': \"{}\" is not {}; using {}", Shown(name), key, expected, keeping);
}

}  // namespace

std::string Name(const nlohmann::json& object) {
    const nlohmann::json* v = Find(object, "name");
    if (!v) return DEFAULT_NAME;
    if (!v->is_string()) {
        Warn(DEFAULT_NAME, "name", "a string", "\"Object\"");
        return DEFAULT_NAME;
    }
    return v->get<std::string>();
}

bool Active(const nlohmann::json& object, const std::string& name) {
    const nlohmann::json* v = Find(object, "active");
    if (!v) return true;
    if (!v->is_boolean()) {
        Warn(name, "active", "true or false", "true");
        return true;
    }
    return v->get<bool>();
}

Vector3 Vector(const nlohmann::json& object, const char* key, Vector3 fallback, const std::string& name) {
    const nlohmann::json* v = Find(object, key);
    if (!v) return fallback;
    // Kind and length are checked before any element is indexed. One bad element rejects the whole
    // vector: [1, "x", 3] gives the fallback, not a mix.
    if (!v->is_array() || v->size() != 3 || !TemplateJson::IsFiniteNumber((*v)[0]) ||
        !TemplateJson::IsFiniteNumber((*v)[1]) || !TemplateJson::IsFiniteNumber((*v)[2])) {
        Warn(name, key, "an [x, y, z] vector of numbers", "the default");
        return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

std::string ComponentType(const nlohmann::json& entry, const std::string& name) {
    if (!entry.is_object()) {
        Warn(name, "components", "a list of objects", "nothing for the entry");
        return {};
    }
    const nlohmann::json* v = Find(entry, "type");
    // A missing type is warned about too, unlike the optional members, since there is no default
    // component to make.
    if (v && v->is_string()) return v->get<std::string>();
    Warn(name, "type", "a component type name", "nothing for the entry");
    return {};
}

bool Enabled(const nlohmann::json& entry, const std::string& name) {
    const nlohmann::json* v = Find(entry, "enabled");
    if (!v) return true;
    if (!v->is_boolean()) {
        Warn(name, "enabled", "true or false", "true");
        return true;
    }
    return v->get<bool>();
}

void Configure(Component& component, const nlohmann::json& entry, const std::string& type,
               const std::string& name) {
    // An exception let through would leave Scene::Build before it lowers its activation count, and
    // objects would then no longer wake.
    try {
        component.Configure(entry);
    } catch (const std::exception& e) {
        Log::Warning(
            "Template object '{}': the {} settings cannot all be read ({}); the rest keep their defaults",
            Shown(name), Shown(type), Json::Detail::Reason(e));
    }
}

}  // namespace heave::ObjectTemplate
