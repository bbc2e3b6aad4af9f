#pragma once
// Hooks: the calls a component makes into a subsystem above its own in the folder order. The lower
// folder declares the hook (what it needs, with the signature it needs it in) as a member of its
// component; the program binds it from its one wiring table when the component is created, before the
// component wakes (see docs/architecture.md, "The assembly").
//
//   class SquadUserController : public SquadController {
//   public:
//       Hook<GroupSerializable()> LevelManagerGetLevel{this, "LevelManagerGetLevel"};
//       ...
//       GroupSerializable level = LevelManagerGetLevel();
//
// Calling a hook that is neither bound nor waiting is a programmer error (HEAVE_ASSERT). A hook whose
// partner is not built yet is marked waiting by the table: calling it then does nothing and gives the
// value-initialised result, which is the safe nothing its declaration documents.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace heave {

class Component;

class HookBase {
public:
    HookBase(const HookBase&) = delete;
    HookBase& operator=(const HookBase&) = delete;

    /// The member's name, e.g. "LevelManagerGetLevel".
    const char* Name() const { return m_name; }
    /// "Type.Name", e.g. "heave::SquadUserController.LevelManagerGetLevel".
    std::string FullName() const;
    virtual bool Bound() const = 0;
    virtual void Unbind() = 0;
    /// The partner is not built yet: calls do nothing until the hook is bound.
    void Wait() { m_waiting = true; }
    bool Waiting() const { return m_waiting; }

protected:
    HookBase(Component* owner, const char* name);
    ~HookBase() = default;
    void ReportUnbound() const;

private:
    const Component* m_owner;
    const char* m_name;
    bool m_waiting = false;
};

template <class Signature>
class Hook;

template <class R, class... A>
class Hook<R(A...)> final : public HookBase {
public:
    using Function = std::function<R(A...)>;

    Hook(Component* owner, const char* name) : HookBase(owner, name) {}

    void Bind(Function function) { m_function = std::move(function); }
    void Unbind() override { m_function = nullptr; }
    bool Bound() const override { return static_cast<bool>(m_function); }

    R operator()(A... args) const {
        if (m_function) return m_function(std::forward<A>(args)...);
        if (!Waiting()) ReportUnbound();
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    Function m_function;
};

}  // namespace heave
