/*
 * Prints one fixed line to standard output and returns 0.
 */
#include "app/Application.h"

#include <cstdio>

namespace heave {

int RunHeave(int, char**) {
    std::puts("heave: not assembled yet");
    return 0;
}

}  // namespace heave
