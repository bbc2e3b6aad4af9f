// Hard kills of a scripted run at random moments: after each, the save passes SQLite's integrity check,
// the next run starts from it without setting anything aside, and no progress is lost that a per-second
// save had already written.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "support/ProgramRun.h"

namespace heave {
namespace {

namespace fs = std::filesystem;
using support::RunResult;

constexpr int KILLS = 24;

class HardKillTest : public support::ProgramRun {};

/// Runs the game on `script` and SIGKILLs it `delay` after it printed `afterLines` lines (0: after it
/// started); returns what it had printed by then.
std::string RunAndKill(const std::string& save, const std::string& script, std::chrono::milliseconds delay,
                       int afterLines) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(HEAVE_BINARY, HEAVE_BINARY, "--headless", "--save-dir", save.c_str(), "--script",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    // Waiting for the lines is bounded too: a run that prints nothing is killed after a minute.
    auto until =
        std::chrono::steady_clock::now() + (afterLines > 0 ? std::chrono::milliseconds(60000) : delay);
    bool timing = afterLines == 0;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        pollfd ready{out[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        if (poll(&ready, 1, static_cast<int>(left) + 1) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        printed.append(chunk, static_cast<std::size_t>(got));
        if (!timing && std::count(printed.begin(), printed.end(), '\n') >= afterLines) {
            timing = true;
            until = std::chrono::steady_clock::now() + delay;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // What it wrote before it died is still in the pipe.
    for (char chunk[4096];;) {
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        printed.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    return printed;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Money only grows in this script (automatic taps, income, no purchases), so a restart must find at
// least the money of the state printed one second before the last one the run printed: by the time a
// state is printed, the save of the second before it has been written.
TEST_F(HardKillTest, KillsAtRandomMomentsNeverCostASavedSecond) {
    std::string commands = "autotap on\n";
    for (int second = 0; second < 300; ++second) commands += "seconds 1\nstate\n";
    const fs::path script = Write("play.txt", commands);
    std::mt19937 random(20261225);  // fixed: a failure names a kill that can be run again
    std::uniform_int_distribution<int> delays(0, 700);
    int checked = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        const std::string save = (m_dir / ("save" + std::to_string(kill))).string();
        const std::chrono::milliseconds delay(delays(random));
        // Even kills come any time from the start (start-up, the first save); odd ones once two seconds
        // are printed, so each of those has a saved second to check.
        const int afterLines = kill % 2 == 0 ? 0 : 2;
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(afterLines) + " lines and " +
                     std::to_string(delay.count()) + " ms");
        const std::string printed = RunAndKill(save, script.string(), delay, afterLines);

        std::vector<double> money;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json state = nlohmann::json::parse(line, nullptr, false);
            if (state.is_object() && state.contains("money")) money.push_back(state["money"].get<double>());
        }
        const fs::path file = fs::path(save) / "prefs.db";
        if (fs::exists(file)) {
            EXPECT_EQ(IntegrityCheck(file), "ok");
        }

        const RunResult restart = Run({"--headless", "--frames", "1", "--save-dir", save});
        ASSERT_EQ(restart.Code, 0) << restart.Err;
        const double restored = restart.Lines().at(0)["money"].get<double>();
        if (money.size() >= 2) {
            EXPECT_GE(restored, money[money.size() - 2]) << "printed " << money.size() << " seconds";
            ++checked;
        }
        for (const auto& entry : fs::directory_iterator(save))
            EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
    }
    EXPECT_GE(checked, KILLS / 2) << "most kills came after a few saved seconds";
}

}  // namespace
}  // namespace heave
