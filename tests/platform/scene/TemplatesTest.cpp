#include "platform/scene/Templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// Keeps the settings it was configured with, so a built tree shows what its template said.
class Settings : public Component {
public:
    json Given;
    void Configure(const json& data) override { Given = data; }
};

/// A built tree as data: names, active flags, positions, components' settings, children in order.
json Dump(const GameObject& object) {
    json out = {{"name", object.Name()}, {"active", object.ActiveSelf()}};
    const Vector3 p = object.GetTransform().LocalPosition();
    out["position"] = {p.x, p.y, p.z};
    for (const Settings* settings : object.GetComponents<Settings>())
        out["settings"].push_back(settings->Given);
    for (const GameObject* child : object.Children()) out["children"].push_back(Dump(*child));
    return out;
}

/// A resources folder of its own with the templates a test writes.
class TemplatesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "heave-templates-XXXXXX").string();
        m_root = mkdtemp(pattern.data());
        Resources::SetRoot(m_root);
        Templates::ClearCache();
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) m_errors.push_back(text);
        });
    }
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        Templates::ClearCache();
        Resources::SetRoot({});
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    void Write(const std::string& name, const json& document) {
        const fs::path path = m_root / (name + ".json");
        fs::create_directories(path.parent_path());
        std::ofstream(path) << document.dump();
    }
    // An include chain t/0 -> t/1 -> ... -> t/(length - 1), each a child of the one before.
    void WriteChain(int length) {
        for (int i = 0; i < length; ++i) {
            json node = {{"name", "link" + std::to_string(i)}, {"children", json::array()}};
            if (i + 1 < length) node["children"].push_back({{"include", "t/" + std::to_string(i + 1)}});
            Write("t/" + std::to_string(i), node);
        }
    }
    static int Links(const json& node) {
        int depth = 1;
        for (const json& child : node.value("children", json::array()))
            depth = std::max(depth, 1 + Links(child));
        return depth;
    }

    fs::path m_root;
    Connection m_log;
    std::vector<std::string> m_errors;
};

// A piece included in many places, with its own members replaced there, and an include inside a
// replacing member: every place gets the piece as written, whichever loads first.
TEST_F(TemplatesTest, APieceIncludedInManyPlacesIsTheSameInEach) {
    Write("worker",
          {{"name", "Worker"}, {"active", false}, {"components", {{{"type", "Walker"}, {"speed", 2}}}}});
    Write("hat", {{"name", "Hat"}});
    Write("workers",
          {{"name", "Workers"},
           {"children",
            {{{"include", "worker"}, {"name", "Worker_01"}},
             {{"include", "worker"}, {"name", "Worker_02"}, {"children", {{{"include", "hat"}}}}}}}});
    Write("squad", {{"name", "Squad"}, {"children", {{{"include", "workers"}}, {{"include", "worker"}}}}});

    const json worker = {
        {"name", "Worker"}, {"active", false}, {"components", {{{"type", "Walker"}, {"speed", 2}}}}};
    json second = worker;
    second["name"] = "Worker_02";
    second["children"] = {{{"name", "Hat"}}};
    json first = worker;
    first["name"] = "Worker_01";
    const json workers = {{"name", "Workers"}, {"children", {first, second}}};
    const json squad = {{"name", "Squad"}, {"children", {workers, worker}}};

    for (const char* order : {"squad first", "pieces first"}) {
        SCOPED_TRACE(order);
        Templates::ClearCache();
        if (std::string(order) == "pieces first") {
            ASSERT_TRUE(Templates::Load("workers"));
        }
        EXPECT_EQ(Templates::Load("squad"), squad);
        EXPECT_EQ(Templates::Load("workers"), workers);
        EXPECT_EQ(Templates::Load("squad"), squad) << "a second load is the same";
        const auto shared = Templates::Find("squad");
        ASSERT_TRUE(shared);
        EXPECT_EQ(*shared, squad);
        EXPECT_EQ(Templates::Find("squad"), shared) << "read once, shared after";
    }
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

// Includes nest eight deep at most, counted from the template loaded, however the chain is entered;
// each load past the limit logs its refusal.
TEST_F(TemplatesTest, IncludesNestEightDeepFromTheTemplateLoaded) {
    WriteChain(12);
    struct Case {
        int From;
        int Links;
        std::size_t Refusals;
    };
    // Loaded in this order, so later loads meet the pieces' kept expansions.
    for (const Case c : {Case{0, 9, 1}, Case{3, 9, 0}, Case{5, 7, 0}, Case{2, 9, 1}}) {
        SCOPED_TRACE(c.From);
        m_errors.clear();
        const auto loaded = Templates::Load("t/" + std::to_string(c.From));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Links(*loaded), c.Links);
        EXPECT_EQ(m_errors.size(), c.Refusals);
        const auto shared = Templates::Find("t/" + std::to_string(c.From));
        ASSERT_TRUE(shared);
        EXPECT_EQ(*shared, *loaded);
    }
}

TEST_F(TemplatesTest, ATemplateIncludingItselfStopsAtTheLimit) {
    Write("loop", {{"name", "Loop"}, {"children", {{{"include", "loop"}, {"name", "Inner"}}}}});
    for (int load = 0; load < 2; ++load) {
        m_errors.clear();
        const auto loaded = Templates::Load("loop");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Links(*loaded), 9);
        EXPECT_EQ(m_errors.size(), 1u);
    }
}

// What cannot be included is left out, with one line, and the rest of the list stays.
TEST_F(TemplatesTest, AnIncludeThatCannotBeReadIsLeftOut) {
    Write("part", {{"name", "Part"}});
    Write("broken", {{"name", "Broken"},
                     {"children", {{{"include", "missing"}}, {{"include", 7}}, {{"include", "part"}}}}});
    for (int load = 0; load < 2; ++load) {
        m_errors.clear();
        EXPECT_EQ(Templates::Load("broken"), json({{"name", "Broken"}, {"children", {{{"name", "Part"}}}}}));
        EXPECT_EQ(m_errors.size(), load == 0 ? 2u : 1u)
            << "the missing file is reported once, the bad name each time";
    }
    EXPECT_EQ(Templates::Find("missing"), nullptr);
}

// Building a template with its includes read in place makes the very tree the expanded template makes.
TEST_F(TemplatesTest, IncludesReadInPlaceBuildWhatTheExpandedTemplateBuilds) {
    ComponentRegistry::Register<Settings>("Settings");
    Write("hat",
          {{"name", "Hat"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Settings"}, {"size", 1}}}}});
    Write("worker", {{"name", "Worker"},
                     {"active", false},
                     {"components", {{{"type", "Settings"}, {"speed", 2}}}},
                     {"children", {{{"include", "hat"}}}}});
    Write(
        "squad",
        {{"name", "Squad"},
         {"components",
          {{{"type", "Settings"},
            {"inline", {{"name", "Inline"}, {"children", {{{"include", "hat"}, {"name", "InlineHat"}}}}}}}}},
         {"children",
          {{{"include", "worker"}, {"name", "Worker_01"}, {"position", {1, 0, 0}}},
           {{"include", "worker"},
            {"name", "Worker_02"},
            {"components", {{{"type", "Settings"}, {"speed", 9}}}}},
           {{"include", "worker"}, {"name", "Bare"}, {"children", {{{"include", "hat"}, {"active", false}}}}},
           {{"include", 12}},
           {{"include", "no_such_piece"}},
           {{"name", "Plain"}, {"children", {{{"include", "hat"}}}}}}}});
    Write("literal", {{"include", "hat"}, {"name", "Literal"}});
    WriteChain(12);

    for (const std::string name : {"squad", "worker", "literal", "t/0", "t/4"}) {
        SCOPED_TRACE(name);
        Templates::ClearCache();
        const std::optional<json> expanded = Templates::Load(name);
        ASSERT_TRUE(expanded);
        Scene scene;
        const GameObject* fromExpanded = scene.Instantiate(*expanded);
        m_errors.clear();
        const std::shared_ptr<const json> raw = Templates::Raw(name);
        ASSERT_TRUE(raw);
        const GameObject* inPlace = scene.InstantiateIncluding(*raw);
        ASSERT_TRUE(fromExpanded && inPlace);
        EXPECT_EQ(Dump(*inPlace), Dump(*fromExpanded));
        EXPECT_EQ(m_errors.size(), name == "squad" ? 1u
                                   : name == "t/0" ? 1u
                                                   : 0u)
            << "each refused include is one line, as loading it is";
    }

    // The scene's objects are list entries: one may be an include itself, one that cannot be used builds
    // nothing.
    Templates::ClearCache();
    const json objects = {
        {{"include", "worker"}, {"name", "Listed"}}, {{"include", false}}, {{"name", "Own"}}};
    json expandedObjects = objects;
    Templates::ExpandIncludes(expandedObjects);
    Scene scene;
    json built = json::array();
    json expected = json::array();
    for (const json& entry : objects)
        if (const GameObject* object = scene.InstantiateIncluding(entry, nullptr, true))
            built.push_back(Dump(*object));
    for (const json& entry : expandedObjects) expected.push_back(Dump(*scene.Instantiate(entry)));
    EXPECT_EQ(built, expected);
    EXPECT_EQ(built.size(), 2u);
}

}  // namespace
}  // namespace heave
