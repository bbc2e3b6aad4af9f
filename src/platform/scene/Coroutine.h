#pragma once
// Timed sequences: C++20 coroutines hosted by a component and resumed by the frame loop.
//
//   Routine Component::Blink() {
//       for (;;) {
//           co_await WaitForSeconds(1.0f);   // game time, scaled
//           Toggle();
//       }
//   }
//   m_blink = StartCoroutine(Blink());
//
// A sequence runs synchronously up to its first wait. Its waits end in the frame loop's sequence phase,
// after every component's Update, never in the frame that started the wait. Sequences are dropped without
// running on when their host is disabled, deactivated or destroyed, or when stopped by handle.
// A lambda that is a coroutine must not capture by reference what dies before it; pass the lambda itself
// to StartCoroutine (which keeps it alive) rather than a Routine made from a temporary lambda.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/base/BlockPool.h"
#include "platform/base/Function.h"

namespace heave {

/// What a suspended sequence waits for.
struct WaitRequest {
    enum class Kind { NextFrame, Seconds, RealSeconds, EndOfFrame, Until, Child };
    Kind Type = Kind::NextFrame;
    double Duration = 0;
    Function<bool()> Condition;
};

class Routine {
public:
    struct promise_type {
        WaitRequest Wait;
        std::coroutine_handle<promise_type> Child;  // owned while Wait is Child

        promise_type() = default;
        promise_type(const promise_type&) = delete;
        // Frames come from the block pool: sequences start every few frames.
        static void* operator new(std::size_t size) { return pool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { pool::Free(frame, size); }
        ~promise_type() {
            if (Child) Child.destroy();
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, nullptr); }

    /// `co_await Other()` runs the other sequence to its end, then goes on.
    bool await_ready() const noexcept { return !m_handle; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().Wait = WaitRequest{WaitRequest::Kind::Child, 0, {}};
        parent.promise().Child = std::exchange(const_cast<Routine*>(this)->m_handle, nullptr);
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = nullptr;
    }
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest Request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().Wait = std::move(Request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (scaled by the time scale).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
    return {WaitRequest{WaitRequest::Kind::Seconds, seconds, {}}};
}
/// Waits `seconds` of real time (unscaled).
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return {WaitRequest{WaitRequest::Kind::RealSeconds, seconds, {}}};
}
/// Waits for the next frame's sequence phase.
inline detail::WaitAwaiter NextFrame() {
    return {WaitRequest{WaitRequest::Kind::NextFrame, 0, {}}};
}
/// Waits until the end of this frame, after every update.
inline detail::WaitAwaiter WaitForEndOfFrame() {
    return {WaitRequest{WaitRequest::Kind::EndOfFrame, 0, {}}};
}
/// Checks `condition` once per frame from the next frame on, and goes on when it holds.
inline detail::WaitAwaiter WaitUntil(Function<bool()> condition) {
    return {WaitRequest{WaitRequest::Kind::Until, 0, std::move(condition)}};
}

/// Names a running sequence so that it can be stopped.
struct CoroutineHandle {
    std::uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
};

}  // namespace heave
