#include "view/sdl/PictureStyles.h"

namespace heave {

namespace {

// Each kind of picture gets a flat colour that the image's colour tints, as a tint multiplies a picture.
// Unknown keys (and no key) show in the image's colour alone.
Color PictureColor(const std::string& key) {
    struct Entry {
        const char* part;
        Color color;
    };
    static constexpr Entry PALETTE[] = {
        {"dim", {0.30f, 0.30f, 0.32f, 1}},        {"btn", {0.22f, 0.62f, 0.30f, 1}},
        {"badge", {0.95f, 0.55f, 0.10f, 1}},      {"icon", {1, 1, 1, 0.30f}},
        {"panel_dark", {0.08f, 0.08f, 0.12f, 1}}, {"panel", {0.20f, 0.22f, 0.30f, 1}},
        {"line", {0.80f, 0.80f, 0.80f, 1}},
    };
    if (key.empty()) return Color::White();
    for (const Entry& entry : PALETTE)
        if (key.find(entry.part) != std::string::npos) return entry.color;
    return Color::White();
}

Color Tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void PictureStyles::Add(const PictureLooks& looks) {
    for (const auto& [key, look] : looks) m_looks[key] = look;
}

PictureStyles::Style PictureStyles::Of(const std::string& picture, Color color) const {
    if (const auto look = m_looks.find(picture); look != m_looks.end())
        return {Tint(color, look->second.tint), &look->second.glyph};
    return {Tint(color, PictureColor(picture)), nullptr};
}

}  // namespace heave
