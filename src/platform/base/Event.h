#pragma once
// Multicast lists of callbacks.
//
// An Event behaves like an immutable delegate list: a raise walks the list as it was when the raise
// began, so a handler may add or remove handlers (itself included) and the change takes effect from the
// next raise. Adding the same handler twice calls it twice; removing it takes out the last one added.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/base/BlockPool.h"
#include "platform/base/Function.h"

namespace heave {

/// Names one handler in an Event so that it can be removed again.
struct Connection {
    std::uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
};

template <class... Args>
class Event {
public:
    using Handler = Function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (!m_raise) {
            for (Entry* e : m_entries) delete e;
            return;
        }
        // Destroyed by one of its own handlers: the handlers still running keep their captures until
        // the outermost raise is over, and no raise touches this event again.
        RaiseFrame* outermost = m_raise;
        for (RaiseFrame* f = m_raise; f; f = f->Outer) {
            f->Destroyed = true;
            outermost = f;
        }
        outermost->Orphans = std::move(m_entries);
    }

    /// Adds a free-standing handler; keep the connection to remove it.
    Connection Add(Handler handler) { return Insert(nullptr, MethodKey{}, std::move(handler)); }

    /// Adds `method` of `target`; it can be removed with the same pair, like a delegate.
    template <class T, class M>
    Connection Add(T* target, M method) {
        return Insert(target, KeyOf(method), [target, method](Args... args) { (target->*method)(args...); });
    }

    void Remove(Connection connection) {
        RemoveLastWhere([&](const Entry& e) { return e.Id == connection.Id; });
    }

    template <class T, class M>
    void Remove(T* target, M method) {
        const MethodKey key = KeyOf(method);
        RemoveLastWhere([&](const Entry& e) { return e.Target == target && e.Method == key; });
    }

    /// Removes every handler bound to `target`.
    void RemoveAll(const void* target) {
        bool removed = false;
        for (Entry* e : m_entries)
            if (e->Live() && e->Target == target) {
                e->RemovedAt = ++m_generation;
                removed = true;
            }
        if (removed) Compact();
    }

    void Clear() {
        for (Entry* e : m_entries)
            if (e->Live()) e->RemovedAt = ++m_generation;
        Compact();
    }
    std::size_t Count() const {
        std::size_t live = 0;
        for (const Entry* e : m_entries) live += e->Live() ? 1 : 0;
        return live;
    }
    bool Empty() const { return Count() == 0; }
    bool Contains(Connection connection) const {
        for (const Entry* e : m_entries)
            if (e->Live() && e->Id == connection.Id) return true;
        return false;
    }

    /// Calls every handler in the order they were added. A raise with no handler does nothing.
    void Invoke(Args... args) const {
        if (m_entries.empty()) return;
        // The list as it was when the raise began: handlers added since are not called, handlers removed
        // since still are. Entries stay where they are until the outermost raise ends.
        const std::uint64_t began = m_generation;
        const std::size_t count = m_entries.size();
        RaiseFrame frame{m_raise};
        m_raise = &frame;
        ++m_raising;
        try {
            for (std::size_t i = 0; i < count && !frame.Destroyed; ++i) {
                const Entry& e = *m_entries[i];
                if (e.AddedAt <= began && e.RemovedAt > began) e.Fn(args...);
            }
        } catch (...) {
            if (!EndRaise(frame)) throw;
            Compact();
            throw;
        }
        if (EndRaise(frame)) Compact();
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    static constexpr std::uint64_t NEVER = ~std::uint64_t{0};

    struct Entry : pool::Pooled {
        std::uint64_t Id;
        const void* Target;
        MethodKey Method;
        Handler Fn;
        std::uint64_t AddedAt;
        std::uint64_t RemovedAt = NEVER;
        bool Live() const { return RemovedAt == NEVER; }
    };

    template <class M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    Connection Insert(const void* target, MethodKey method, Handler fn) {
        const std::uint64_t id = ++m_nextId;
        m_entries.push_back(new Entry{{}, id, target, method, std::move(fn), ++m_generation});
        return Connection{id};
    }

    template <class Pred>
    void RemoveLastWhere(Pred pred) {
        for (std::size_t i = m_entries.size(); i-- > 0;) {
            Entry& e = *m_entries[i];
            if (!e.Live() || !pred(e)) continue;
            e.RemovedAt = ++m_generation;
            Compact();
            return;
        }
    }

    // One per raise in progress, on its stack; nested raises link to the raise they run inside.
    struct RaiseFrame {
        RaiseFrame* Outer = nullptr;
        bool Destroyed = false;
        std::vector<Entry*> Orphans;  // the entries of an event destroyed during this (outermost) raise
        ~RaiseFrame() {
            for (Entry* e : Orphans) delete e;
        }
    };

    /// False when the event was destroyed during the raise (nothing of it may be touched).
    bool EndRaise(RaiseFrame& frame) const {
        if (frame.Destroyed) return false;
        m_raise = frame.Outer;
        --m_raising;
        return true;
    }

    /// Deletes removed entries once no raise is walking them.
    void Compact() const {
        if (m_raising > 0) return;
        std::erase_if(m_entries, [](Entry* e) {
            if (e->Live()) return false;
            delete e;
            return true;
        });
    }

    // Entries are allocated one by one (from the block pool), so one that is running keeps its place
    // while handlers are added during its call.
    mutable std::vector<Entry*> m_entries;
    mutable int m_raising = 0;
    mutable RaiseFrame* m_raise = nullptr;
    std::uint64_t m_generation = 0;
    std::uint64_t m_nextId = 0;
};

}  // namespace heave
