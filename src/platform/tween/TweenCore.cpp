#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"

namespace heave {

void InvokeSlot(Function<void()>& slot) {
    if (!slot) return;
    // Moved out while it runs, so a callback that sets or clears its own slot does not destroy itself.
    Function<void()> running = std::move(slot);
    slot = nullptr;
    running();
    if (!slot) slot = std::move(running);
}

void TweenCore::SetTarget(const Object* target) {
    TargetId = target;
    HasLife = target != nullptr;
    Life = target ? target->LifeToken() : std::weak_ptr<const void>();
    LifeObject = nullptr;
    // Components first: nearly every tween moves one, and a failed cast compares type names.
    if (auto* component = dynamic_cast<const Component*>(target))
        LifeObject = &component->GetGameObject();
    else if (auto* object = dynamic_cast<const GameObject*>(target))
        LifeObject = object;
}

bool TweenCore::TargetAlive() const {
    if (!HasLife) return true;
    if (Life.expired()) return false;
    // Destruction is deferred to the end of the frame, but a doomed object is already off limits.
    return !LifeObject || !LifeObject->IsDestroyed();
}

TweenCore::LoopPoint TweenCore::PointAt(double t) const {
    const int lastLoop = Endless() ? 0 : std::max(Loops, 1) - 1;
    if (Duration <= 0) return {lastLoop, 1.0};
    if (!Endless() && t >= Total()) return {lastLoop, 1.0};
    const double local = std::max(0.0, t - Delay);
    const double loop = std::floor(local / Duration);
    if (!Endless() && loop > lastLoop) return {lastLoop, 1.0};
    const double within = local - loop * Duration;
    return {static_cast<int>(loop), std::clamp(within / Duration, 0.0, 1.0)};
}

float TweenCore::ProgressAt(LoopPoint p) const {
    double frac = p.Frac;
    if (Loop == LoopType::Yoyo && p.Loop % 2 == 1) frac = 1 - frac;
    const float eased = Easing::Evaluate(EaseType, static_cast<float>(frac));
    return Loop == LoopType::Incremental ? eased + static_cast<float>(p.Loop) : eased;
}

void TweenCore::Goto(double t, bool callbacks) {
    ++GotoDepth;
    if (Type == Kind::Tweener)
        GotoTweener(t, callbacks);
    else
        GotoSequence(t, callbacks);
    --GotoDepth;
}

void TweenCore::FireEnd(bool callbacks) {
    if (Endless() || Position < Total()) {
        CompleteFired = false;
        return;
    }
    if (CompleteFired) return;
    CompleteFired = true;
    if (callbacks) InvokeSlot(OnComplete);
}

void TweenCore::GotoTweener(double t, bool callbacks) {
    const double target = std::clamp(t, 0.0, Total());
    if (!TargetAlive()) {  // a dead member of a sequence only lets its time pass
        Position = target;
        return;
    }
    if (target < Delay) {
        Rewind();
        Position = target;
        return;
    }
    Position = target;
    if (!Started) {
        Started = true;
        if (Plugin) Plugin->Startup(Relative);
    }
    if (Plugin) Plugin->Apply(ProgressAt(PointAt(Position)));
    if (callbacks) InvokeSlot(OnUpdate);
    if (Root().Killed) return;  // its OnUpdate killed it
    FireEnd(callbacks);
}

void TweenCore::Rewind() {
    if (Type == Kind::Sequence) {
        if (Started) PlayItems(SeqLocal, -1.0, false, false);
        SeqLoop = 0;
        SeqLocal = 0;
    } else if (Started && Plugin && TargetAlive()) {
        Plugin->Apply(ProgressAt({0, 0.0}));
    }
    Position = 0;
    CompleteFired = false;
}

void TweenCore::StartSequence(bool callbacks) {
    Started = true;
    Order.resize(Items.size());
    for (std::size_t i = 0; i < Order.size(); ++i) Order[i] = i;
    // By time, ties in insertion order; an insertion sort, as a sequence holds a handful of steps and
    // std::stable_sort would take a buffer from the heap.
    for (std::size_t i = 1; i < Order.size(); ++i)
        for (std::size_t j = i; j > 0 && Items[Order[j]].At < Items[Order[j - 1]].At; --j)
            std::swap(Order[j], Order[j - 1]);
    SeqLoop = 0;
    SeqLocal = 0;
    PlayItems(0, 0, true, callbacks);
}

void TweenCore::GotoSequence(double t, bool callbacks) {
    const double target = std::clamp(t, 0.0, Total());
    if (!TargetAlive()) {
        Position = target;
        return;
    }
    if (target < Delay) {
        Rewind();
        Position = target;
        return;
    }
    Position = target;
    if (!Started) {
        StartSequence(callbacks);
        if (Root().Killed) return;
    }
    const bool yoyo = Loop == LoopType::Yoyo;
    auto loopEnd = [&](int loop) { return yoyo && loop % 2 == 1 ? 0.0 : Duration; };
    const LoopPoint p = PointAt(Position);
    if (p.Loop < SeqLoop) {  // only a looping parent moves a nested sequence back
        PlayItems(SeqLocal, -1.0, false, false);
        SeqLoop = 0;
        SeqLocal = 0;
    }
    while (SeqLoop < p.Loop) {
        PlayItems(SeqLocal, loopEnd(SeqLoop), false, callbacks);
        if (Root().Killed) return;
        SeqLocal = loopEnd(SeqLoop);
        ++SeqLoop;
        if (!yoyo) {
            PlayItems(SeqLocal, -1.0, false, false);
            SeqLocal = 0;
            PlayItems(0, 0, true, callbacks);
            if (Root().Killed) return;
        }
    }
    double frac = p.Frac;
    if (yoyo && p.Loop % 2 == 1) frac = 1 - frac;
    const double local = Duration * Easing::Evaluate(EaseType, static_cast<float>(frac));
    PlayItems(SeqLocal, local, false, callbacks);
    SeqLocal = local;
    if (Root().Killed) return;
    if (callbacks) InvokeSlot(OnUpdate);
    FireEnd(callbacks);
}

// Moves every item from sequence time `from` to `to`. Forward, items go in time order so that a later
// tween reads its start values from where the earlier ones left the target; backward, in reverse order.
void TweenCore::PlayItems(double from, double to, bool includeFrom, bool callbacks) {
    const bool forward = to >= from;
    for (std::size_t n = 0; n < Order.size(); ++n) {
        Item& item = Items[Order[forward ? n : Order.size() - 1 - n]];
        if (item.Child) {
            TweenCore& child = *item.Child;
            if (to < item.At) {
                if (child.Started && (child.Position > 0 || child.CompleteFired)) child.Rewind();
            } else {
                double local = std::min(to - item.At, child.Total());
                if (child.Total() - local < TimeEpsilon) local = child.Total();
                const bool atEnd = local >= child.Total();
                if (!child.Started || local != child.Position || (atEnd && !child.CompleteFired))
                    child.Goto(local, callbacks);
            }
        } else if (callbacks && item.Callback) {
            const bool crossed = forward
                                     ? (item.At > from || (includeFrom && item.At >= from)) && item.At <= to
                                     : item.At < from && item.At >= to;
            if (crossed) item.Callback();
        }
        if (Root().Killed) return;
    }
}

}  // namespace heave
