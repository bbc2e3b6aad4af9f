// The golden run: a fixed ten-minute script with a fixed seed must give exactly the recorded states.
// It catches ordering and rounding changes that no unit test sees. After a deliberate change to the
// game, scripts/golden.sh records the run again; review the diff of tests/data/golden_run.jsonl.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/Program.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

/// The members of two states that differ, as "key: recorded → now", so a failure reads at a glance.
std::string Differences(const std::string& recorded, const std::string& now) {
    const nlohmann::json a = nlohmann::json::parse(recorded, nullptr, false);
    const nlohmann::json b = nlohmann::json::parse(now, nullptr, false);
    if (a.is_discarded() || b.is_discarded()) return "recorded: " + recorded + "\nnow:      " + now;
    std::string out;
    for (const auto& change : nlohmann::json::diff(a, b))
        out += change.value("op", "") + " " + change.value("path", "") + ": " +
               (change.contains("value") ? change["value"].dump() : std::string()) + "\n";
    return out;
}

TEST(GoldenRunTest, TenMinutesOfPlayGiveTheRecordedStates) {
    const fs::path data = HEAVE_TEST_DATA;
    const fs::path saveDir = fs::temp_directory_path() / ("heave-golden-" + std::to_string(getpid()));
    fs::remove_all(saveDir);

    std::istringstream in;
    std::ostringstream out, err;
    const int code = RunHeave({"--headless", "--seed", "1", "--save-dir", saveDir.string(), "--script",
                               (data / "golden_run.script").string()},
                              in, out, err);
    fs::remove_all(saveDir);
    ASSERT_EQ(code, 0) << err.str();

    std::ifstream recordedFile(data / "golden_run.jsonl");
    ASSERT_TRUE(recordedFile) << "no recorded run; scripts/golden.sh records it";
    const std::vector<std::string> recorded = LinesOf(recordedFile);
    std::istringstream nowStream(out.str());
    const std::vector<std::string> now = LinesOf(nowStream);

    ASSERT_EQ(now.size(), recorded.size()) << "the script prints one state every 30 s of play";
    for (std::size_t i = 0; i < now.size(); ++i)
        ASSERT_EQ(now[i], recorded[i])
            << "state " << i + 1 << " (after " << 30 * (i + 1) << " s) differs from the recording:\n"
            << Differences(recorded[i], now[i]);
}

}  // namespace
}  // namespace heave
