#pragma once
// What one notification shows: a picture and a text.

#include <string>

namespace heave {

struct NotificationUIItem {
    /// A picture key (the sprite store's name of it).
    std::string Sprite;
    std::string Text;
};

}  // namespace heave
