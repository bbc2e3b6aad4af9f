/*
 * Finds the view module on disk, loads it into the process and asks its entry function for a
 * backend. The search list is built first, the first regular file in it is opened, and the backend
 * made there is handed to the caller as its owner. Each failed step returns null with its own
 * reason in `error`, which is left untouched on success.
 */
#include "view/ViewModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/Log.h"

namespace heave {

namespace {

void WriteLog(BackendLog type, const char* message) {
    switch (type) {
        case BackendLog::Error:
            Log::Error(message);
            break;
        case BackendLog::Warning:
            Log::Warning(message);
            break;
        case BackendLog::Info:
            Log::Info(message);
            break;
    }
}

std::string Joined(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& path : paths) joined += (joined.empty() ? "" : ", ") + path;
    return joined;
}

}  // namespace

std::vector<std::string> ViewModulePaths() {
    std::vector<std::string> paths;
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    // When the link cannot be read, the list holds the installation folder alone.
    if (!failed) {
        const std::filesystem::path folder = program.parent_path();
        paths.push_back((folder / VIEW_MODULE_FILE).string());
        // Normalised so that ".." parts are gone and the text comparison below can spot the same
        // path.
        paths.push_back((folder / HEAVE_VIEW_MODULE_FROM_BIN / VIEW_MODULE_FILE).lexically_normal().string());
    }
    const std::string installed =
        (std::filesystem::path(HEAVE_INSTALL_VIEW_MODULE_DIR) / VIEW_MODULE_FILE).string();
    if (std::find(paths.begin(), paths.end(), installed) == paths.end()) paths.push_back(installed);
    return paths;
}

std::unique_ptr<ViewBackend> LoadViewBackend(std::string& error, const std::vector<std::string>& paths) {
    const std::vector<std::string> candidates = paths.empty() ? ViewModulePaths() : paths;
    std::string path;
    for (const std::string& candidate : candidates) {
        std::error_code failed;
        // The error code form does not throw: a candidate that cannot be examined is passed over
        // like an absent one.
        if (std::filesystem::is_regular_file(candidate, failed)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        error = fmt::format("Cannot load the view: no {} in {} (--headless plays without it)",
                            VIEW_MODULE_FILE, Joined(candidates));
        return nullptr;
    }
    // Never closed: the window libraries it brings keep threads and handlers of their own until the end.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // Reading dlerror also clears it, so the result is kept for both uses.
        const char* reason = dlerror();
        error = fmt::format("Cannot load the view {}: {}", path, reason ? reason : "unknown reason");
        std::replace(error.begin(), error.end(), '\n', ' ');
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateViewBackendFunction>(dlsym(module, VIEW_MODULE_ENTRY));
    if (!create) {
        error = fmt::format("Cannot load the view {}: it is no view module", path);
        return nullptr;
    }
    // The module checks the version itself and answers null on a mismatch; its messages come back
    // through WriteLog.
    std::unique_ptr<ViewBackend> backend(create(VIEW_MODULE_VERSION, &WriteLog));
    if (!backend)
        error = fmt::format("Cannot load the view {}: it was built for another version of heave", path);
    return backend;
}

}  // namespace heave
