#pragma once
// The one action button of a game-state screen: a press runs the screen's action and nothing else that
// was wired to the button before.

#include <functional>

#include "platform/ui/Button.h"

namespace heave {

inline void ReplaceAction(Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.Clear();
    button->onClick.Add(std::move(action));
}

}  // namespace heave
