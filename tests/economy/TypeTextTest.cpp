/*
 * Checks the typewriter by stepping a scene and comparing what the label shows at given times.
 * `SetText` starts a sentence with an optional delay, a line feed callback and an end callback,
 * and `OnStop` finishes it at once. The tests cover pauses, tags, multi-byte letters, and
 * sentences replaced or stopped midway. Callback results collect in `lineBreaks` and `ends`, which
 * keep adding up across the sentences of one test.
 */
#include "economy/TypeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/GameTestSupport.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

/// A typewriter and the label it types into. Frames are 1/60 s, so one character takes two frames
/// (0.025 s rounds up to the next frame).
class TypeTextTest : public ::testing::Test {
protected:
    // The typewriter made here is the first in the scene and so becomes the shared instance. The
    // label starts with "before", so an untouched label can be told from an emptied one.
    void SetUp() override {
        typer = scene.CreateObject("TypeText")->AddComponent<TypeText>();
        label = scene.CreateObject("Label")->AddComponent<Text>();
        label->SetText("before");
    }

    /// Records each distinct text the label shows while `seconds` pass.
    std::vector<std::string> Watch(double seconds) {
        // The first entry is whatever the label shows after the first step, which may still be the
        // old text. Later entries are added when the text differs from the previous one.
        std::vector<std::string> seen;
        const double end = scene.GetClock().Time + seconds;
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // add one frame too many.
        while (scene.GetClock().Time < end - 1e-6) {
            scene.Step();
            if (seen.empty() || seen.back() != label->GetText()) seen.push_back(label->GetText());
        }
        return seen;
    }

    Scene scene;
    TypeText* typer = nullptr;
    Text* label = nullptr;
    std::vector<int> lineBreaks;
    int ends = 0;
};

TEST_F(TypeTextTest, TypesOneCharacterAtATimeAfterTheDelay) {
    typer->SetText(label, "Hey", 0.2f, nullptr, [this] { ++ends; });
    scene.RunSeconds(0.15);
    EXPECT_EQ(label->GetText(), "before") << "nothing changes during the delay";
    // Covers the last 0.05 s of the delay plus three characters at two frames each, 0.1 s, with
    // time to spare.
    const std::vector<std::string> seen = Watch(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "H", "He", "Hey"}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(typer->IsTyping());
}

TEST_F(TypeTextTest, TagsAppearWholeAndPause) {
    typer->SetText(label, "a<b>bold</b>c", 0, nullptr, [this] { ++ends; });
    const std::vector<std::string> seen = Watch(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a<b>bold</b>"})) << "the tag with its content at once";
    EXPECT_EQ(ends, 0) << "a 0.4 s pause follows a tag";
    // Brings the total to 0.5 s, past the tag's pause, so the last letter can appear and the
    // sentence can end.
    scene.RunSeconds(0.2);
    EXPECT_EQ(label->GetText(), "a<b>bold</b>c");
    EXPECT_EQ(ends, 1);

    // With no closing bracket the rest counts as one tag, so it appears whole and the usual 0.4 s
    // pause still comes before the end.
    typer->SetText(label, "x<broken", 0, nullptr, [this] { ++ends; });
    scene.RunSeconds(0.6);
    EXPECT_EQ(label->GetText(), "x<broken") << "an unclosed tag runs to the end";
    EXPECT_EQ(ends, 2);
}

TEST_F(TypeTextTest, LineFeedsPauseAndReportThemselves) {
    typer->SetText(
        label, "a\nb\nc", 0, [this](int n) { lineBreaks.push_back(n); }, [this] { ++ends; });
    scene.RunSeconds(0.5);
    EXPECT_EQ(label->GetText(), "a") << "0.6 s before each line feed";
    EXPECT_TRUE(lineBreaks.empty());
    // At 0.7 s the first pause is over and the second has just begun. Another 1.0 s covers the
    // second pause and the last letter.
    scene.RunSeconds(0.2);
    EXPECT_EQ(lineBreaks, (std::vector<int>{0}));
    scene.RunSeconds(1.0);
    EXPECT_EQ(label->GetText(), "a\nb\nc");
    EXPECT_EQ(lineBreaks, (std::vector<int>{0, 1}));
    EXPECT_EQ(ends, 1);

    // Without a callback a line feed is one more character.
    typer->SetText(label, "a\nb", 0, nullptr, [this] { ++ends; });
    // Three characters at two frames each take 0.1 s, so any pause at the line feed would fail
    // this.
    scene.RunSeconds(0.15);
    EXPECT_EQ(label->GetText(), "a\nb");
}

TEST_F(TypeTextTest, StopWritesEverythingAndReportsTheRest) {
    typer->OnStop();
    EXPECT_EQ(label->GetText(), "before") << "nothing to stop";

    typer->SetText(
        label, "one\ntwo\nthree", 0, [this](int n) { lineBreaks.push_back(n); }, [this] { ++ends; });
    // "one" takes 0.1 s and the pause 0.6 s, so the first line feed comes at about 0.7 s.
    scene.RunSeconds(0.8);  // past the first line feed
    ASSERT_EQ(lineBreaks, (std::vector<int>{0}));
    typer->OnStop();
    EXPECT_EQ(label->GetText(), "one\ntwo\nthree");
    EXPECT_EQ(lineBreaks, (std::vector<int>{0, 1})) << "each line feed is reported once";
    EXPECT_EQ(ends, 1);
    scene.RunSeconds(2);
    EXPECT_EQ(ends, 1) << "the stopped sequence does not go on";
    EXPECT_EQ(label->GetText(), "one\ntwo\nthree");
}

TEST_F(TypeTextTest, StopDuringTheDelayFinishesTheNewSentence) {
    typer->SetText(label, "old", 0, nullptr, nullptr);
    scene.RunSeconds(0.2);
    typer->SetText(label, "new", 1.0f, nullptr, [this] { ++ends; });
    // The label still reads "old" here. Stopping must write the sentence that is waiting, not the
    // one on show.
    typer->OnStop();
    EXPECT_EQ(label->GetText(), "new");
    EXPECT_EQ(ends, 1);
}

TEST_F(TypeTextTest, ANewSentenceDropsTheOldOne) {
    int oldEnds = 0;
    typer->SetText(label, "abcdefghij", 0, nullptr, [&] { ++oldEnds; });
    scene.RunSeconds(0.1);
    typer->SetText(label, "xy", 0, nullptr, [this] { ++ends; });
    scene.RunSeconds(1);
    EXPECT_EQ(label->GetText(), "xy");
    // Replacing a sentence drops its end callback, unlike `OnStop`, which runs it.
    EXPECT_EQ(oldEnds, 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(TypeTextTest, CallbacksMayStartTheNextSentence) {
    // The line feed callback replaces the very sentence that is calling it. The old end callback
    // adds 100, so a wrong call could not be mistaken for the new sentence ending.
    typer->SetText(
        label, "a\nb", 0, [this](int) { typer->SetText(label, "next", 0, nullptr, [this] { ++ends; }); },
        [this] { ends += 100; });
    scene.RunSeconds(1.5);
    EXPECT_EQ(label->GetText(), "next");
    EXPECT_EQ(ends, 1) << "the replaced sentence neither writes on nor ends";
}

TEST_F(TypeTextTest, LettersOfSeveralBytesAreNeverCutInHalf) {
    // In UTF-8 these letters take two and three bytes. Advancing by single bytes would put invalid
    // text on the label in between.
    typer->SetText(label, "é€", 0, nullptr, nullptr);
    const std::vector<std::string> seen = Watch(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"é", "é€"}));
}

TEST_F(TypeTextTest, ASecondTypewriterRemovesItself) {
    support::LogCapture log;
    GameObject* other = scene.CreateObject("Other");
    TypeText* second = other->AddComponent<TypeText>();
    EXPECT_EQ(TypeText::Instance(), typer);
    // Called on the duplicate directly, not through `Instance`, to show that it types nothing even
    // when someone holds a pointer to it.
    second->SetText(label, "ignored", 0, nullptr, nullptr);
    scene.RunSeconds(0.5);
    EXPECT_EQ(label->GetText(), "before");
    EXPECT_TRUE(log.Contains("removes itself"));
}

}  // namespace
}  // namespace heave
