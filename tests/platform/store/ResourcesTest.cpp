/*
 * Checks that resources load by name from a root folder and that names leading out of it are
 * refused. The fixture builds a fresh temporary tree per test, points the shared Resources root at
 * it, and resets the root before deleting the tree. Log output is part of the contract: a missing
 * name gives one warning, a refused name one error, both counted through a scoped subscription to
 * the log.
 */
#include "platform/store/Resources.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

// The handler captures this, so an instance must stay where it was constructed until its
// destructor unsubscribes. Lines is declared before Subscription, so the vector exists before the
// first message can arrive.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }
};

void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read straight away.
    std::ofstream(path, std::ios::binary) << text;
}

/// A resources folder of its own, with a secret file beside it that no name may reach.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than c_str().
        std::string pattern = (fs::path(testing::TempDir()) / "heave-resources-XXXXXX").string();
        m_base = mkdtemp(pattern.data());
        m_root = m_base / "resources";
        WriteAll(m_root / "SPEED_CAP.json", R"({"Cap": 4})");
        WriteAll(m_root / "notes", "plain notes");
        WriteAll(m_root / "both", "without extension");
        WriteAll(m_root / "both.json", "with extension");
        WriteAll(m_root / "table.csv", "a,b");
        WriteAll(m_root / "templates" / "squad.json", R"({"name": "squad"})");
        WriteAll(m_root / "..hidden.json", "dots are fine inside a segment");
        WriteAll(m_base / "secret.json", "outside the root");
        fs::create_directories(m_base / "elsewhere");
        WriteAll(m_base / "elsewhere" / "x.json", "outside too");
        // Three links tell targets apart: escape.json and linked lead outside the root, while
        // alias.json stays inside and must still load.
        fs::create_symlink(m_base / "secret.json", m_root / "escape.json");
        fs::create_symlink(m_root / "SPEED_CAP.json", m_root / "alias.json");
        fs::create_directory_symlink(m_base / "elsewhere", m_root / "linked");
        Resources::SetRoot(m_root);
    }
    void TearDown() override {
        // The root outlives the fixture object, so it is reset before its folder disappears.
        Resources::SetRoot({});
        std::error_code ec;
        // remove_all deletes links themselves, not their targets, and the error_code overload
        // keeps a failed cleanup from throwing.
        fs::remove_all(m_base, ec);
    }

    fs::path m_base, m_root;
};

TEST_F(ResourcesTest, FindsANameWithOrWithoutItsJsonExtension) {
    EXPECT_EQ(Resources::LoadText("SPEED_CAP"), R"({"Cap": 4})");
    EXPECT_EQ(Resources::LoadText("SPEED_CAP.json"), R"({"Cap": 4})");
    EXPECT_EQ(Resources::LoadText("templates/squad"), R"({"name": "squad"})");
    EXPECT_EQ(Resources::LoadText("notes"), "plain notes") << "the exact name when there is no .json file";
    EXPECT_EQ(Resources::LoadText("both"), "with extension") << "the .json file comes first";
    EXPECT_EQ(Resources::LoadText("table.csv"), "a,b");
    EXPECT_EQ(Resources::LoadText("alias"), R"({"Cap": 4})") << "a link inside the folder is fine";
    EXPECT_EQ(Resources::LoadText("..hidden"), "dots are fine inside a segment");
}

TEST_F(ResourcesTest, AMissingResourceIsNulloptWithOneWarning) {
    LogCapture log;
    EXPECT_EQ(Resources::LoadText("NO_SUCH_KEY"), std::nullopt);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].second, LogType::Warning);
    EXPECT_NE(log.Lines[0].first.find("NO_SUCH_KEY"), std::string::npos) << log.Lines[0].first;
    // This load comes after the line count was checked, so whatever it logs does not affect the
    // single-warning check.
    EXPECT_EQ(Resources::LoadText("templates"), std::nullopt) << "a folder is not a resource";
}

struct NameCase {
    std::string Name;
    bool Safe;
};

class ResourcesNames : public ResourcesTest, public testing::WithParamInterface<NameCase> {};

TEST_P(ResourcesNames, RefusesEveryWayOutOfTheFolder) {
    const NameCase& c = GetParam();
    EXPECT_EQ(Resources::IsSafeName(c.Name), c.Safe);
    // Accepted names stop here; the rest describes refusals only.
    if (c.Safe) return;
    LogCapture log;
    EXPECT_EQ(Resources::LoadText(c.Name), std::nullopt);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].second, LogType::Error);
    EXPECT_EQ(log.Lines[0].first.find('\n'), std::string::npos) << "names are logged on one line";
}

// The embedded NUL needs the explicit length 15 (9 + 1 + 5), or the string would end at SPEED_CAP,
// which is a safe name. templates/../SPEED_CAP is refused although it would resolve inside the
// root, whereas "..hidden" passes because its dots are only part of a segment. "escape" and
// "linked/x" look harmless as text; only the links on disk make them unsafe.
INSTANTIATE_TEST_SUITE_P(Names, ResourcesNames,
                         testing::Values(NameCase{"", false}, NameCase{"/etc/passwd", false},
                                         NameCase{"../secret", false},
                                         NameCase{"templates/../../secret", false},
                                         NameCase{"templates/../SPEED_CAP", false}, NameCase{"..", false},
                                         NameCase{"templates\\squad", false},
                                         NameCase{std::string("SPEED_CAP\0.json", 15), false},
                                         NameCase{"escape", false}, NameCase{"escape.json", false},
                                         NameCase{"linked/x", false}, NameCase{"evil\n/../x", false},
                                         NameCase{"SPEED_CAP", true}, NameCase{"templates/squad", true},
                                         NameCase{"./SPEED_CAP", true}, NameCase{"..hidden", true}));

TEST_F(ResourcesTest, TheRootIsMadeAbsoluteAndAnEmptyOneMeansTheAutomaticLookup) {
    const fs::path before = fs::current_path();
    // The working folder is process-wide, so it is changed just long enough to resolve the
    // relative root, then restored before the checks.
    fs::current_path(m_base);
    Resources::SetRoot("resources");
    fs::current_path(before);
    EXPECT_EQ(Resources::Root(), m_root);
    EXPECT_EQ(Resources::LoadText("SPEED_CAP"), R"({"Cap": 4})")
        << "a later change of folder does not move it";

    Resources::SetRoot({});
    EXPECT_NE(Resources::Root(), m_root);
    EXPECT_TRUE(fs::is_directory(Resources::Root())) << "the build finds the game's own resources folder";
}

}  // namespace
}  // namespace heave
