#pragma once
// Fitting texts to their boxes with the backend's measure. A text wider than its box is broken into lines
// at its spaces (when it may wrap), never inside a word; one that still does not fit, in width or in
// height, is shrunk a step at a time, down to MIN_SHARE of the size asked for. The lines are written
// into the text itself and its wrapping switched off, so that the backend breaks nothing on its own.
//
// Texts mostly stay the same from one picture to the next: each fit is kept until it has gone unused for
// a while, so a still screen measures nothing.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/draw/DrawList.h"

namespace heave {

class TextFitter {
public:
    /// The smallest share of its asked size a text is shrunk to; below it the text overflows instead.
    static constexpr float MIN_SHARE = 0.5f;

    /// The measure to fit with; null leaves every text as it was asked for.
    void SetMeasure(TextMeasure* measure);
    TextMeasure* Measure() const { return m_measure; }

    /// Fits `text` to its box: its size, and its line breaks when it wraps.
    void Fit(ScreenText& text);
    /// After each picture: fits unused for a while are dropped.
    void EndPicture();

private:
    struct Fitted {
        float size = 0;
        std::string text;
        std::uint64_t lastUsed = 0;
    };

    // `text` laid out at `size` into `lines` (broken at spaces when `wrap`); true when it fits `box`.
    bool Layout(std::string_view text, float size, const PixelRect& box, bool wrap, std::string& lines);
    bool FitsWidth(std::string_view line, float size, float width);

    TextMeasure* m_measure = nullptr;
    std::map<std::string, Fitted, std::less<>> m_fits;
    std::string m_key;   // kept to build look-up keys without allocating
    std::string m_line;  // a line being tried
    std::uint64_t m_pictures = 0;
};

}  // namespace heave
