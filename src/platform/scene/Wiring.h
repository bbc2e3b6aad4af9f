#pragma once
// A wiring table: the rows that bind the hooks (platform/scene/Hook.h) of every component a scene
// creates. The program declares one table (app/GameWiring.cpp) and installs it on its scene; each row
// names a consumer's hook and what it connects to, or that it waits for a subsystem not built yet.
//
//   Wiring table({
//       Wiring::Bind(&SquadUserController::LevelManagerInitNextRival,
//                    [](SquadUserController& squad) { ... }),
//       Wiring::Wait(&SquadUserController::LeaderboardPlayerRankUp, "the leaderboard"),
//   });
//   table.Install(scene);   // before the scene's objects are created
//
// A component with a hook that no row covers is a programmer error, reported when it is created.

#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"

namespace heave {

class Scene;

class Wiring {
public:
    struct Row {
        /// Whether the row is for this component (its class or a base of it).
        std::function<bool(const Component&)> Matches;
        /// The consumer's hook the row is about.
        std::function<HookBase&(Component&)> HookOf;
        /// Binds it (or marks it waiting).
        std::function<void(Component&)> Apply;
        /// Empty for a bound row; otherwise what the hook waits for.
        std::string WaitsFor;
    };

    /// `member` of every C is bound to `connect(C&, args...)`.
    template <class C, class R, class... A, class F>
    static Row Bind(Hook<R(A...)> C::*member, F connect) {
        Row row = RowFor(member);
        row.Apply = [member, connect](Component& component) {
            C& consumer = dynamic_cast<C&>(component);
            (consumer.*member).Bind([&consumer, connect](A... args) -> R {
                return connect(consumer, std::forward<A>(args)...);
            });
        };
        return row;
    }

    /// `member` of every C waits for `subsystem`: calls do the safe nothing its declaration documents.
    template <class C, class Signature>
    static Row Wait(Hook<Signature> C::*member, std::string subsystem) {
        Row row = RowFor(member);
        row.Apply = [member](Component& component) {
            HookBase& hook = dynamic_cast<C&>(component).*member;
            hook.Unbind();  // a later row overrides an earlier one
            hook.Wait();
        };
        row.WaitsFor = std::move(subsystem);
        return row;
    }

    explicit Wiring(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    /// From now on every component the scene creates has its hooks bound before it wakes.
    void Install(Scene& scene) const;
    /// Takes the bindings back from every component of the scene (each hook is left waiting, so that
    /// what still runs while the scene is torn down calls nothing), and stops binding new components.
    void Uninstall(Scene& scene) const;

    /// Applies the matching rows to `component`; asserts that every hook it declares is covered.
    void Assemble(Component& component) const;

    const std::vector<Row>& Rows() const { return m_rows; }

private:
    template <class C, class H>
    static Row RowFor(H C::*member) {
        Row row;
        row.Matches = [](const Component& component) {
            return dynamic_cast<const C*>(&component) != nullptr;
        };
        row.HookOf = [member](Component& component) -> HookBase& {
            return dynamic_cast<C&>(component).*member;
        };
        return row;
    }
    const std::vector<const Row*>& RowsFor(const Component& component) const;

    std::vector<Row> m_rows;
    // The rows that match each concrete class, found once per class.
    mutable std::unordered_map<const std::type_info*, std::vector<const Row*>> m_byType;
};

}  // namespace heave
