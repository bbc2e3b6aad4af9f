#pragma once
// The debug console's switches kept in the preference store; each name is its key.

namespace heave {

enum class ProbeConfigType {
    /// Integer; 1 = rewarded requests succeed without a video.
    PASS_REWARDED_ENABLED = 0,
};

inline const char* ProbeConfigTypeName(ProbeConfigType type) {
    switch (type) {
        case ProbeConfigType::PASS_REWARDED_ENABLED:
            return "PASS_REWARDED_ENABLED";
    }
    return "";
}

/// The console's one variable: the target of "Jump To Level".
struct ProbeVariables {
    static constexpr const char* LEVEL = "Level";
    static constexpr int LEVEL_DEFAULT = 1;
};

}  // namespace heave
