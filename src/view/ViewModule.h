#pragma once
// Loads the view backend from its shared module, so that the window libraries are read from disk only by
// a run that opens a window or saves a screenshot. The module is looked for beside the running program
// (the build tree) and in the library folder of the installation the program runs from.

#include <memory>
#include <string>
#include <vector>

#include "view/ViewBackend.h"

namespace heave {

/// The module's file name.
inline constexpr const char* VIEW_MODULE_FILE = "heave-view.so";

/// Where the module is looked for, in order.
std::vector<std::string> ViewModulePaths();

/// A backend from the first of `paths` that exists (ViewModulePaths() when empty); null with a one-line
/// reason in `error` when none does, or it is no view module of this build. The backend logs to the log.
std::unique_ptr<ViewBackend> LoadViewBackend(std::string& error, const std::vector<std::string>& paths = {});

}  // namespace heave
