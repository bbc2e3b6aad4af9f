#pragma once
// How the backend shows a picture key: a plate in the image's colour times a tint, and perhaps a symbol
// of the font over it. Pictures are keys without image files; the looks come from the game's data, and
// keys without one get a flat colour by kind.

#include <string>

#include "platform/draw/DrawList.h"

namespace heave {

class PictureStyles {
public:
    /// Adds `looks`, replacing the looks of the same keys.
    void Add(const PictureLooks& looks);

    struct Style {
        /// The plate's colour: the image's colour tinted (clear: no plate).
        Color plate;
        /// The symbol drawn over the plate in the image's own colour; null or empty: none.
        const std::string* glyph = nullptr;
    };
    Style Of(const std::string& picture, Color color) const;

private:
    PictureLooks m_looks;
};

}  // namespace heave
