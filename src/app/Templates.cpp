/*
 * Loads JSON templates by name and puts them together. LoadTemplate is the single way in: it logs
 * a failure and returns null, so callers only decide whether to skip the piece or give up.
 * ExpandIncludes skips a failed piece, while AssemblePlayerSquad gives up, as a squad needs both
 * of its documents.
 */
#include "app/Templates.h"

#include <string>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

// Ends the recursion when templates include each other in a circle. Includes at depths 0 to 7 are
// loaded; one found at depth 8 is refused and removed.
constexpr int MAX_INCLUDE_DEPTH = 8;

// Replaces elements of arrays, where a failed include can be erased without leaving a hole. An
// element with an "include" key is replaced whole, so other keys beside it are lost.
void ExpandIncludes(nlohmann::json& node, int depth) {
    if (node.is_array()) {
        for (auto it = node.begin(); it != node.end();) {
            if (!it->is_object() || !it->contains("include")) {
                ExpandIncludes(*it, depth);
                ++it;
                continue;
            }
            const nlohmann::json& name = (*it)["include"];
            std::optional<nlohmann::json> included;
            if (!name.is_string() || depth >= MAX_INCLUDE_DEPTH)
                Log::Error("Scene template: include {} refused", name.dump());
            else
                included = LoadTemplate(name.get<std::string>());
            if (!included) {
                // erase returns the next element, so the iterator must not be advanced again.
                it = node.erase(it);
                continue;
            }
            *it = std::move(*included);
            // The loaded template may hold includes of its own. Only this step raises the depth;
            // plain nesting of arrays and objects does not.
            ExpandIncludes(*it, depth + 1);
            ++it;
        }
    } else if (node.is_object()) {
        for (auto& [key, value] : node.items()) ExpandIncludes(value, depth);
    }
}

// Searches the whole tree and does not stop at the first match, so each object of that name gets
// the components. A missing "components" list is created by the first push_back.
void AddComponentsTo(nlohmann::json& object, const std::string& name, const nlohmann::json& components) {
    if (object.value("name", "") == name)
        for (const nlohmann::json& c : components) object["components"].push_back(c);
    if (object.contains("children") && object["children"].is_array())
        for (nlohmann::json& child : object["children"]) AddComponentsTo(child, name, components);
}

// Returns a copy, empty when the key is missing or holds no array, so callers can loop over it
// without a check.
nlohmann::json ArrayAt(const nlohmann::json& document, const char* key) {
    auto it = document.find(key);
    return it != document.end() && it->is_array() ? *it : nlohmann::json::array();
}

}  // namespace

std::optional<nlohmann::json> LoadTemplate(const std::string& name) {
    const std::optional<std::string> text = Resources::LoadText(name);
    std::string reason;
    std::optional<nlohmann::json> layout = text ? Json::ParseObject(*text, &reason) : std::nullopt;
    if (!layout) Log::Error("Template {} cannot be used{}{}", name, reason.empty() ? "" : ": ", reason);
    return layout;
}

void ExpandIncludes(nlohmann::json& node) {
    ExpandIncludes(node, 0);
}

std::optional<nlohmann::json> AssemblePlayerSquad() {
    std::optional<nlohmann::json> squad = LoadTemplate("templates/player_squad");
    // Both documents are loaded before either is checked, so if both fail, both errors are logged.
    const std::optional<nlohmann::json> vehicle = LoadTemplate("templates/vehicle");
    if (!squad || !vehicle) return std::nullopt;
    nlohmann::json& components = (*squad)["components"];
    if (!components.is_array()) components = nlohmann::json::array();
    components.push_back({{"type", "PlayerContainer"}, {"savePref", true}});
    components.push_back({{"type", "DistanceController"}});
    components.push_back({{"type", "UserMergeController"}});
    for (const nlohmann::json& c : ArrayAt(*vehicle, "squadComponents")) components.push_back(c);
    nlohmann::json& children = (*squad)["children"];
    if (!children.is_array()) children = nlohmann::json::array();
    for (const nlohmann::json& child : ArrayAt(*vehicle, "squadChildren")) children.push_back(child);
    // Runs after the vehicle's children were added, so a rope name can also match an object among
    // those.
    if (auto ropes = vehicle->find("ropeComponents"); ropes != vehicle->end() && ropes->is_object())
        for (const auto& [ropeName, ropeComponents] : ropes->items())
            AddComponentsTo(*squad, ropeName, ropeComponents);
    return squad;
}

}  // namespace heave
