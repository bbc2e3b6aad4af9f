#include "platform/scene/Coroutine.h"

#include <exception>

#include "platform/base/Log.h"

namespace heave {

void Routine::promise_type::unhandled_exception() {
    // A throwing sequence is a programming error; report it and end the sequence rather than the game.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Exception(std::string("Timed sequence failed: ") + e.what());
    } catch (...) {
        Log::Exception("Timed sequence failed with an unknown error");
    }
}

}  // namespace heave
