#pragma once
// A text label: a string drawn in one colour and size, placed in its rectangle by its alignment.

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
class Text : public Graphic {
public:
    static constexpr float DEFAULT_FONT_SIZE = 36;

    Text() : Graphic(false) {}

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    /// In canvas units. Sizes below 1 are raised to 1.
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    TextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TextAlignment alignment) { m_alignment = alignment; }

    /// Drawn with a line through it (a price that no longer holds): the line spans the text's rectangle.
    bool Strikethrough() const { return m_strikethrough; }
    void SetStrikethrough(bool value) { m_strikethrough = value; }

    /// The width the string takes at its size, in canvas units, as the game's font draws it (an estimate
    /// from the glyphs' usual advances; the view measures the real font).
    float PreferredWidth() const;

    /// Keys: "text", "color", "raycastTarget", "fontSize", "alignment" ("UpperLeft" … "LowerRight"),
    /// "strikethrough".
    void Configure(const nlohmann::json& data) override;

private:
    std::string m_text;
    float m_fontSize = DEFAULT_FONT_SIZE;
    TextAlignment m_alignment = TextAlignment::MiddleCenter;
    bool m_strikethrough = false;
};

}  // namespace heave
