#pragma once
// A text label: a string drawn in one colour and size, placed in its rectangle by its alignment.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/Graphic.h"

namespace heave {

/// Where the text sits in its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

const char* TextAlignmentName(TextAlignment alignment);
std::optional<TextAlignment> ParseTextAlignment(std::string_view name);

/// Labels do not catch presses unless told to, so a caption never shields what lies beneath it.
///
/// A text that fits (BestFit) is drawn smaller where its string would not fit its rectangle at its font
/// size, down to its smallest size: a picture measures it with the view's font (see DrawListBuilder),
/// which only the view knows.
class Text : public Graphic {
public:
    static constexpr float DEFAULT_FONT_SIZE = 36;
    static constexpr float DEFAULT_MIN_FONT_SIZE = 10;

    Text() : Graphic(false) {}

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    /// In canvas units. Sizes below 1 are raised to 1.
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    TextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TextAlignment alignment) { m_alignment = alignment; }
    /// Lines break at the rectangle's width (else only at line breaks in the string).
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    /// Drawn smaller where it would not fit its rectangle, down to MinFontSize.
    bool BestFit() const { return m_bestFit; }
    void SetBestFit(bool fit) { m_bestFit = fit; }
    /// In canvas units; raised to 1, and never above the font size.
    float MinFontSize() const { return std::min(m_minFontSize, m_fontSize); }
    void SetMinFontSize(float size);

    /// Drawn with a line through it (a price that no longer holds): the line spans the text's rectangle.
    bool Strikethrough() const { return m_strikethrough; }
    void SetStrikethrough(bool value) { m_strikethrough = value; }

    /// The width the string takes at its size, in canvas units, as the game's font draws it (an estimate
    /// from the glyphs' usual advances; the view measures the real font).
    float PreferredWidth() const;
    /// Keys: "text", "color", "raycastTarget", "fontSize", "alignment" ("UpperLeft" … "LowerRight"),
    /// "wrap" (true), "bestFit" (false), "minFontSize" (10), "strikethrough" (false).
    void Configure(const nlohmann::json& data) override;

private:
    std::string m_text;
    float m_fontSize = DEFAULT_FONT_SIZE;
    float m_minFontSize = DEFAULT_MIN_FONT_SIZE;
    TextAlignment m_alignment = TextAlignment::MiddleCenter;
    bool m_wrap = true;
    bool m_bestFit = false;
    bool m_strikethrough = false;
};

}  // namespace heave
