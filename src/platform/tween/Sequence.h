#pragma once
// A tween made of tweens and callbacks placed on one timeline.
//
// Build it in the frame you create it, before it first plays; a tween put into a sequence is steered by
// the sequence from then on (its own Kill, Pause and loops of -1 are not used). Nested sequences work.

#include <functional>

#include "platform/base/Function.h"
#include "platform/tween/Tween.h"

namespace heave {

class Sequence : public Tween {
public:
    Sequence() = default;

    /// After everything placed so far.
    Sequence& Append(const Tween& tween);
    /// At the same time as the tween placed last.
    Sequence& Join(const Tween& tween);
    /// At `at` seconds from the sequence's start.
    Sequence& Insert(float at, const Tween& tween);
    Sequence& AppendCallback(Function<void()> callback);
    Sequence& InsertCallback(float at, Function<void()> callback);
    /// A pause at the end.
    Sequence& AppendInterval(float seconds);
    /// A pause at the start: everything placed so far moves later.
    Sequence& PrependInterval(float seconds);

private:
    friend class TweenManager;
    explicit Sequence(std::shared_ptr<TweenCore> core) : Tween(std::move(core)) {}

    std::shared_ptr<TweenCore> Editable(const char* operation) const;
    void Place(double at, const Tween& tween, const char* operation);
};

}  // namespace heave
