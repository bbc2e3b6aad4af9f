#pragma once
// Everything that lives for the process rather than for one scene, in one list, with one reset that puts
// it back as a fresh process has it. The session calls it when it starts; tests call it between cases.
//
//   - the remote configuration and the remote-key overrides (RemoteConfig, RemoteConfigUtility);
//   - recorded analytics, the analytics file and the SDK's start-up object (Zentar, ZentarCore), and the
//     other SDK stand-ins (attribution, crash reporting, push, review, social);
//   - the application facts a run may override (Application: version, platform, clock, data path);
//   - the random generator (Random), seeded, and the count of nickname orders drawn (NameGenerator);
//   - the resources root and what was read from it once (Resources, Templates, the sprite store, the
//     worker catalogue).
//
// Not here, on purpose: the class-wide events (their subscribers are components, which leave with their
// scene), the preference store in use (the session or the test installs its own), the log's sinks (the
// session opens its file) and settings read once from files that never change during a run.

#include <cstdint>
#include <filesystem>

namespace heave {

struct ProcessState {
    /// `seed` seeds the random generator; `resources` becomes the resources root (empty: the default).
    static void Reset(std::uint64_t seed = 0, const std::filesystem::path& resources = {});
};

}  // namespace heave
