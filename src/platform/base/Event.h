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
#include <memory>
#include <utility>
#include <vector>

namespace heave {

/// Names one handler in an Event so that it can be removed again.
struct Connection {
    std::uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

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
        if (!m_entries) return;
        auto next = std::make_shared<std::vector<Entry>>();
        for (const Entry& e : *m_entries)
            if (e.Target != target) next->push_back(e);
        m_entries = std::move(next);
    }

    void Clear() { m_entries.reset(); }
    std::size_t Count() const { return m_entries ? m_entries->size() : 0; }
    bool Empty() const { return Count() == 0; }

    /// Calls every handler in the order they were added. A raise with no handler does nothing.
    void Invoke(Args... args) const {
        const std::shared_ptr<const std::vector<Entry>> snapshot = m_entries;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.Fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        std::uint64_t Id;
        const void* Target;
        MethodKey Method;
        Handler Fn;
    };

    template <class M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    Connection Insert(const void* target, MethodKey method, Handler fn) {
        auto next = m_entries ? std::make_shared<std::vector<Entry>>(*m_entries)
                              : std::make_shared<std::vector<Entry>>();
        const std::uint64_t id = ++m_nextId;
        next->push_back(Entry{id, target, method, std::move(fn)});
        m_entries = std::move(next);
        return Connection{id};
    }

    template <class Pred>
    void RemoveLastWhere(Pred pred) {
        if (!m_entries) return;
        for (std::size_t i = m_entries->size(); i-- > 0;) {
            if (!pred((*m_entries)[i])) continue;
            auto next = std::make_shared<std::vector<Entry>>(*m_entries);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            m_entries = next->empty() ? nullptr : std::move(next);
            return;
        }
    }

    std::shared_ptr<const std::vector<Entry>> m_entries;
    std::uint64_t m_nextId = 0;
};

}  // namespace heave
