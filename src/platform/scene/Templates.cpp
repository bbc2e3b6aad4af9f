#include "platform/scene/Templates.h"

#include <map>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

constexpr int MAX_INCLUDE_DEPTH = 8;

// Parsed documents by name, as read (includes not expanded); a failed read is remembered too.
std::map<std::string, std::optional<nlohmann::json>>& Cache() {
    static std::map<std::string, std::optional<nlohmann::json>> cache;
    return cache;
}

const std::optional<nlohmann::json>& Parsed(const std::string& name) {
    auto [it, added] = Cache().try_emplace(name);
    if (!added) return it->second;
    const std::optional<std::string> text = Resources::LoadText(name);
    std::string reason;
    it->second = text ? Json::ParseObject(*text, &reason) : std::nullopt;
    if (!it->second) Log::Error("Template {} cannot be used{}{}", name, reason.empty() ? "" : ": ", reason);
    return it->second;
}

void Expand(nlohmann::json& node, int depth) {
    if (node.is_array()) {
        for (auto it = node.begin(); it != node.end();) {
            if (!it->is_object() || !it->contains("include")) {
                Expand(*it, depth);
                ++it;
                continue;
            }
            const nlohmann::json& name = (*it)["include"];
            const std::optional<nlohmann::json>* included = nullptr;
            if (!name.is_string() || depth >= MAX_INCLUDE_DEPTH)
                Log::Error("Scene template: include {} refused", name.dump());
            else
                included = &Parsed(name.get<std::string>());
            if (!included || !included->has_value()) {
                it = node.erase(it);
                continue;
            }
            nlohmann::json expanded = **included;
            for (const auto& [key, value] : it->items())
                if (key != "include") expanded[key] = value;
            *it = std::move(expanded);
            Expand(*it, depth + 1);
            ++it;
        }
    } else if (node.is_object()) {
        for (auto& [key, value] : node.items()) Expand(value, depth);
    }
}

}  // namespace

std::optional<nlohmann::json> Templates::Load(const std::string& name) {
    std::optional<nlohmann::json> document = Parsed(name);
    if (document) Expand(*document, 0);
    return document;
}

void Templates::ExpandIncludes(nlohmann::json& node) {
    Expand(node, 0);
}

void Templates::ClearCache() {
    Cache().clear();
}

}  // namespace heave
