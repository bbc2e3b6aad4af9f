#pragma once
// The state and timeline of one tween or sequence. Game code holds `Tween` handles; this is what they
// point at, owned by a TweenManager (top-level tweens) or by the sequence a tween was nested in.
//
// A timeline runs from 0 to Delay + Loops × Duration. The playhead only moves through Goto, which applies
// the value (or, for a sequence, moves its children in time order) and fires the callbacks it crosses.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/BlockPool.h"
#include "platform/base/Function.h"
#include "platform/tween/Ease.h"

namespace heave {

class GameObject;
class Object;
class TweenManager;

enum class LoopType {
    Restart,      // every loop plays from the start again
    Yoyo,         // every other loop plays backwards
    Incremental,  // every loop goes on from where the previous one ended
};

/// Reads a tween's start values when it starts and writes its value as it plays. `progress` is the eased
/// fraction (0 → 1; beyond for overshooting curves, and loop index + fraction for incremental loops).
class TweenPlugin : public pool::Pooled {
public:
    virtual ~TweenPlugin() = default;
    virtual void Startup(bool relative) = 0;
    virtual void Apply(float progress) = 0;
};

struct TweenCore : pool::Pooled {
    enum class Kind { Tweener, Sequence };

    /// One entry of a sequence: a nested tween or a callback, at a time on the sequence's own timeline.
    struct Item {
        double At = 0;
        std::shared_ptr<TweenCore> Child;
        Function<void()> Callback;
    };

    static constexpr double TimeEpsilon = 1e-5;

    Kind Type = Kind::Tweener;
    TweenManager* Manager = nullptr;
    TweenCore* Parent = nullptr;  // the sequence that owns this one, if nested

    // Settings.
    double Duration = 0;
    double Delay = 0;
    int Loops = 1;  // -1: endless
    LoopType Loop = LoopType::Restart;
    heave::Ease EaseType = heave::Ease::OutQuad;
    bool Unscaled = false;
    bool Relative = false;

    // What the tween animates: an id for KillTarget and a life token that ends it with its target.
    const void* TargetId = nullptr;
    std::weak_ptr<const void> Life;
    const GameObject* LifeObject = nullptr;  // read only while Life holds
    bool HasLife = false;

    Function<void()> OnComplete, OnUpdate, OnKill;
    std::unique_ptr<TweenPlugin> Plugin;  // tweeners only

    // From the block pool: a sequence is made for a few seconds and dropped.
    std::vector<Item, pool::Allocator<Item>> Items;                // sequences only, in insertion order
    std::vector<std::size_t, pool::Allocator<std::size_t>> Order;  // Items by time, fixed at the start
    double LastPlacedAt = 0;                                       // where Join puts the next tween

    // Playback state.
    double Position = 0;
    bool Started = false;  // its delay is over and it has read its start values
    bool CompleteFired = false;
    bool Paused = false;
    bool Killed = false;
    int GotoDepth = 0;
    std::int64_t BornFrame = -1;
    // A sequence's place within its own loop.
    int SeqLoop = 0;
    double SeqLocal = 0;

    bool Endless() const { return Loops < 0; }
    double Total() const {
        return Endless() ? std::numeric_limits<double>::infinity() : Delay + Duration * Loops;
    }
    bool Nested() const { return Parent != nullptr; }
    TweenCore& Root() {
        TweenCore* c = this;
        while (c->Parent) c = c->Parent;
        return *c;
    }

    void SetTarget(const Object* target);
    bool TargetAlive() const;

    /// Moves the playhead to `t` (clamped to the timeline) and applies the state there. Callbacks fire
    /// only when `callbacks` is set (rewinds of a looping parent are silent).
    void Goto(double t, bool callbacks);
    /// Puts it back before its start (start values shown, nothing fired), as a looping parent rewinds.
    void Rewind();

private:
    struct LoopPoint {
        int Loop = 0;
        double Frac = 0;  // fraction of that loop played, before easing and yoyo mirroring
    };
    LoopPoint PointAt(double t) const;
    float ProgressAt(LoopPoint p) const;
    void GotoTweener(double t, bool callbacks);
    void GotoSequence(double t, bool callbacks);
    void StartSequence(bool callbacks);
    void PlayItems(double from, double to, bool includeFrom, bool callbacks);
    void FireEnd(bool callbacks);
};

/// Calls a callback slot in a way that survives the callback replacing or clearing its own slot.
void InvokeSlot(Function<void()>& slot);

}  // namespace heave
