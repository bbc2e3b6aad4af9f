#pragma once
// The speed trail behind a worker: emitting in rush mode, off when calm.

#include "platform/scene/Component.h"

namespace heave {

class TrailController : public Component {
public:
    void StartTrail() { _emitting = true; }
    void CloseTrail() { _emitting = false; }
    bool Emitting() const { return _emitting; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    bool _emitting = false;
};

}  // namespace heave
