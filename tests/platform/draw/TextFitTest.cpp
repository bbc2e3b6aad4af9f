#include "platform/draw/TextFit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace heave {
namespace {

// A font of fixed glyphs: every character half the size wide, every line 1.2 times the size high.
class FixedMeasure : public TextMeasure {
public:
    Vector2 Measure(std::string_view text, float pixelSize, float /*wrapWidth*/) override {
        ++Calls;
        float widest = 0, line = 0, lines = 1;
        for (char c : text) {
            if (c == '\n') {
                ++lines;
                line = 0;
                continue;
            }
            line += pixelSize * 0.5f;
            widest = std::max(widest, line);
        }
        return {widest, lines * pixelSize * 1.2f};
    }
    int Calls = 0;
};

ScreenText Text(std::string text, float width, float height, float size, bool wrap = true) {
    return ScreenText{.text = std::move(text), .box = {0, 0, width, height}, .size = size, .wrap = wrap};
}

TEST(TextFitTest, TextsFitTheirBoxesBrokenAtWordsOrShrunk) {
    struct Case {
        const char* Name;
        ScreenText In;
        std::string Text;
        float Size;
    };
    const Case cases[] = {
        // 10 glyphs of 10 px in 120: as asked.
        {"fits as it is", Text("Power 1200", 120, 30, 20), "Power 1200", 20},
        // Too wide on one line, two lines fit: broken between the words, never inside one.
        {"breaks at a space", Text("Merge Character", 100, 60, 20), "Merge\nCharacter", 20},
        // "Character" (9 glyphs) is wider than the box at 24 px: shrunk until the word fits, then the
        // two lines must fit the height too.
        {"shrinks a word wider than the box", Text("Merge Character", 90, 60, 24), "Merge\nCharacter", 20},
        // One line only (a short box): shrunk until the whole text fits on it.
        {"shrinks to one line in a short box", Text("Merge Character", 110, 20, 24), "Merge Character", 14},
        // Too tall for its box: shrunk, not cut.
        {"shrinks to the box's height", Text("LVL 12", 200, 20, 28), "LVL 12", 17},
        // A text that may not wrap only shrinks.
        {"a text that may not wrap shrinks", Text("Merge Character", 100, 60, 20, false), "Merge Character",
         12},
        // Never below half the size: past it the text overflows its box.
        {"half the size at least", Text("Supercalifragilistic", 40, 20, 20), "Supercalifragilistic", 10},
        // Its own line breaks stay; each paragraph is broken on its own.
        {"keeps its line breaks", Text("One two\nthree", 80, 100, 20), "One two\nthree", 20},
        {"breaks each paragraph", Text("One two three\nfour", 80, 100, 20), "One two\nthree\nfour", 20},
    };
    for (const Case& c : cases) {
        FixedMeasure measure;
        TextFitter fitter;
        fitter.SetMeasure(&measure);
        ScreenText text = c.In;
        fitter.Fit(text);
        EXPECT_EQ(text.text, c.Text) << c.Name;
        EXPECT_FLOAT_EQ(text.size, c.Size) << c.Name;
        EXPECT_FALSE(text.wrap) << c.Name << ": the lines are set, the backend breaks nothing";
        if (c.Size > c.In.size * TextFitter::MIN_SHARE) {
            const Vector2 drawn = measure.Measure(text.text, text.size, 0);
            EXPECT_LE(drawn.x, c.In.box.width + 0.5f) << c.Name;
            EXPECT_LE(drawn.y, c.In.box.height + 0.5f) << c.Name;
        }
    }
}

TEST(TextFitTest, WithoutAMeasureOrABoxTextsStayAsAsked) {
    TextFitter fitter;
    ScreenText text = Text("Merge Character", 10, 10, 48);
    fitter.Fit(text);
    EXPECT_EQ(text, Text("Merge Character", 10, 10, 48)) << "no measure: nothing is known of the font";

    FixedMeasure measure;
    fitter.SetMeasure(&measure);
    for (ScreenText odd : {Text("Merge", 0, 10, 48), Text("Merge", 10, -1, 48), Text("", 10, 10, 48),
                           Text("Merge", 10, 10, 0)}) {
        const ScreenText before = odd;
        fitter.Fit(odd);
        EXPECT_EQ(odd, before) << "'" << before.text << "' in " << before.box.width << " x "
                               << before.box.height;
    }
}

// A still screen measures nothing again: fits are kept while they are used, and dropped once unused.
TEST(TextFitTest, FitsAreKeptWhileUsed) {
    FixedMeasure measure;
    TextFitter fitter;
    fitter.SetMeasure(&measure);
    ScreenText first = Text("Merge Character", 90, 60, 24);
    fitter.Fit(first);
    fitter.EndPicture();
    const int calls = measure.Calls;
    EXPECT_GT(calls, 0);
    for (int picture = 0; picture < 200; ++picture) {
        ScreenText again = Text("Merge Character", 90, 60, 24);
        fitter.Fit(again);
        EXPECT_EQ(again, first);
        fitter.EndPicture();
    }
    EXPECT_EQ(measure.Calls, calls) << "the same text in the same box is fitted once";

    for (int picture = 0; picture < 200; ++picture) fitter.EndPicture();
    ScreenText later = Text("Merge Character", 90, 60, 24);
    fitter.Fit(later);
    EXPECT_GT(measure.Calls, calls) << "an unused fit was dropped and is made again";
    EXPECT_EQ(later, first);
}

}  // namespace
}  // namespace heave
