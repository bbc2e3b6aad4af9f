#pragma once
// Chooses how the screens' canvas scales to the device: by height on a tablet (GameConstants::IsIpad), by
// width everywhere else, which on a desktop means always by width.

#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class Canvas;

class ScreenMatchUpdater : public SceneSingleton<ScreenMatchUpdater> {
public:
    /// Sets the canvas's match-width-or-height (1 on a tablet, else 0) and logs "canvas scaler <value>".
    void SetMatch();

protected:
    void Awake() override;
    void Start() override;

private:
    Ref<Canvas> _canvasScaler;  // the canvas of the own object, which carries the scaling settings
};

}  // namespace heave
