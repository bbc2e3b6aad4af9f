// Export and import of the whole save through the command line.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/PrefBackups.h"
#include "platform/store/SqlitePrefStore.h"
#include "support/ProgramRun.h"

namespace heave {
namespace {

namespace fs = std::filesystem;
using support::RunResult;

// Each helper starts the program on the directory from SaveDir(), so scripts, exports, imports and
// the stores the tests open directly all see one save.
class SaveTransferTest : public support::ProgramRun {
protected:
    // Binary mode keeps the bytes as they were written, without newline translation. A file that
    // cannot be opened gives an empty string, not an error.
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    RunResult Export(const fs::path& file) const {
        return Run({"--export", file.string(), "--save-dir", SaveDir()});
    }
    RunResult Import(const fs::path& file) const {
        return Run({"--import", file.string(), "--save-dir", SaveDir()});
    }
};

// Export, play on, import: the game is exactly where it was at the export.
TEST_F(SaveTransferTest, ExportThenImportRestoresTheStateExactly) {
    ASSERT_EQ(RunScript("autotap on\nmoney 300\nbuy NewWorker\nbuy Power\nbuy Income\nseconds 30\n").Code, 0);
    const fs::path exported = m_dir / "save.json";
    const RunResult exportRun = Export(exported);
    ASSERT_EQ(exportRun.Code, 0) << exportRun.Err;
    EXPECT_NE(exportRun.Out.find("exported"), std::string::npos);
    // Taken before the next run, so whatever that run writes to the save is not in it. Compared as
    // text, an integer and a float of equal value differ, which the JSON library's own comparison
    // would let pass.
    const std::string saved = SqlitePrefStore::Open(SaveDir())->Dump().dump();
    // The state a run starts from: its first frame and its preferences.
    const RunResult before = RunScript("frames 1\nstate\nprefs\n");
    ASSERT_EQ(before.Code, 0) << before.Err;

    // Moves the save away from the exported one. Without this the checks below would also hold for
    // an import that did nothing.
    ASSERT_EQ(RunScript("autotap on\nmoney 5000\nbuy NewWorker\nbuy Merge\nseconds 40\n").Code, 0);
    const RunResult imported = Import(exported);
    ASSERT_EQ(imported.Code, 0) << imported.Err;
    std::vector<std::string> names;
    // A directory is listed in no particular order, so NewestFirst picks the backup the import
    // just made. With no backup at all, at(0) throws and the test fails.
    for (const auto& entry : fs::directory_iterator(fs::path(SaveDir()) / "backups"))
        names.push_back(entry.path().filename().string());
    EXPECT_NE(
        imported.Out.find("backed up as " +
                          (fs::path(SaveDir()) / "backups" / PrefBackups::NewestFirst(names).at(0)).string()),
        std::string::npos)
        << imported.Out;
    // Compared before the next script, because a run can itself write to the save.
    EXPECT_EQ(SqlitePrefStore::Open(SaveDir())->Dump().dump(), saved) << "every key and value as exported";

    const RunResult after = RunScript("frames 1\nstate\nprefs\n");
    ASSERT_EQ(after.Code, 0) << after.Err;
    EXPECT_EQ(after.Out, before.Out) << "the same state and preferences as after the export";
    // One line for state and one for prefs, so two empty outputs cannot pass as equal.
    EXPECT_EQ(before.Lines().size(), 2u);
}

TEST_F(SaveTransferTest, ADocumentThatCannotBeUsedChangesNothing) {
    ASSERT_EQ(RunScript("money 77\nframes 60\n").Code, 0);
    const fs::path good = m_dir / "good.json";
    ASSERT_EQ(Export(good).Code, 0);
    const std::string document = Read(good);
    auto before = SqlitePrefStore::Open(SaveDir())->Dump();

    nlohmann::json foreign = nlohmann::json::parse(document);
    foreign["format"] = "another-game";
    // Half a document leaves its outer object unclosed, so it does not parse. The foreign one
    // parses and differs only in its format. The damaged one swaps the first "int" tag for "flt",
    // five characters for five, so the JSON stays well formed and only the tag is wrong. The
    // export must therefore hold an integer, or replace throws.
    const struct {
        std::string Name, Text;
        const char* Reason;
    } cases[] = {
        {"truncated.json", document.substr(0, document.size() / 2), "not a JSON object"},
        {"foreign.json", foreign.dump(), "not a Heave save export"},
        {"damaged.json", std::string(document).replace(document.find("\"int\""), 5, "\"flt\""), "not int"},
    };
    for (const auto& c : cases) {
        const RunResult result = Import(Write(c.Name, c.Text));
        EXPECT_EQ(result.Code, 2) << c.Name;
        EXPECT_NE(result.Err.find(c.Reason), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find("the save is unchanged"), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << "one line";
    }
    // A directory, a device that never ends and a path that does not exist. An import that read
    // the device to its end would hang here.
    for (const std::string& path : {m_dir.string(), std::string("/dev/zero"), (m_dir / "absent").string()}) {
        const RunResult result = Import(path);
        EXPECT_EQ(result.Code, 2) << path;
        EXPECT_NE(result.Err.find("the save is unchanged"), std::string::npos) << result.Err;
    }
    EXPECT_EQ(SqlitePrefStore::Open(SaveDir())->Dump(), before);
}

}  // namespace
}  // namespace heave
