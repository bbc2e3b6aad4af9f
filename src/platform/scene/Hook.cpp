/*
 * Enters each hook in its owner's list, which the scene checks before calling its assembler, and
 * reports calls to unbound hooks.
 */
#include "platform/scene/Hook.h"

#include <typeinfo>

#include "platform/base/Assert.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Component.h"

namespace heave {

HookBase::HookBase(Component* owner, const char* name) : m_owner(owner), m_name(name) {
    owner->m_hooks.push_back(this);
}

std::string HookBase::FullName() const {
    // The dynamic type, so a derived owner shows its own name.
    return TypeName(typeid(*m_owner)) + "." + m_name;
}

void HookBase::ReportUnbound() const {
    HEAVE_ASSERT(false, "{} was called before the assembly bound it (a row missing from the wiring table)",
                 FullName());
}

}  // namespace heave
