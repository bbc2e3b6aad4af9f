#pragma once
// The lifecycle every mini-game offers.

namespace heave {

class IMiniGame {
public:
    virtual ~IMiniGame() = default;

    virtual void Started() = 0;
    virtual void Finished() = 0;
    virtual void Paused() = 0;
    virtual void Resumed() = 0;
    virtual void Restarted() = 0;
    virtual void ProgressUpdated() = 0;
    virtual void Result() = 0;
};

}  // namespace heave
