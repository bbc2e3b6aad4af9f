/*
 * Empties a picture's draw list for reuse, and turns JSON text into a table of picture looks.
 * Parsing is all or nothing: entries gather in a local map that the first misfit discards.
 */
#include "platform/draw/DrawList.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void DrawList::Clear(int pictureWidth, int pictureHeight) {
    width = pictureWidth;
    height = pictureHeight;
    background = Color::Black();
    // Items index into points, so the two must be emptied together.
    items.clear();
    points.clear();
}

std::optional<PictureLooks> ParsePictureLooks(std::string_view json) {
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // next test catches it too.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object()) {
        Log::Error("The picture looks are not a JSON object; the built-in colours stay");
        return std::nullopt;
    }
    PictureLooks looks;
    for (const auto& [key, entry] : document.items()) {
        // Absent keys keep the defaults: an entry of {} fits and gives a white tint with no glyph.
        PictureLook look;
        const auto tint = entry.is_object() ? entry.find("tint") : entry.end();
        const auto glyph = entry.is_object() ? entry.find("glyph") : entry.end();
        bool fits = entry.is_object();
        if (fits && tint != entry.end()) {
            // Numbers only: a picture key's tint is no "#RRGGBB" text.
            const std::optional<Color> color =
                tint->is_array() ? TemplateJson::ParseColor(*tint) : std::nullopt;
            fits = color.has_value();
            if (fits) look.tint = *color;
        }
        if (fits && glyph != entry.end()) {
            fits = glyph->is_string();
            if (fits) look.glyph = glyph->get<std::string>();
        }
        if (!fits) {
            Log::Error(
                "The picture look '{}' is not {{\"tint\": [r, g, b, a], \"glyph\": \"…\"}}; the built-in "
                "colours stay",
                key);
            return std::nullopt;
        }
        looks[key] = std::move(look);
    }
    return looks;
}

}  // namespace heave
