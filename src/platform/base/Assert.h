#pragma once
// The programmer-error channel. Bad data (a save, a remote value, a resource) is logged and falls back;
// a mistake in the program itself (a hook called before the assembly bound it, a part a template
// forgot) is an assertion: it aborts Debug builds and tests at once, where the mistake is made, and logs
// one error per place in Release so that a player's game goes on.

#include <string>

#include <fmt/format.h>

namespace heave {

/// Reports a failed assertion (see HEAVE_ASSERT). Aborts unless NDEBUG is defined.
void AssertFailed(const char* file, int line, const char* condition, const std::string& message);

}  // namespace heave

#define HEAVE_ASSERT(condition, ...)                                                                       \
    do {                                                                                                   \
        if (!(condition)) ::heave::AssertFailed(__FILE__, __LINE__, #condition, fmt::format(__VA_ARGS__)); \
    } while (false)
