/*
 * Runs the table's matching rows on each component the scene passes to its assembler, then asserts
 * that no hook was left out. Uninstalling clears the assembler first, then unbinds hooks already
 * wired.
 */
#include "platform/scene/Wiring.h"

#include "platform/base/Assert.h"
#include "platform/scene/Scene.h"

namespace heave {

void Wiring::Install(Scene& scene) const {
    // The lambda holds a pointer to this table, so the table must stay alive and in place until
    // Uninstall.
    scene.SetAssembler([this](Component& component) { Assemble(component); });
}

void Wiring::Uninstall(Scene& scene) const {
    scene.SetAssembler(nullptr);
    scene.ForEachOfType<Component>(
        [this](Component& component) {
            if (component.Hooks().empty()) return;
            for (const Row* row : RowsFor(component)) {
                HookBase& hook = row->HookOf(component);
                hook.Unbind();
                hook.Wait();
            }
        },
        true);
}

const std::vector<const Wiring::Row*>& Wiring::RowsFor(const Component& component) const {
    auto [it, added] = m_byType.try_emplace(&typeid(component));
    // Each class is matched once; an empty result is remembered too.
    if (added)
        for (const Row& row : m_rows)
            if (row.Matches(component)) it->second.push_back(&row);
    return it->second;
}

void Wiring::Assemble(Component& component) const {
    for (const Row* row : RowsFor(component)) row->Apply(component);
    for (const HookBase* hook : component.Hooks())
        HEAVE_ASSERT(hook->Bound() || hook->Waiting(), "{} has no row in the wiring table", hook->FullName());
}

}  // namespace heave
