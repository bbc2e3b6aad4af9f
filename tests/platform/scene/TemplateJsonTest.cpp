// Template settings: a usable value is read, an unusable one leaves the setting alone with one warning
// naming component, object and key; and parts are found nearest first.
#include "platform/scene/TemplateJson.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

// Has no behaviour of its own. A read needs a component to name in its warning, and this class
// name is the "Settings" that the first test looks for in the text.
class Settings : public Component {};

class TemplateJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = scene.CreateObject("Crate")->AddComponent<Settings>();
        // Only warnings are collected, so log lines of another type don't disturb the counts the
        // tests check.
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    // The handler holds a pointer to this fixture while the log event is static, so it has to be
    // removed before the fixture is destroyed.
    void TearDown() override { Log::MessageReceived.Remove(m_log); }

    Scene scene;
    Settings* owner = nullptr;
    std::vector<std::string> warnings;
    Connection m_log;
};

TEST_F(TemplateJsonTest, NumbersAreReadOnlyWhenTheyFitTheSetting) {
    struct Case {
        const char* json;
        bool written;
        // The value the setting holds after the call: the one from the JSON, or the starting 7
        // when nothing was written.
        float expected;
    };
    const Case cases[] = {
        {R"({"speed": 2.5})", true, 2.5f},     {R"({"speed": -3})", true, -3.0f},
        {R"({"speed": 1e300})", false, 7.0f},  // past the float range: the conversion is not defined
        {R"({"speed": "fast"})", false, 7.0f}, {R"({"speed": null})", false, 7.0f},
        {R"({"other": 1})", false, 7.0f},  // absent: no warning either
    };
    std::string lastWarning;
    for (const Case& c : cases) {
        warnings.clear();
        // No document in the table contains 7, so an untouched setting can't be mistaken for one
        // that was read.
        float speed = 7.0f;
        EXPECT_EQ(TemplateJson::Read(nlohmann::json::parse(c.json), "speed", speed, *owner), c.written)
            << c.json;
        EXPECT_FLOAT_EQ(speed, c.expected) << c.json;
        // Tells a refused value from an absent key. For 1e300 nothing is written but the key is
        // there, so one warning is due; for {"other": 1} none is.
        const bool present = std::string(c.json).find("speed") != std::string::npos;
        EXPECT_EQ(warnings.size(), !c.written && present ? 1u : 0u) << c.json;
        // The list is cleared for each case and the last case gives no warning, so the text
        // checked after the loop comes from the null case.
        if (!warnings.empty()) lastWarning = warnings.back();
    }
    EXPECT_NE(lastWarning.find("Settings on 'Crate': 'speed'"), std::string::npos) << lastWarning;
}

TEST_F(TemplateJsonTest, WholeNumbersFlagsAndNamesKeepTheirKinds) {
    int count = 1;
    bool on = false;
    std::string name = "keep";
    // Each value is close to the wanted kind but not of it. 2.5 is not cut to 2, 1 does not count
    // as true, and 4 is not turned into text.
    const auto data = nlohmann::json::parse(R"({"count": 2.5, "on": 1, "name": 4})");
    EXPECT_FALSE(TemplateJson::Read(data, "count", count, *owner));
    EXPECT_FALSE(TemplateJson::Read(data, "on", on, *owner));
    EXPECT_FALSE(TemplateJson::Read(data, "name", name, *owner));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(on);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(warnings.size(), 3u);

    const auto good = nlohmann::json::parse(R"({"count": -4, "on": true, "name": "Rope0"})");
    EXPECT_TRUE(TemplateJson::Read(good, "count", count, *owner));
    EXPECT_TRUE(TemplateJson::Read(good, "on", on, *owner));
    EXPECT_TRUE(TemplateJson::Read(good, "name", name, *owner));
    EXPECT_EQ(count, -4);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "Rope0");
}

TEST_F(TemplateJsonTest, NameListsSkipWhatIsNoName) {
    // Starts filled, so the test can tell a list left alone from one that was emptied or replaced.
    std::vector<std::string> names = {"default"};
    // A bare string is not taken as a list of one; the read is refused and the default stays.
    EXPECT_FALSE(TemplateJson::Read(nlohmann::json::parse(R"({"ropes": "Rope0"})"), "ropes", names, *owner));
    EXPECT_EQ(names, std::vector<std::string>{"default"});
    // One bad entry does not refuse the list: the 3 is dropped, the two names keep their order,
    // and "default" is replaced rather than added to.
    EXPECT_TRUE(TemplateJson::Read(nlohmann::json::parse(R"({"ropes": ["Rope0", 3, "Rope2"]})"), "ropes",
                                   names, *owner));
    EXPECT_EQ(names, (std::vector<std::string>{"Rope0", "Rope2"}));
    // Counted over both reads, since nothing clears the list between them.
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(TemplateJsonTest, VectorsComeAsListsOrNamedMembers) {
    EXPECT_EQ(TemplateJson::ParseVector3(nlohmann::json::parse("[1, 2, 3]")), Vector3(1, 2, 3));
    // Named members may be left out and then count as 0, whereas a list needs all three numbers,
    // as "[1, 2]" below shows.
    EXPECT_EQ(TemplateJson::ParseVector3(nlohmann::json::parse(R"({"y": 2})")), Vector3(0, 2, 0));
    for (const char* bad : {"[1, 2]", "[1, 2, \"3\"]", R"({"x": 1e300})", "7", "null"})
        EXPECT_FALSE(TemplateJson::ParseVector3(nlohmann::json::parse(bad))) << bad;
}

// Two squads under one parent: each finds its own part first, and a part only the parent has is found up
// the chain.
TEST(GameObjectFindNearestTest, FindsTheNearestObjectOfThatName) {
    Scene scene;
    GameObject* road = scene.CreateObject("Road");
    GameObject* first = scene.CreateObject("Squad", road);
    GameObject* second = scene.CreateObject("Squad", road);
    GameObject* firstRope = scene.CreateObject("Rope", first);
    GameObject* secondRope = scene.CreateObject("Rope", second);
    GameObject* marker = scene.CreateObject("Marker", road);
    // Has no children, so a search from here can only succeed by going up. "Marker" is reached
    // past the rope and the second squad, among the children of the road.
    GameObject* deep = scene.CreateObject("Worker", secondRope);

    EXPECT_EQ(first->FindNearest("Rope"), firstRope);
    EXPECT_EQ(second->FindNearest("Rope"), secondRope);
    EXPECT_EQ(deep->FindNearest("Rope"), secondRope) << "its own parent";
    EXPECT_EQ(deep->FindNearest("Marker"), marker) << "up the chain";
    // Both squads share this name and a parent; the starting object wins over its sibling.
    EXPECT_EQ(first->FindNearest("Squad"), first) << "itself first";
    EXPECT_EQ(first->FindNearest("Nowhere"), nullptr);
    EXPECT_EQ(first->FindNearest(""), nullptr);
}

}  // namespace
}  // namespace heave
