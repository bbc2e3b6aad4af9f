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

    /// Keys: "text", "color", "raycastTarget", "fontSize", "alignment" ("UpperLeft" … "LowerRight").
    void Configure(const nlohmann::json& data) override;

private:
    std::string m_text;
    float m_fontSize = DEFAULT_FONT_SIZE;
    TextAlignment m_alignment = TextAlignment::MiddleCenter;
};

}  // namespace heave
