/*
 * Builds a sequence's timeline by adding tweens, callbacks and empty time to its core. Tweens go
 * in through Place, while callbacks and intervals change the core directly; both ask Editable
 * first, so the timeline is fixed once the sequence starts or is nested. Duration doubles as the
 * append point, and LastPlacedAt keeps the start of the latest tween for Join.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace heave {
namespace {
// Negative, infinite and NaN times become 0, which keeps the timeline's length finite.
double Seconds(float s) {
    return std::isfinite(s) ? std::max(0.0, static_cast<double>(s)) : 0.0;
}
}  // namespace

std::shared_ptr<TweenCore> Sequence::Editable(const char* operation) const {
    std::shared_ptr<TweenCore> seq = Lock();
    if (!seq) return nullptr;
    if (seq->Started || seq->Nested()) {
        // A placed sequence's length is already part of its parent's timeline.
        Log::Warning("Sequence::{} ignored: the sequence has already started or been placed", operation);
        return nullptr;
    }
    return seq;
}

void Sequence::Place(double at, const Tween& tween, const char* operation) {
    std::shared_ptr<TweenCore> seq = Editable(operation);
    std::shared_ptr<TweenCore> child = tween.Lock();
    if (!seq || !child) return;
    bool cycle = false;
    // The walk starts at the sequence itself, so appending it to itself is refused; a cycle of
    // parents would make Root() loop for ever.
    for (TweenCore* c = seq.get(); c; c = c->Parent) cycle = cycle || c == child.get();
    // Position can be above 0 while Started is still false: that is a tween waiting out its delay.
    if (cycle || child->Nested() || child->Started || child->Position > 0 || child->Manager != seq->Manager) {
        Log::Warning("Sequence::{} ignored: the tween is already playing, nested or from another scene",
                     operation);
        return;
    }
    // Must come before Total() is read below, which is infinite for an endless tween.
    if (child->Endless()) {
        Log::Warning("Sequence::{}: an endless tween plays once inside a sequence", operation);
        child->Loops = 1;
    }
    child->Parent = seq.get();  // the manager drops it from its own list at its next sweep
    seq->Items.push_back({at, child, nullptr});
    // Total() includes the child's delay and loops: placed at 2 with delay 0.5 and two loops of 1
    // second, it ends at 4.5.
    seq->Duration = std::max(seq->Duration, at + child->Total());
    seq->LastPlacedAt = at;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto seq = Lock()) Place(seq->Duration, tween, "Append");
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto seq = Lock()) Place(seq->LastPlacedAt, tween, "Join");
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
    Place(Seconds(at), tween, "Insert");
    return *this;
}

Sequence& Sequence::AppendCallback(Function<void()> callback) {
    if (auto seq = Editable("AppendCallback"))
        seq->Items.push_back({seq->Duration, nullptr, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float at, Function<void()> callback) {
    if (auto seq = Editable("InsertCallback")) {
        seq->Items.push_back({Seconds(at), nullptr, std::move(callback)});
        // A callback beyond the end lengthens the sequence, so that the playhead gets to it.
        seq->Duration = std::max(seq->Duration, Seconds(at));
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto seq = Editable("AppendInterval")) seq->Duration += Seconds(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto seq = Editable("PrependInterval")) {
        const double shift = Seconds(seconds);
        for (TweenCore::Item& item : seq->Items) item.At += shift;
        seq->Duration += shift;
        // Moves with the items, so a later Join still lines up with the last tween.
        seq->LastPlacedAt += shift;
    }
    return *this;
}

}  // namespace heave
