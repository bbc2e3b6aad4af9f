#include "platform/scene/Templates.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

constexpr int MAX_INCLUDE_DEPTH = Templates::MAX_INCLUDE_DEPTH;

// Parsed documents by name, as read (includes not expanded); a failed read is remembered too (null).
// Both caches are left to the end of the process: freeing a few megabytes of trees node by node there
// would cost as much as expanding them did.
std::map<std::string, std::shared_ptr<const nlohmann::json>>& Cache() {
    static auto* cache = new std::map<std::string, std::shared_ptr<const nlohmann::json>>;
    return *cache;
}

// A document with its includes expanded, kept so that a template included in many places (a worker in
// thirty squads' slots, a squad's pieces in both squads) is expanded once, not once per place.
struct Expansion {
    std::shared_ptr<const nlohmann::json> Document;  // null: the document cannot be used (or is Busy)
    bool Readable = false;
    int Height = 0;      // levels of includes inside it
    bool Clean = false;  // expanded without a refused include: the same wherever it is included
    bool Busy = false;   // being expanded (an include of itself, somewhere below)
};
std::map<std::string, Expansion>& Expanded() {
    static auto* expanded = new std::map<std::string, Expansion>;
    return *expanded;
}

std::optional<nlohmann::json> Read(const std::string& name) {
    const std::optional<std::string> text = Resources::LoadText(name);
    std::string reason;
    std::optional<nlohmann::json> document = text ? Json::ParseObject(*text, &reason) : std::nullopt;
    if (!document) Log::Error("Template {} cannot be used{}{}", name, reason.empty() ? "" : ": ", reason);
    return document;
}

const std::shared_ptr<const nlohmann::json>& Parsed(const std::string& name) {
    auto [it, added] = Cache().try_emplace(name);
    if (added)
        if (std::optional<nlohmann::json> document = Read(name))
            it->second = std::make_shared<const nlohmann::json>(std::move(*document));
    return it->second;
}

// What one expansion went through: how deep its includes went and whether any was refused. A quiet
// walk (the kept expansion of an included template) logs no refusal: one that refuses is not kept, and
// the expansion in place that stands for it logs them where they are.
struct Walk {
    bool Quiet = false;
    int Height = 0;
    bool Refused = false;
};

const Expansion& ExpansionOf(const std::string& name);

void Expand(nlohmann::json& node, int depth, Walk& walk) {
    if (node.is_array()) {
        for (auto it = node.begin(); it != node.end();) {
            if (!it->is_object() || !it->contains("include")) {
                Expand(*it, depth, walk);
                ++it;
                continue;
            }
            const nlohmann::json& name = (*it)["include"];
            if (!name.is_string() || depth >= MAX_INCLUDE_DEPTH) {
                if (!walk.Quiet) Log::Error("Scene template: include {} refused", name.dump());
                walk.Refused = true;
                it = node.erase(it);
                continue;
            }
            const std::string included = name.get<std::string>();
            // The template's own expansion stands for expanding it here when it reached no limit from
            // here either; otherwise (a deep chain, an include of itself) it is expanded in place.
            const Expansion& kept = ExpansionOf(included);
            const bool reuse = kept.Clean && depth + 1 + kept.Height <= MAX_INCLUDE_DEPTH;
            const std::shared_ptr<const nlohmann::json>* raw =
                kept.Readable && !reuse ? &Parsed(included) : nullptr;
            if (!kept.Readable || (raw && !*raw)) {
                it = node.erase(it);
                continue;
            }
            nlohmann::json expanded = reuse ? *kept.Document : **raw;
            Walk inner{walk.Quiet};
            if (reuse) {
                // Only the members given here are new: they replace the template's, then expand.
                for (auto& [key, value] : it->items()) {
                    if (key == "include") continue;
                    nlohmann::json& member = expanded[key];
                    member = std::move(value);
                    Expand(member, depth + 1, inner);
                }
                inner.Height = std::max(inner.Height, kept.Height);
            } else {
                for (const auto& [key, value] : it->items())
                    if (key != "include") expanded[key] = value;
                Expand(expanded, depth + 1, inner);
            }
            walk.Height = std::max(walk.Height, inner.Height + 1);
            walk.Refused = walk.Refused || inner.Refused;
            *it = std::move(expanded);
            ++it;
        }
    } else if (node.is_object()) {
        for (auto& [key, value] : node.items()) Expand(value, depth, walk);
    }
}

const Expansion& ExpansionOf(const std::string& name) {
    static const Expansion BUSY{nullptr, true, 0, false, true};
    auto [it, added] = Expanded().try_emplace(name);
    Expansion& entry = it->second;
    if (!added) return entry.Busy ? BUSY : entry;
    const std::shared_ptr<const nlohmann::json>& raw = Parsed(name);
    if (!raw) return entry;
    entry.Readable = true;
    entry.Busy = true;
    nlohmann::json document = *raw;
    Walk walk{true};
    Expand(document, 0, walk);
    // `entry` stays where it is: map nodes do not move as others are added.
    entry.Document = std::make_shared<const nlohmann::json>(std::move(document));
    entry.Height = walk.Height;
    entry.Clean = !walk.Refused;
    entry.Busy = false;
    return entry;
}

}  // namespace

std::shared_ptr<const nlohmann::json> Templates::Find(const std::string& name) {
    const Expansion& kept = ExpansionOf(name);
    if (!kept.Document || kept.Clean) return kept.Document;
    // A refused include is one error line each time the template is asked for.
    std::optional<nlohmann::json> document = Load(name);
    return document ? std::make_shared<const nlohmann::json>(std::move(*document)) : nullptr;
}

std::optional<nlohmann::json> Templates::Load(const std::string& name) {
    const Expansion& kept = ExpansionOf(name);
    if (kept.Clean && kept.Document) return *kept.Document;
    if (!kept.Readable) return std::nullopt;
    const std::shared_ptr<const nlohmann::json>& raw = Parsed(name);
    if (!raw) return std::nullopt;
    std::optional<nlohmann::json> document = *raw;
    Walk walk;
    Expand(*document, 0, walk);
    return document;
}

void Templates::ExpandIncludes(nlohmann::json& node, int depth) {
    Walk walk;
    Expand(node, depth, walk);
}

std::shared_ptr<const nlohmann::json> Templates::Included(const nlohmann::json& name, int depth) {
    if (!name.is_string() || depth >= MAX_INCLUDE_DEPTH) {
        Log::Error("Scene template: include {} refused", name.dump());
        return nullptr;
    }
    return Parsed(name.get<std::string>());
}

std::shared_ptr<const nlohmann::json> Templates::Raw(const std::string& name) {
    return Parsed(name);
}

bool Templates::HasIncludes(const nlohmann::json& node) {
    // Asked of every component's settings as they are built: containers only, no key proxies.
    if (!node.is_structured()) return false;
    const bool list = node.is_array();
    for (const nlohmann::json& item : node) {
        if (!item.is_structured()) continue;
        if ((list && item.is_object() && item.contains("include")) || HasIncludes(item)) return true;
    }
    return false;
}

void Templates::ClearCache() {
    Expanded().clear();
    Cache().clear();
}

}  // namespace heave
