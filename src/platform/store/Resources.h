#pragma once
// The resource loader: text resources by name from the game's resources folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace heave {

/// Finds and reads the default documents and other text resources. Names are relative, '/'-separated
/// and never leave the resources folder.
class Resources {
public:
    /// Uses `dir` as the resources folder (the --resources option); an empty path goes back to the
    /// automatic lookup of Root().
    static void SetRoot(std::filesystem::path dir);

    /// The folder set by SetRoot, else the first existing of <exe dir>/resources,
    /// <exe dir>/../share/heave/resources, the installed folder and the source tree's folder.
    /// Empty when none exists.
    static std::filesystem::path Root();

    /// The text of resource `name`. A name without an extension finds name + ".json" ("SPEED_CAP",
    /// "templates/squad"), then the exact name; a name with one finds the exact name, then name +
    /// ".json". A missing resource logs a warning, a refused name an error; both give nullopt.
    static std::optional<std::string> LoadText(std::string_view name);

    /// False for an empty or absolute name, a ".." segment, a backslash or NUL, and a name that
    /// resolves (symbolic links followed) outside Root().
    static bool IsSafeName(std::string_view name);
};

}  // namespace heave
