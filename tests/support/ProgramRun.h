/*
 * Gives a test its own temporary folder and runs the program's entry function on string streams,
 * so that the exit code, standard output and error output come back as plain values. SetUp has to
 * make the folder before Write or a run can use it. RunScript passes a script in as standard input
 * to a headless run, and successive runs within one test get the same save folder.
 */
#pragma once
// Runs of the whole program for tests: in-process through RunHeave, in a folder of its own per test.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/Program.h"

namespace heave::support {

struct RunResult {
    int Code = 0;
    std::string Out, Err;
    /// The JSON lines of standard output (states, prefs, ui).
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(Out);
        // Other output may stand between the JSON lines: a line that does not open with a brace is
        // skipped. One that does but is malformed makes parse throw.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

/// A fixture with a fresh temporary folder per test; the save lives in its "save" folder.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the suite and test
        // names keep tests within one process apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("heave-program-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run could carry the same name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // Owner rights are added back first, since a folder without them could not be emptied. The
        // error code overloads keep a failure here from throwing.
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return m_dir / name;
    }
    std::string SaveDir() const { return (m_dir / "save").string(); }

    RunResult Run(std::vector<std::string> args, const std::string& input = "") const {
        std::istringstream in(input);
        std::ostringstream out, err;
        RunResult result;
        result.Code = RunHeave(args, in, out, err);
        result.Out = out.str();
        result.Err = err.str();
        return result;
    }
    RunResult RunScript(const std::string& script, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--headless", "--save-dir", SaveDir(), "--script", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, script);
    }

    std::filesystem::path m_dir;
};

}  // namespace heave::support
