#pragma once
// Scene templates under resources/ (resources/templates/*.json): loading them and expanding their
// includes, so that screens and squads keep their pieces in files of their own.
//
// An include is an object {"include": "templates/name", …} anywhere in a list (children, components):
// it becomes the named template, and its other members replace the template's (a worker included
// fifteen times under fifteen names: {"include": "templates/squad/worker", "name": "Worker_03"}).

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace heave {

class Templates {
public:
    /// The template `name` ("templates/scene") with its includes expanded; null, with one error line,
    /// when it is missing or no object. Each document is read and parsed once per process.
    static std::optional<nlohmann::json> Load(const std::string& name);
    /// The same without a copy: the process keeps each expanded template, and callers that only read it
    /// (instantiate it) share it.
    static std::shared_ptr<const nlohmann::json> Find(const std::string& name);

    /// Expands every include inside `node`, as found `depth` includes deep. A template that cannot be
    /// read is logged and left out.
    static void ExpandIncludes(nlohmann::json& node, int depth = 0);

    /// Includes nest this deep at most, counted from the template loaded; a deeper one is refused.
    static constexpr int MAX_INCLUDE_DEPTH = 8;
    /// The document an include names (`name`, the include's member), as read, its own includes not
    /// expanded: what Scene::InstantiateIncluding builds from without copying it. Null, with one error
    /// line, for an include refused (not a name, or `depth` past the limit) or a template that cannot be
    /// used.
    static std::shared_ptr<const nlohmann::json> Included(const nlohmann::json& name, int depth);
    /// The template `name` as read, its includes not expanded; null, with one error line, when it is
    /// missing or no object.
    static std::shared_ptr<const nlohmann::json> Raw(const std::string& name);
    /// Whether `node` holds an include anywhere in its lists.
    static bool HasIncludes(const nlohmann::json& node);

    /// Forgets the parsed and expanded documents (the resources root changed).
    static void ClearCache();
};

}  // namespace heave
