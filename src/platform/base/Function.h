/*
 * Hides the type of a callable behind a table of four function pointers, with one table per stored
 * type and way of storing it. The converting constructor picks the way: the callable itself sits
 * in m_storage, or a pool block holds it and m_storage keeps only the pointer. After that, calls,
 * copies, moves and destruction go through m_ops without knowing the type. A null m_ops means
 * empty, and m_storage must not be read then.
 */
#pragma once
// A callable holder like std::function that keeps captures of up to CAPACITY bytes in place, whatever
// they hold (handles, strings, shared pointers), instead of on the heap: tweens, timed calls and event
// listeners are made every few frames, and a playing game allocates nothing. Larger captures go to the
// block pool. An empty one (default, null, or made from an empty std::function or null pointer) is
// false; calling it throws std::bad_function_call.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/base/BlockPool.h"

namespace heave {

template <class Signature>
class Function;

namespace detail {
// Marks the holders that can themselves be empty, so that the converting constructor knows to test
// them.
template <class T>
struct IsFunctionHolder : std::false_type {};
template <class S>
struct IsFunctionHolder<std::function<S>> : std::true_type {};
template <class S>
struct IsFunctionHolder<Function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... Args>
class Function<R(Args...)> {
public:
    static constexpr std::size_t CAPACITY = 48;

    Function() noexcept {}
    Function(std::nullptr_t) noexcept {}

    // Function itself is excluded so that copies and moves reach their own constructors instead of
    // being wrapped again. The check uses D& because the stored callable is invoked as an lvalue.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Function> && std::is_invocable_r_v<R, D&, Args...>>>
    Function(F&& f) {
        // Without this test a null pointer or empty holder would be wrapped as a callable, and the
        // result would read as true.
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      detail::IsFunctionHolder<D>::value)
            if (!f) return;
        if constexpr (FitsInPlace<D>()) {
            ::new (static_cast<void*>(m_storage)) D(std::forward<F>(f));
            m_ops = &InPlaceOps<D>;
        } else {
            void* block = pool::Allocate(sizeof(D));
            try {
                ::new (block) D(std::forward<F>(f));
            } catch (...) {
                // The destructor does not run when a constructor throws, so the block has to go
                // back here.
                pool::Free(block, sizeof(D));
                throw;
            }
            *reinterpret_cast<void**>(m_storage) = block;
            m_ops = &PooledOps<D>;
        }
    }

    Function(const Function& other) {
        if (other.m_ops) other.m_ops->Copy(other.m_storage, m_storage);
        m_ops = other.m_ops;
    }
    Function(Function&& other) noexcept {
        if (other.m_ops) other.m_ops->Move(other.m_storage, m_storage);
        // Move has already destroyed the source's callable or taken its block, so the source must
        // become empty or its destructor would release it twice.
        m_ops = std::exchange(other.m_ops, nullptr);
    }
    Function& operator=(const Function& other) {
        if (this != &other) {
            // Copying first means that a throwing copy leaves the current callable untouched; the
            // move that follows cannot throw.
            Function copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Function& operator=(Function&& other) noexcept {
        // On self-assignment, Reset would destroy the very callable about to be moved.
        if (this != &other) {
            Reset();
            if (other.m_ops) other.m_ops->Move(other.m_storage, m_storage);
            m_ops = std::exchange(other.m_ops, nullptr);
        }
        return *this;
    }
    Function& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Function> && std::is_invocable_r_v<R, D&, Args...>>>
    Function& operator=(F&& f) {
        *this = Function(std::forward<F>(f));
        return *this;
    }
    ~Function() { Reset(); }

    explicit operator bool() const noexcept { return m_ops != nullptr; }
    friend bool operator==(const Function& f, std::nullptr_t) noexcept { return !f; }

    R operator()(Args... args) const {
        if (!m_ops) throw std::bad_function_call();
        // The cast lets a const Function run a callable that changes its own captures, such as a
        // mutable lambda.
        return m_ops->Invoke(const_cast<unsigned char*>(m_storage), std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*Invoke)(void* storage, Args&&... args);
        void (*Copy)(const void* from, void* to);
        void (*Move)(void* from, void* to) noexcept;  // leaves `from` destroyed
        void (*Destroy)(void* storage) noexcept;
    };

    template <class D>
    static constexpr bool FitsInPlace() {
        // The move must not throw because Ops::Move is noexcept. A 48-byte capture that meets the
        // other conditions stays in place, while a 56-byte one goes to the pool.
        return sizeof(D) <= CAPACITY && alignof(D) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<D>;
    }

    template <class D>
    static D& InPlace(void* storage) {
        return *std::launder(static_cast<D*>(storage));
    }
    template <class D>
    static D*& Pointer(void* storage) {
        // Returns a reference to the stored pointer, so Copy can set it and Move can null it in
        // the source.
        return *static_cast<D**>(storage);
    }

    template <class D>
    static constexpr Ops InPlaceOps = {
        [](void* s, Args&&... args) -> R { return std::invoke(InPlace<D>(s), std::forward<Args>(args)...); },
        [](const void* from, void* to) { ::new (to) D(InPlace<D>(const_cast<void*>(from))); },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(InPlace<D>(from)));
            InPlace<D>(from).~D();
        },
        [](void* s) noexcept { InPlace<D>(s).~D(); },
    };

    template <class D>
    static constexpr Ops PooledOps = {
        [](void* s, Args&&... args) -> R { return std::invoke(*Pointer<D>(s), std::forward<Args>(args)...); },
        [](const void* from, void* to) {
            const D& source = *Pointer<D>(const_cast<void*>(from));
            void* block = pool::Allocate(sizeof(D));
            try {
                ::new (block) D(source);
            } catch (...) {
                pool::Free(block, sizeof(D));
                throw;
            }
            // Set only once the copy is built, so a throwing copy constructor leaves no pointer to
            // a freed block.
            Pointer<D>(to) = static_cast<D*>(block);
        },
        [](void* from, void* to) noexcept { Pointer<D>(to) = std::exchange(Pointer<D>(from), nullptr); },
        [](void* s) noexcept {
            D* target = Pointer<D>(s);
            target->~D();
            // The size must match the one given to Allocate, since it selects the free list.
            pool::Free(target, sizeof(D));
        },
    };

    void Reset() noexcept {
        // Clearing m_ops before destroying makes this holder already read as empty if a capture's
        // destructor looks at it, and makes a second Reset harmless.
        if (const Ops* ops = std::exchange(m_ops, nullptr)) ops->Destroy(m_storage);
    }

    alignas(std::max_align_t) unsigned char m_storage[CAPACITY];
    const Ops* m_ops = nullptr;
};

}  // namespace heave
