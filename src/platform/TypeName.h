/*
 * Turns a type into its demangled name, falling back to the raw typeid name.
 */
#pragma once
// Readable type names for log lines ("heave::TapManager").

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace heave {

template <class T>
std::string TypeName() {
    int status = 0;
    // __cxa_demangle returns malloc'd memory, so free has to release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(T).name());
}

}  // namespace heave
