#pragma once
// The new-league window's trigger: after the squad moves on to the next car segment, the window opens
// with the league's money reward and the new car's picture, a short delay later (the level table's UI
// delay, on real time so that a slowed or paused game still gets it). A reward of nothing opens no
// window; a second league change before the window opened makes it one window paying both rewards.

#include <functional>
#include <string>

#include "platform/scene/Coroutine.h"

namespace heave {

class Component;

/// What the new-league window shows.
struct NewLeagueAchievedUIData {
    double Money = 0;
    /// Key of the new car's picture in the sprite store ("Car_{segment}").
    std::string CarSprite;
    /// The league (car segment) reached.
    int League = 0;
};

class SegmentCompleteOfferController {
public:
    using ShowWindow = std::function<void(const NewLeagueAchievedUIData&)>;

    /// `host` runs the delay (a league change after the host is gone opens nothing); `show` opens the
    /// window.
    SegmentCompleteOfferController(Component& host, float delay, ShowWindow show);

    /// After a segment upgrade: the reward `money` and the new segment number.
    void OnCompleted(double money, int segment);

    const NewLeagueAchievedUIData& NewLeague() const { return _newLeague; }
    float Delay() const { return _delay; }
    /// A window is due and not open yet.
    bool IsPending() const { return _pending; }

private:
    Routine OpenAfterDelay();

    Component& _host;
    ShowWindow _show;
    NewLeagueAchievedUIData _newLeague;
    float _delay = 0;
    bool _pending = false;
    CoroutineHandle _wait;
};

}  // namespace heave
