/*
 * Checks and stores a label's settings, converts alignments to and from their template names, and
 * estimates the width of its string. Configure passes both sizes through their setters, so values
 * from a template meet the same lower bound as values set in code.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"

namespace heave {
namespace {
// Indexed by the enum's value, so the order must match TextAlignment's declaration: MiddleCenter
// is 4 and finds the fifth name.
constexpr const char* ALIGNMENT_NAMES[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                           "LowerLeft",  "LowerCenter",  "LowerRight"};
}  // namespace

const char* TextAlignmentName(TextAlignment alignment) {
    return ALIGNMENT_NAMES[static_cast<int>(alignment)];
}

// The match is exact, case included. The 9 is the length of the table and has to change with it.
std::optional<TextAlignment> ParseTextAlignment(std::string_view name) {
    for (int i = 0; i < 9; ++i)
        if (name == ALIGNMENT_NAMES[i]) return static_cast<TextAlignment>(i);
    return std::nullopt;
}

void Text::SetFontSize(float size) {
    // NaN compares false with everything, so `size < 1` alone would let it through.
    m_fontSize = std::isnan(size) || size < 1 ? 1.0f : size;
}

void Text::SetMinFontSize(float size) {
    m_minFontSize = std::isnan(size) || size < 1 ? 1.0f : size;
}

void Text::Configure(const nlohmann::json& data) {
    Graphic::Configure(data);
    TemplateJson::Read(data, "text", m_text, *this);
    if (auto v = TemplateJson::ReadFloat(data, "fontSize", *this)) SetFontSize(*v);
    if (auto v = TemplateJson::ReadFloat(data, "minFontSize", *this)) SetMinFontSize(*v);
    TemplateJson::Read(data, "wrap", m_wrap, *this);
    TemplateJson::Read(data, "bestFit", m_bestFit, *this);
    if (auto v = TemplateJson::ReadString(data, "alignment", *this)) {
        if (auto a = ParseTextAlignment(*v))
            m_alignment = *a;
        else
            TemplateJson::WarnBadValue("alignment", *this, "an alignment such as MiddleCenter");
    }
    TemplateJson::Read(data, "strikethrough", m_strikethrough, *this);
}

// Advances of a sans-serif face in ems: narrow punctuation, digits, capitals and small letters.
float Text::PreferredWidth() const {
    // "A1." at size 36 gives 0.7 + 0.64 + 0.32 = 1.66 ems, so 59.76 canvas units.
    float ems = 0;
    for (const unsigned char c : m_text) {
        if ((c & 0xC0) == 0x80) continue;  // the rest of a character written in several bytes
        if (c == '.' || c == ',' || c == ' ' || c == '!' || c == ':' || c == '|')
            ems += 0.32f;
        else if (c >= '0' && c <= '9')
            ems += 0.64f;
        else if (c >= 'A' && c <= 'Z')
            ems += 0.7f;
        else
            ems += 0.58f;
    }
    return ems * m_fontSize;
}

}  // namespace heave
