#pragma once
// Handles between scene objects and components that read as null once the target is gone.

#include <memory>

namespace heave {

/// Base of everything the scene owns. Its life token expires with it, which is what handles watch.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const void> LifeToken() const { return m_life; }

private:
    std::shared_ptr<const void> m_life = std::make_shared<char>(0);
};

/// A non-owning handle to a scene object or component. It reads as null after the target is destroyed,
/// so a pooled object's reuse or a scene reload never leaves a dangling pointer behind.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target) {
        if (target) m_life = static_cast<const Object*>(target)->LifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return m_life.expired() ? nullptr : m_ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<const void> m_life;
};

}  // namespace heave
