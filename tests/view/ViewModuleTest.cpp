/*
 * Checks both outcomes of loading the view backend: the default paths lead to the module beside
 * the running executable, and an unusable path gives false with a one-line error. Both tests rely
 * on Linux's /proc.
 */
#include "view/ViewModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace heave {
namespace {

namespace fs = std::filesystem;

// A library this process has loaded anyway, to stand for a shared object that is no view module.
std::string SomeLoadedLibrary() {
    std::ifstream maps("/proc/self/maps");
    // A maps line begins with addresses, permissions, offset, device and inode, none holding a
    // slash, so the first slash starts the path.
    for (std::string line; std::getline(maps, line);)
        if (const auto at = line.find('/');
            at != std::string::npos && line.find("libsqlite3") != std::string::npos)
            return line.substr(at);
    // Empty when no such library is mapped; the caller then drops that case instead of failing.
    return "";
}

TEST(ViewModuleTest, TheModuleBesideTheProgramIsLoaded) {
    const std::vector<std::string> paths = ViewModulePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(fs::path(paths[0]).filename(), VIEW_MODULE_FILE);
    EXPECT_EQ(fs::path(paths[0]).parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
    std::string error;
    EXPECT_TRUE(LoadViewBackend(error)) << error;
}

// Whatever goes wrong, one line that names the file, and no backend.
TEST(ViewModuleTest, WhatCannotBeLoadedIsSaidInOneLine) {
    // The process id keeps simultaneous runs from deleting each other's files.
    const fs::path dir = fs::temp_directory_path() / ("heave-module-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path text = dir / "heave-view.so";
    // The temporary stream closes with this statement, so the text is written before loading is
    // tried.
    std::ofstream(text) << "not a library\n";
    struct Case {
        std::string path;
        std::string says;
    };
    // "missing" is never created, so the first path names no file; the second exists but holds
    // plain text.
    std::vector<Case> cases = {{(dir / "missing" / "heave-view.so").string(), "no heave-view.so in"},
                               {text.string(), text.string()}};
    if (const std::string library = SomeLoadedLibrary(); !library.empty())
        cases.push_back({library, "no view module"});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadViewBackend(error, {c.path})) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace heave
