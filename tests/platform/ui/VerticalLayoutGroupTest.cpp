// Columns of the UI model and pieces made from templates while the game runs: a column stacks its active
// children in order, at their own heights and scales, from its top or its bottom; a piece comes from its
// template under its parent, awake; a template that is not there makes nothing.
#include "platform/ui/VerticalLayoutGroup.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTemplate.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

struct ColumnCase {
    const char* name;
    const char* settings;          // the group's template settings
    std::vector<float> heights;    // the children's heights; a negative one is an inactive child
    float scaleOfSecond;           // the second child's scale
    std::vector<float> positions;  // the expected anchored y of each active child
    float anchorY;                 // where they hang from: 1 the top, 0 the bottom
};

class VerticalLayoutGroupTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(VerticalLayoutGroupTest, StacksTheActiveChildren) {
    const ColumnCase& c = GetParam();
    RegisterUiComponentTypes();
    Scene scene;
    nlohmann::json column = {
        {"name", "Column"},
        {"components",
         {{{"type", "RectTransform"}, {"sizeDelta", {200, 800}}}, nlohmann::json::parse(c.settings)}}};
    for (std::size_t i = 0; i < c.heights.size(); ++i)
        column["children"].push_back(
            {{"name", "Child" + std::to_string(i)},
             {"active", c.heights[i] >= 0},
             {"scale", {1, i == 1 ? c.scaleOfSecond : 1.0f, 1}},
             {"components",
              {{{"type", "RectTransform"}, {"sizeDelta", {100, c.heights[i] < 0 ? 50 : c.heights[i]}}}}}});
    column["components"][1]["type"] = "VerticalLayoutGroup";
    GameObject* object = scene.Instantiate(column);
    scene.Step();  // laid out when it starts
    std::vector<float> positions;
    for (GameObject* child : object->Children()) {
        if (!child->ActiveSelf()) continue;
        const RectTransform* rect = child->GetComponent<RectTransform>();
        positions.push_back(rect->AnchoredPosition().y);
        EXPECT_FLOAT_EQ(rect->AnchorMin().y, c.anchorY) << c.name;
        EXPECT_FLOAT_EQ(rect->Pivot().y, c.anchorY) << c.name;
        EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 0) << c.name << ": centred across";
    }
    EXPECT_EQ(positions, c.positions) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Columns, VerticalLayoutGroupTest,
    ::testing::Values(
        ColumnCase{"top down", R"({"spacing": 10})", {100, 100, 100}, 1, {0, -110, -220}, 1},
        ColumnCase{"padding and an inactive child",
                   R"({"spacing": 10, "padding": 20})",
                   {100, -1, 60},
                   1,
                   {-20, -130},
                   1},
        ColumnCase{"a scaled child takes its scaled height",
                   R"({"spacing": 0})",
                   {100, 100, 100},
                   0.5f,
                   {0, -100, -150},
                   1},
        ColumnCase{"bottom up", R"({"spacing": 5, "direction": "BottomToTop"})", {40, 40}, 1, {0, 45}, 0}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A column rebuilt after a child joined places it after the others.
TEST(VerticalLayoutGroupRebuildTest, AChildAddedLaterJoinsTheColumnOnRebuild) {
    RegisterUiComponentTypes();
    const fs::path root =
        fs::temp_directory_path() /
        ("heave-column-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / "piece.json")
        << R"({"name": "Piece", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Button"}]})";
    Resources::SetRoot(root);
    Templates::ClearCache();
    {
        Scene scene;
        GameObject* column = scene.CreateObject("Column");
        column->AddComponent<RectTransform>();
        auto* group = column->AddComponent<VerticalLayoutGroup>();
        group->SetSpacing(20);
        scene.Step();
        GameObject* first = UiTemplate::Instantiate(scene, "templates/piece", column);
        GameObject* second = UiTemplate::Instantiate(scene, "templates/piece", column);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second->GetComponent<Button>(), nullptr) << "the piece is its template";
        group->Rebuild();
        EXPECT_EQ(group->ActiveChildCount(), 2);
        EXPECT_FLOAT_EQ(second->GetComponent<RectTransform>()->AnchoredPosition().y, -100);

        support::LogCapture log;
        EXPECT_EQ(UiTemplate::Instantiate(scene, "templates/nothing_here", column), nullptr);
        EXPECT_EQ(column->Children().size(), 2u) << "a missing template makes nothing";
    }
    Resources::SetRoot({});
    Templates::ClearCache();
    fs::remove_all(root);
}

}  // namespace
}  // namespace heave
