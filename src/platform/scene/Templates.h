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

    /// Expands every include inside `node`. A template that cannot be read is logged and left out.
    static void ExpandIncludes(nlohmann::json& node);

    /// Forgets the parsed and expanded documents (the resources root changed).
    static void ClearCache();
};

}  // namespace heave
